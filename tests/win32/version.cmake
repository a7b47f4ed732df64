# Tavimore.exe's version record and icon group, read through the platform's functions.
tavimore_win32_test(version_resource_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/version_resource_test.cpp
  LIBS version)
