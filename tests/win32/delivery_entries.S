// Adjusting entries of the test project: each turns its source's sink reference
// into the form reference and continues into the recording procedure.
#include "tests/win32/delivery_sink_positions.h"

        .text

        .globl  _test_form_entry
_test_form_entry:
        subl    $TEST_FORM_SINK_POSITION, 4(%esp)
        jmp     _record_event_procedure@4

        .globl  _test_label_entry
_test_label_entry:
        subl    $TEST_LABEL_SINK_POSITION, 4(%esp)
        jmp     _record_event_procedure@4

        .globl  _test_picture_entry
_test_picture_entry:
        subl    $TEST_PICTURE_SINK_POSITION, 4(%esp)
        jmp     _record_event_procedure@4
