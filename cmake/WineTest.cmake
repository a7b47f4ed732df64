# tavimore_add_wine_test(NAME PROGRAM [ARGS...]): a GoogleTest program of the i686 tree,
# run under Wine in the 96 dpi prefix on the tests' X server.
function(tavimore_add_wine_test name program)
  tavimore_add_wine_test_at_dpi(${name} 96 ${program} ${ARGN})
endfunction()

# tavimore_add_wine_test_at_dpi(NAME DPI PROGRAM [ARGS...]): the same in the prefix of
# that logical resolution (96 or 120).
function(tavimore_add_wine_test_at_dpi name dpi program)
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/run-gtest.sh ${TAVIMORE_WINE_DIR} ${dpi} ${program}
            ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 150)
endfunction()
