// Sink positions of the test project's event sources, shared by its records and
// by the adjusting entries that subtract them. Plain macros: the assembler reads
// this file too.
#pragma once

#define TEST_FORM_SINK_POSITION 0x34
#define TEST_LABEL_SINK_POSITION 0x38
#define TEST_PICTURE_SINK_POSITION 0x3C
