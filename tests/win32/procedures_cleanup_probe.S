// A clean-up block for the frame handler's tests: counts its runs and notes
// the EBP it was entered with.
        .data
        .globl  _probe_cleanup_runs
        .globl  _probe_cleanup_ebp
_probe_cleanup_runs:
        .long   0
_probe_cleanup_ebp:
        .long   0

        .text
        .globl  _probe_cleanup
_probe_cleanup:
        incl    _probe_cleanup_runs
        movl    %ebp, _probe_cleanup_ebp
        ret
