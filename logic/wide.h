#pragma once

// A GAL's source read whole. A PROM's logic holds 8 data bits, and the reader
// keeps that bound; a GAL has up to 10 outputs, each maybe with an enable
// equation. So a source with pins is read in passes of 8 outputs, every pass
// naming the same input lines, each .OE (GALasm .E) equation read as an output
// of its own; the passes' bits are put together here. Nothing of how the
// reader treats a PROM changes.

#include "logic/logic.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prombin::logic {

struct TWideRead {
  bool ok = false;
  TLogic logic;                  // one bit per output (a GAL has up to 10), names.data alike
  std::vector<bool> activeLow;   // per output
  std::vector<std::optional<TBitFunction>> enables; // per output: when it is driven; none: always
  std::vector<std::pair<std::string, int>> pins;    // the source's pin numbers, by name
  std::string device;            // the source's Device or GALasm's first line, or empty
  TFault fault;                  // when !ok, the first of faults
  std::vector<TFault> faults;
  std::vector<TFault> notes;
};

// A source with pins read in passes as above; any other text (a description
// without pins, a PLA), or with device or names given, as ReadLogic and
// ReadDescription read it.
[[nodiscard]] TWideRead ReadWide(std::string_view text, const std::optional<TChipShape>& device,
                                 const TChipLookup& lookup, const TNames* names = nullptr);

} // namespace prombin::logic
