// void run_cleanup_block(const void *cleanup, void *frame_base)
//
// Calls a procedure's clean-up block with EBP = frame_base, the procedure's own
// frame, on the current stack. The block finds its locals through EBP and
// returns with a plain ret. EBX, ESI, EDI and EBP are the caller's again on
// return.
        .text
        .globl  _run_cleanup_block
        .def    _run_cleanup_block; .scl 2; .type 32; .endef
        .p2align 4
_run_cleanup_block:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    20(%esp), %eax          // cleanup
        movl    24(%esp), %ebp          // frame_base
        call    *%eax
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret
