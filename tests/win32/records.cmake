# The program image and its records, read from Tavimore.exe beside the test.
tavimore_win32_test(records_test SOURCES records_test.cpp records_loaded_program.cpp
  LIBS tavimore_formats)
target_compile_definitions(records_test PRIVATE
  "TAVIMORE_FORM1_DESCRIPTION_FILE=L\"Z:${TAVIMORE_GENERATED_DIR}/form1_description.bin\"")
