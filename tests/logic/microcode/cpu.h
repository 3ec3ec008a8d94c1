#pragma once

// The tests' microcoded CPU, read by the logic tests and the window's. Its
// block starts on line 5; microcode/make_images.py holds the same design as
// data and wrote the chip images from it (chips.*.hex).

inline constexpr const char* kTestCpu = R"(; the tests' CPU: 20 signals, 16 opcodes, 8 steps, flags C and Z
ADDRESS S0 S1 S2 I0 I1 I2 I3 C Z X
FIELD step = [S2..S0]
FIELD op = [I3..I0]
MICROCODE {
  SIGNALS HLT /MI /RI /RO /IO /II /AI /AO       /* bits 19..12 */
  SIGNALS /BI SU ALU[3]=7 NC /OI CE /CO J FI SR  /* bits 11..0 */
  OPCODE op
  STEP step
  FLAGS C Z
  FETCH CO MI, RO II CE
  NOP 0:
  LDA 1: IO MI, RO AI
  ADD 2: IO MI,
         RO BI,
         ALU=0 AI FI
  SUB 3: IO MI, RO BI, ALU=1 SU AI FI
  STA 4: IO MI, AO RI
  JMP 6: IO J
  JC 7: IF C THEN IO J ELSE CE
  JNZ 8: IF /Z THEN IO J
  JCZ 9: ALU=5, IF C * Z THEN IO J ELSE IF C THEN HLT ELSE ALU=2
  OUT E: AO OI, SR
  HLT F: HLT
  UNUSED STEPS SR
  UNUSED OPCODES HLT
}
)";
