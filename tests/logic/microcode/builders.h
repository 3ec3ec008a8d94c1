#pragma once

// The tests' builder-style microcodes; microcode/make_builders.py holds the
// same designs as data and wrote their images (regs.hex, useq.*.hex).

// Opcode x step: register fields in the opcode, named ALU values, unused
// opcodes as NOP, unused steps and the chip's top half erased, the high byte
// where BYTE is low. One 2048-byte image (a 28C16's). Its block starts on line 4.
inline constexpr const char* kRegsCpu = R"(; opcodes with register fields
; A10 = X, tied low on the board
ADDRESS S0 S1 I0 I1 I2 I3 I4 I5 C BYTE X
MICROCODE {
  ; the word: bits 15..0, its high byte in the chip where BYTE = 0
  SIGNALS HLT /MI /RO /II CE J SRC[2] DST[2]
  SIGNALS ALU[3] = {PASS, ADD, SUB, AND, OR=6} FI NC OUT
  OPCODE [I5..I0]
  STEP [S1, S0]
  FLAGS C
  SLICE /BYTE
  FETCH MI, RO II CE
  NOP 00: ALU=AND
  MOV 01 RA[2] RB[2]:
    SRC=RA DST=RB, RO MI
  ADD 'b'10 RA[2] 00: SRC=RA ALU=ADD FI
  JC 30..33, 38: IF C THEN J ELSE CE
  OUT 'b'1111XX: OUT DST=2
  HLT 2F: HLT
  UNUSED OPCODES AS NOP
  UNUSED STEPS ERASED
  UNUSED LINES ERASED
}
)";

// A micro-sequencer: words in text order, the next address in UA (the word
// after, where a word does not set it), jumps by JC, and the mapping PROM
// from the instructions' opcodes. Two 32-byte chips and a 16-byte map.
inline constexpr const char* kSequencedCpu = R"(; a micro-sequenced CPU
ADDRESS U0 U1 U2 U3 Z
MICROCODE {
  SIGNALS PCO MAI RI ALU[2] = {PASS, ADD, SUB, INC}
  SIGNALS JC[2] = {GO, ZJMP, JMP, DISP} UA[4]
  SEQUENCER [U3..U0]
  FLAGS Z
  NEXT UA
  JUMP JC
  MAP 4
  FETCH: PCO MAI, RI ALU=INC JC=DISP
  LDA 1: MAI, RI, JMP FETCH
  ADD 2, 3: ALU=ADD, JMP FETCH
  BEQ 'b'01XX: ZJMP BEQ_TRUE, JMP FETCH
  BEQ_TRUE: PCO MAI JMP FETCH
  BNZ 8: IF Z THEN JMP FETCH ELSE RI
  HALT F:
    JMP HALT
  UNUSED OPCODES AS FETCH
  UNUSED WORDS ERASED
}
)";
