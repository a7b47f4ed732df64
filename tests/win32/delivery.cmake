# Event delivery and the event sinks, in process, against the test's own records.
tavimore_win32_test(delivery_test
  SOURCES delivery_bound_test.cpp event_sinks_test.cpp delivery_project.cpp delivery_entries.S
  LIBS formsrt_core)
