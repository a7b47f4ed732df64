// Form1's window description, as the build writes it.
        .section .rdata,"dr"
        .globl  _form1_description
        .p2align 2
_form1_description:
        .incbin "form1_description.bin"
form1_description_end:

        .if (form1_description_end - _form1_description) != FORM1_DESCRIPTION_LENGTH
        .error "form1_description.bin does not have the window description's length"
        .endif
