#pragma once

// The fitter's own view of what it fits (internal): input lines and outputs
// as truth tables over them, each with the pin asked for.

#include "fusemap/fit.h"

#include <optional>
#include <string>
#include <vector>

namespace prombin::fusemap::detail {

struct TFitOutput {
  std::string name;
  std::vector<std::uint64_t> on; // the pin's level: 1 where high
  std::vector<std::uint64_t> dc; // free points; may be empty
  bool preferLow = false;        // the source writes it active-low: kept where the terms tie
  bool registered = false;       // the pin shows a D flip-flop loaded from on
  int stateLine = -1;            // the input line that reads the register back; -1: none
  std::optional<std::vector<std::uint64_t>> enable; // driven where 1; none: always
  int pin = 0;                   // asked for; 0: any
};

struct TFitProblem {
  int lines = 0;                      // input lines (address lines), truth tables of 2^lines points
  std::vector<std::string> lineNames; // per line
  std::vector<int> linePins;          // per line: asked for; 0: any
  std::vector<TFitOutput> outputs;
  std::string resetInput;             // the registers' asynchronous reset: a line's name, or empty
  bool resetActiveLow = false;
  std::vector<TPinName> otherPins;    // names of pins no line is (a source's clock, /OE)
  std::string signature;
  std::vector<std::string> notes;
  std::vector<std::string> faults;    // found while building the problem
};

// The problem fitted into options.part.
[[nodiscard]] TFitResult Fit(const TFitProblem& problem, const TFitOptions& options);

// The problem of a logic (its data bits the outputs; registers with their state lines).
[[nodiscard]] TFitProblem ProblemOfLogic(const logic::TLogic& logic, const std::vector<bool>& activeLow);

// "SIGNATURE" as 8 bytes into device's UES fuses (first fuse the MSB); false when it has none.
bool SetSignature(std::vector<std::uint8_t>& fuses, const TDevice& device, std::string_view text);

} // namespace prombin::fusemap::detail
