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

struct TMicroSignalText {
  TName name;
  bool activeLow = false;
  bool unconnected = false; // NC
  int width = 1;
  std::optional<TName> rest;
};

struct TMicroInstructionText {
  TName name;
  TName opcode;
  std::vector<TMicroStepText> steps;
};

struct TMicroRole {
  TName keyword;
  std::vector<TName> names; // fields, lines, or lists' members
};

struct TMicroBlock {
  TWhere where; // the word MICROCODE
  std::optional<TWhere> signalsWhere;
  std::vector<TMicroSignalText> signals;
  bool signalsFaulty = false; // a SIGNALS line was dropped: unknown signals are no faults
  std::optional<TMicroRole> opcode, step, flags, slice;
  bool rolesFaulty = false;
  std::optional<std::vector<TMicroStepText>> fetch;
  TWhere fetchWhere;
  std::optional<TMicroStepText> unusedSteps, unusedOpcodes;
  std::vector<TMicroInstructionText> instructions;
  std::vector<TFault> faults; // of the block's own statements, each dropped
  bool lexerFaulty = false;   // the lexer found a fault inside: the block was not read
};

// The block resolved against the description's part and names (after
// Resolve): result.microcode, and result.logic's bits from slice 0. Adds the
// block's faults, and those of a DATA line or equations beside it.
void ResolveMicrocode(const TParsed& parsed, TReadResult& result, TFaults& faults);

} // namespace prombin::logic::detail
