// int guarded_call(procedure, argument, outcome)
//
// The guard's handler record is extended by two words: the outcome and the
// guard's EBP, from which it resumes after an exception.
        .set    OUT_RESULT, 0
        .set    OUT_CODE, 4
        .set    OUT_PARAMETER_COUNT, 8
        .set    OUT_PARAMETERS, 12
        .set    OUT_CHAIN_HEAD, 20
        .set    OUT_GUARD_RECORD, 24
        .set    OUT_STACK_BALANCED, 28
        .set    OUT_CAUGHT_CODE, 32

        .set    RECORD_OUTCOME, 8
        .set    RECORD_EBP, 12
        .set    RECORD_FROM_EBP, -28    // below the three saved registers

        .set    EXCEPTION_UNWIND, 0x66
        .set    EXCEPTION_CONTINUE_SEARCH, 1

        .text
        .globl  _guarded_call
        .def    _guarded_call; .scl 2; .type 32; .endef
_guarded_call:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   %ebp                    // RECORD_EBP
        pushl   16(%ebp)                // RECORD_OUTCOME
        pushl   $guard_handler
        pushl   %fs:0
        movl    %esp, %fs:0
        movl    16(%ebp), %ecx
        movl    %esp, OUT_GUARD_RECORD(%ecx)

        pushl   12(%ebp)
        call    *8(%ebp)

        movl    16(%ebp), %ecx
        movl    %eax, OUT_RESULT(%ecx)
        movl    %fs:0, %eax
        movl    %eax, OUT_CHAIN_HEAD(%ecx)
        xorl    %eax, %eax
        cmpl    %esp, OUT_GUARD_RECORD(%ecx)
        sete    %al
        movl    %eax, OUT_STACK_BALANCED(%ecx)
        xorl    %eax, %eax
        jmp     guard_leave

guard_resume:
        movl    $1, %eax
guard_leave:
        leal    RECORD_FROM_EBP(%ebp), %esp
        popl    %ecx
        movl    %ecx, %fs:0
        addl    $12, %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

// EXCEPTION_DISPOSITION guard_handler(record, frame, context, dispatcher)
// First pass, for the caught code: note the exception, unwind every frame
// above the guard's and resume the guard. Any other code, and the unwinding
// pass: nothing to do.
guard_handler:
        movl    4(%esp), %eax
        testl   $EXCEPTION_UNWIND, 4(%eax)
        jnz     2f
        movl    8(%esp), %edx
        movl    RECORD_OUTCOME(%edx), %ecx
        movl    OUT_CAUGHT_CODE(%ecx), %edx
        testl   %edx, %edx
        jz      1f
        cmpl    0(%eax), %edx
        je      1f
2:
        movl    $EXCEPTION_CONTINUE_SEARCH, %eax
        ret
1:
        movl    0(%eax), %edx                   // ExceptionCode
        movl    %edx, OUT_CODE(%ecx)
        movl    16(%eax), %edx                  // NumberParameters
        movl    %edx, OUT_PARAMETER_COUNT(%ecx)
        movl    20(%eax), %edx                  // ExceptionInformation[0]
        movl    %edx, OUT_PARAMETERS(%ecx)
        movl    24(%eax), %edx                  // ExceptionInformation[1]
        movl    %edx, OUT_PARAMETERS+4(%ecx)

        pushl   $0
        pushl   %eax
        pushl   $guard_resume
        pushl   20(%esp)                        // the guard's record
        call    _RtlUnwind@16

        movl    8(%esp), %edx
        movl    RECORD_EBP(%edx), %ebp
        jmp     guard_resume
