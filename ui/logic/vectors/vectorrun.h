#pragma once

// Test vectors for the Logic window: a vector file read as one types (its
// faults), and run against the list's image through the description's names,
// the run given as timing data (a row per name of ORDER, a column per vector
// simulated). No widgets: both run on worker threads.

#include "logic/logic.h"
#include "ui/logic/vectors/timingdata.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace prombin::logic {
struct TRunResult;
struct TVectorFile;
} // namespace prombin::logic

struct TVectorFaults {
  std::vector<prombin::logic::TFault> faults; // in text order, "e mais N falhas" last
  std::size_t count = 0;
};

// The faults of a vector file as read, before any run.
[[nodiscard]] TVectorFaults ReadVectorFaults(std::string_view text);

struct TVectorRun {
  TVectorFaults faults; // reading or binding faults: then nothing ran
  TTimingData timing;
  std::size_t vectors = 0; // simulated
  std::size_t failed = 0;  // of them
  bool cancelled = false;
};

// The vectors of text run against image (one byte a word, as many as the
// logic's addresses).
[[nodiscard]] TVectorRun RunVectorText(std::string_view text, const prombin::logic::TLogic& logic,
                                       std::span<const std::uint8_t> image,
                                       const std::atomic<bool>* cancel);

// A run as timing data: a bus for a field (its value as the file's values
// meet its lines), a pulse for each clock, a cell red where it failed.
[[nodiscard]] TTimingData TimingOf(const prombin::logic::TRunResult& run,
                                   const prombin::logic::TVectorFile& file);
