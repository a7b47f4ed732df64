# The fixture "wine": an X server and two fresh Wine prefixes, at 96 and at 120 dpi.
set(_wine_scripts ${CMAKE_SOURCE_DIR}/tests/wine)
add_test(NAME wine_xvfb_start COMMAND ${_wine_scripts}/xvfb.sh start ${TAVIMORE_WINE_DIR})
add_test(NAME wine_prefix_96 COMMAND ${_wine_scripts}/prefix.sh ${TAVIMORE_WINE_DIR}/prefix96 96)
add_test(NAME wine_prefix_120 COMMAND ${_wine_scripts}/prefix.sh ${TAVIMORE_WINE_DIR}/prefix120 120)
add_test(NAME wine_stop COMMAND ${_wine_scripts}/xvfb.sh stop ${TAVIMORE_WINE_DIR})
set_tests_properties(wine_xvfb_start wine_prefix_96 wine_prefix_120 PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_prefix_96 wine_prefix_120 PROPERTIES TIMEOUT 300)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
