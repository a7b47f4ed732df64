# Event delivery and the event sinks, in process: the program's own records
# from Tavimore.exe beside the test, and the test's own records.
tavimore_win32_test(delivery_test
  SOURCES delivery_form1_test.cpp delivery_program_records_test.cpp delivery_bound_test.cpp event_sinks_test.cpp
          program_event_tables.cpp records_loaded_program.cpp
          delivery_project.cpp delivery_entries.S
  LIBS formsrt_core)
set_tests_properties(delivery_test PROPERTIES RESOURCE_LOCK display) # shows windows on the one X display
