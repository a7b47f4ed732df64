// Form1's procedures and their entries.
//
// Each procedure has an adjusting entry, which subtracts a source's sink
// position (here the no-source value) from its first argument and falls
// through into the plain entry, which continues into the procedure. The
// procedures themselves lie in the code area between its two markers.
// Procedures are stdcall with the form reference as their one argument and
// give their result in EAX.

// Frame of Form1_ShowModal, from EBP.
        .set    FRAME_DESCRIPTOR, -4    // word 4: the procedure descriptor
        .set    FRAME_SAVED_STACK, -8   // word 3: the stack position after set-up
        .set    FRAME_RECORD, -16       // words 1 and 2: link, handler
        .set    LOCAL_VARIANT, -32      // the variant that holds the object
        .set    ARGUMENT_VARIANT, -48   // the member's one argument
        .set    LOCALS_SIZE, 32

        .set    NO_SOURCE, 0xFFFF
        .set    VT_EMPTY, 0
        .set    VT_I4, 3

        .text

// Adjusting and plain entries.
        .globl  _Form1_ShowModalThunk
        .globl  _Form1_ShowModalEntry
        .globl  _Form1_EmptyThunk
        .globl  _Form1_EmptyEntry

_Form1_ShowModalThunk:
        subl    $NO_SOURCE, 4(%esp)
_Form1_ShowModalEntry:
        jmp     _Form1_ShowModal
_Form1_EmptyThunk:
        subl    $NO_SOURCE, 4(%esp)
_Form1_EmptyEntry:
        jmp     _Form1_Empty

// The program's entry into the forms runtime's error handler.
        .globl  _error_handler_entry
_error_handler_entry:
        jmp     *__imp__ExceptHandler

// The code area.
        .globl  _code_area_start
        .globl  _code_area_end
_code_area_start:
        .byte   0xE9, 0xE9, 0xE9, 0xE9

// Form1_ShowModal(form): calls member "Show" of the object its local variant
// holds, with the one argument VT_I4 1, then frees the variant.
_Form1_ShowModal:
        pushl   %ebp
        movl    %esp, %ebp
        subl    $8, %esp                        // words 3 and 4
        pushl   $_error_handler_entry           // word 2
        pushl   %fs:0                           // word 1
        movl    %esp, %fs:0
        subl    $LOCALS_SIZE, %esp
        movl    %esp, FRAME_SAVED_STACK(%ebp)
        movl    $Form1_ShowModal_descriptor, FRAME_DESCRIPTOR(%ebp)

        movl    $VT_EMPTY, LOCAL_VARIANT(%ebp)
        movl    $VT_I4, ARGUMENT_VARIANT(%ebp)
        movl    $1, ARGUMENT_VARIANT+8(%ebp)

        leal    LOCAL_VARIANT(%ebp), %eax
        pushl   %eax
        call    *__imp__ObjVar@4

        pushl   ARGUMENT_VARIANT+12(%ebp)       // the argument variant, whole
        pushl   ARGUMENT_VARIANT+8(%ebp)
        pushl   ARGUMENT_VARIANT+4(%ebp)
        pushl   ARGUMENT_VARIANT(%ebp)
        pushl   $1
        pushl   $show_member_name
        pushl   %eax
        call    *__imp__LateMemCall
        addl    $28, %esp

        call    Form1_ShowModal_cleanup
        jmp     Form1_ShowModal_exit

// Entered by the normal path and by the runtime's error handler, with the
// procedure's frame in EBP.
Form1_ShowModal_cleanup:
        leal    LOCAL_VARIANT(%ebp), %eax
        pushl   %eax
        call    *__imp__FreeVar@4
        ret

Form1_ShowModal_exit:
        movl    FRAME_RECORD(%ebp), %ecx
        movl    %ecx, %fs:0
        xorl    %eax, %eax
        leave
        ret     $4

// Form1_Empty(form): 0.
_Form1_Empty:
        xorl    %eax, %eax
        ret     $4

_code_area_end:
        .byte   0x9E, 0x9E, 0x9E, 0x9E

        .section .rdata,"dr"
        .p2align 2
// Read by the runtime's error handler: frame words after the handler record,
// argument bytes, zero, clean-up block, zero.
Form1_ShowModal_descriptor:
        .short  2, 4
        .long   0, Form1_ShowModal_cleanup, 0

show_member_name:
        .short  'S', 'h', 'o', 'w', 0
