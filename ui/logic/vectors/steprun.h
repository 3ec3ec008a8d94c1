#pragma once

// A sequencer stepped by hand: the board around the PROM (the simulator's
// registers fed by the description's .d lines) driven one action at a time,
// and the board after each action kept as a step, so the run can be drawn
// and written back as test vectors that expect what the chip did. No widgets.

#include "logic/logic.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace prombin::logic {
class TSimulator;
}

class TStepRun {
public:
  // The board after one action.
  struct TStep {
    std::uint32_t address = 0, addressUnknown = 0; // inputs and present state
    std::uint32_t word = 0, wordUnknown = 0;       // the word read there
    std::uint32_t registers = 0, registersUnknown = 0;
    bool resetAsserted = false;
    char clock = '0'; // 'C' a clock pulse, 'P' the registers set to 0, '0' none
  };

  // image: the list's, one byte a word, 2^addressLines of them. Inputs start
  // low, the reset released, the registers unknown, as a board powers up.
  TStepRun(const prombin::logic::TLogic& logic, std::vector<std::uint8_t> image);
  ~TStepRun();

  [[nodiscard]] const prombin::logic::TLogic& Logic() const { return logic_; }
  // The address lines a user drives, in ADDRESS order: neither state lines nor the reset input.
  [[nodiscard]] const std::vector<int>& Inputs() const { return inputs_; }
  [[nodiscard]] bool HasReset() const { return !logic_.sequential.resetInput.empty(); }

  // Each action adds one step (a reset with a reset input two: asserted, released).
  void Toggle(int line);
  void Clock();
  void Reset();

  [[nodiscard]] const std::vector<TStep>& Steps() const { return steps_; }
  [[nodiscard]] const TStep& Now() const { return steps_.back(); }
  // The present state's code (a SEQUENCE's state field, else the state lines), none while unknown.
  [[nodiscard]] std::optional<std::uint64_t> StateCode() const;
  [[nodiscard]] std::string StateName() const;

  // A name for the clock column that no line of the description has.
  [[nodiscard]] std::string ClockName() const;
  // The run as a vector file: ORDER the named inputs, the reset, the clock,
  // the registers and the named outputs; each step a vector expecting what
  // the chip did (X where nobody knew).
  [[nodiscard]] std::string Vectors() const;

private:
  void Record(char clock);

  prombin::logic::TLogic logic_;
  std::unique_ptr<prombin::logic::TSimulator> simulator_;
  std::vector<int> inputs_;
  int resetLine_ = -1; // the reset input's address line, -1 when it is none
  std::vector<TStep> steps_;
};
