# tavimore_add_wine_test(NAME PROGRAM [ARGS...]): a test of the i686 tree, run under Wine
# in the 96 dpi prefix on the tests' X server.
function(tavimore_add_wine_test name program)
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/run.sh ${TAVIMORE_WINE_DIR} 96 ${program} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 150)
endfunction()
