#pragma once

// A MICROCODE block as read, names not yet resolved (internal): what
// reader.cpp reads and resolver.cpp resolves.

#include "logic/description/parse.h"
#include "logic/microcode.h"

#include <optional>
#include <string>
#include <vector>

namespace prombin::logic::detail {

struct TMicroSet {
  TName signal;
  std::optional<TName> value; // "ALU=5"
};

// One branch of a step: its signals where its condition holds (always without one).
struct TMicroBranch {
  std::optional<TExpression> condition; // over the flags' names
  std::vector<TMicroSet> sets;
  TWhere where;
};

// The first branch whose condition holds gives the step; none: no signal.
struct TMicroStepText {
  std::vector<TMicroBranch> branches;
  TWhere where;
};

// A field's named value: "ADD" (the one before plus 1) or "ADD=3".
struct TMicroValueName {
  TName name;
  std::optional<TName> code;
};

struct TMicroSignalText {
  TName name;
  bool activeLow = false;
  bool unconnected = false; // NC
  int width = 1;
  std::optional<TName> rest;
  std::vector<TMicroValueName> values; // "ALU[3] = {PASS, ADD, SUB}"
};

// A part of an opcode written in bits: digits 0, 1 and X, or a variable "RA[2]".
struct TMicroBits {
  TName text;
  int width = 0;     // a variable's; a constant's is its digits'
  bool variable = false;
};

// One member of an instruction's opcodes: "1F", "10..1F", or bits ("'b'1000XXXX",
// "10 RA[2] RB[2]").
struct TMicroOpcodeText {
  TName from;
  std::optional<TName> to;
  std::vector<TMicroBits> bits; // not empty: the opcode in bits
};

// "NAME OP: steps", or in a sequencer "LABEL: words" (no opcodes) and a line of
// words alone (no name).
struct TMicroInstructionText {
  TName name;
  std::vector<TMicroOpcodeText> opcodes;
  std::vector<TMicroStepText> steps;
  bool label = false;
};

// UNUSED STEPS / OPCODES / WORDS: signals, ERASED, or AS an instruction (label).
struct TMicroUnusedText {
  TName keyword;
  TMicroStepText step;
  bool erased = false;
  std::optional<TName> as;
};

struct TMicroRole {
  TName keyword;
  std::vector<TName> names; // fields, lines, or lists' members
  std::vector<bool> inverted; // "/BYTE" (SLICE), one for each name
};

struct TMicroBlock {
  TWhere where; // the word MICROCODE
  std::optional<TWhere> signalsWhere;
  std::vector<TMicroSignalText> signals;
  bool signalsFaulty = false; // a SIGNALS line was dropped: unknown signals are no faults
  std::optional<TMicroRole> opcode, step, flags, slice;
  std::optional<TMicroRole> sequencer;  // the micro-address lines: words in text order
  std::optional<TName> next, jump;      // the next-address field and the jumps' field
  std::optional<TName> map;             // the mapping PROM's opcode bits
  int mapWidth = 8;                     // and its chips' data bits
  bool sliceHighFirst = false;          // "SLICE /BYTE", "SLICE BYTE HIGH FIRST"
  bool rolesFaulty = false;
  std::optional<std::vector<TMicroStepText>> fetch;
  TWhere fetchWhere;
  std::optional<TMicroUnusedText> unusedSteps, unusedOpcodes;
  std::optional<TWhere> unusedLinesErased; // UNUSED LINES ERASED: a line in no role set, the chip stays blank
  std::vector<TMicroInstructionText> instructions;
  std::vector<TFault> faults; // of the block's own statements, each dropped
  bool lexerFaulty = false;   // the lexer found a fault inside: the block was not read
};

// The block resolved against the description's part and names (after
// Resolve): result.microcode, and result.logic's bits from slice 0. Adds the
// block's faults, and those of a DATA line or equations beside it.
void ResolveMicrocode(const TParsed& parsed, TReadResult& result, TFaults& faults);

} // namespace prombin::logic::detail
