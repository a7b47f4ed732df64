# The forms runtime's start-up, Form1's window and its controls, in process.
tavimore_win32_test(forms_test
  SOURCES
    forms_broken_project_test.cpp
    forms_colour_test.cpp
    forms_label_test.cpp
    forms_program_form_test.cpp
    forms_test_project.cpp
    records_loaded_program.cpp
  LIBS formsrt_core)
set_tests_properties(forms_test PROPERTIES RESOURCE_LOCK display) # shows windows on the one X display
