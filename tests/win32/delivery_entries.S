// Adjusting entries of the test project: each turns its source's sink reference
// into the form reference and continues into the test procedure.
#include "tests/win32/delivery_sink_positions.h"

// Frame of the test procedure, from EBP, as a form procedure's.
        .set    FRAME_DESCRIPTOR, -4    // the procedure descriptor
        .set    FRAME_SAVED_STACK, -8   // the stack position after set-up
        .set    FRAME_RECORD, -16       // the handler record: link, handler

        .text

        .globl  _test_form_entry
_test_form_entry:
        subl    $TEST_FORM_SINK_POSITION, 4(%esp)
        jmp     test_event_procedure

        .globl  _test_label_entry
_test_label_entry:
        subl    $TEST_LABEL_SINK_POSITION, 4(%esp)
        jmp     test_event_procedure

        .globl  _test_picture_entry
_test_picture_entry:
        subl    $TEST_PICTURE_SINK_POSITION, 4(%esp)
        jmp     test_event_procedure

// test_event_procedure(form): under the runtime's frame handler, records the
// call, which may raise, then runs its clean-up block; 0.
test_event_procedure:
        pushl   %ebp
        movl    %esp, %ebp
        subl    $8, %esp
        pushl   $_test_frame_handler
        pushl   %fs:0
        movl    %esp, %fs:0
        movl    %esp, FRAME_SAVED_STACK(%ebp)
        movl    $test_event_procedure_descriptor, FRAME_DESCRIPTOR(%ebp)

        pushl   8(%ebp)
        call    _record_event_procedure@4
        call    test_event_procedure_cleanup

        movl    FRAME_RECORD(%ebp), %ecx
        movl    %ecx, %fs:0
        xorl    %eax, %eax
        leave
        ret     $4

// Entered by the normal path and by the runtime's frame handler, with the
// procedure's frame in EBP: records the form reference it finds there.
test_event_procedure_cleanup:
        pushl   8(%ebp)
        call    _record_event_procedure_cleanup@4
        ret

        .section .rdata,"dr"
        .p2align 2
test_event_procedure_descriptor:
        .short  2, 4
        .long   0, test_event_procedure_cleanup, 0
