// The program's start address: hands the project descriptor to the forms
// runtime, whose start routine never returns.
        .text
        .globl  _EntryStub
        .def    _EntryStub; .scl 2; .type 32; .endef
_EntryStub:
        pushl   $_project_descriptor
        call    *__imp__RuntimeMain@4
