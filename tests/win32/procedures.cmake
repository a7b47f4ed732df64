# The runtime's procedure services in process.
tavimore_win32_test(procedure_services_test
  SOURCES procedures_services_test.cpp procedures_cleanup_probe.S
  LIBS formsrt_core)

# Form1's procedures in Tavimore.exe with the real runtime beside it.
tavimore_win32_test(procedures_test
  SOURCES procedures_test.cpp records_loaded_program.cpp
          ${CMAKE_SOURCE_DIR}/formsrt/guarded_call.S)

# The recording runtime: a formsrt.dll for tests only, in bin/recording with a
# copy of Tavimore.exe and the test that loads them. It ships in no build.
set(recording_dir ${CMAKE_BINARY_DIR}/bin/recording)
add_library(recording_formsrt SHARED
  recording_runtime/recording_runtime.cpp
  ${CMAKE_SOURCE_DIR}/formsrt/procedure_frames.cpp
  ${CMAKE_SOURCE_DIR}/formsrt/call_cleanup.S
  ${CMAKE_SOURCE_DIR}/formsrt/image_range.cpp
  ${CMAKE_SOURCE_DIR}/formsrt/runtime_errors.cpp
  ${CMAKE_SOURCE_DIR}/formsrt/exports.def)
set_target_properties(recording_formsrt PROPERTIES PREFIX "" OUTPUT_NAME formsrt
  RUNTIME_OUTPUT_DIRECTORY ${recording_dir})
target_include_directories(recording_formsrt PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(recording_formsrt PRIVATE FORMSRT_BUILDING_DLL UNICODE _UNICODE)
target_link_options(recording_formsrt PRIVATE
  -static -static-libgcc -static-libstdc++ -Wl,--kill-at)

add_custom_command(OUTPUT ${recording_dir}/Tavimore.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Tavimore> ${recording_dir}/Tavimore.exe
  DEPENDS Tavimore
  VERBATIM)
add_custom_target(recording_program ALL DEPENDS ${recording_dir}/Tavimore.exe)

tavimore_win32_test(procedures_recorded_test
  SOURCES procedures_recorded_test.cpp records_loaded_program.cpp
          ${CMAKE_SOURCE_DIR}/formsrt/guarded_call.S)
set_target_properties(procedures_recorded_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${recording_dir})
add_dependencies(procedures_recorded_test recording_formsrt recording_program)
