#pragma once

// A logic fitted into a GAL: each output minimised in the polarity with fewer
// terms, pins taken from the source or assigned, the least mode the outputs
// need, and the fuses ready for WriteJedec. What does not fit is said with
// its numbers and what would help; nothing is half-fitted. Messages are
// Portuguese. Standard library, logic's and the fuse map's faces only.

#include "fusemap/fusemap.h"
#include "logic/logic.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::fusemap {

// A GAL has at most 10 outputs (22V10); a PROM's logic holds 8 data bits, so
// the fitter's logic may hold more (bits, names.data and activeLow alike).
inline constexpr int kMaxFitOutputs = 10;

struct TFitOptions {
  std::string part = "GAL16V8";      // the GAL (an alias or a maker's suffix is fine)
  std::vector<TPinName> pins;        // name to pin (--pins), over the source's own numbers
  std::string signature;             // up to 8 characters into the UES fuses; empty: none
  // Inputs A0.. on pins 2, 3, ... in order and outputs D0.. from the highest
  // output pin down, whatever the terms (a board's PROM socket wired once).
  bool promLayout = false;
  std::string fromPart;              // PAL->GAL: the input map's part where QF leaves a choice
  std::optional<TMode> mode;         // a mode asked for; none: the least the outputs need
  int threads = 0;                   // outputs minimised at once; 0: the machine's cores when it pays
  const std::atomic<bool>* cancel = nullptr; // polled; true gives a fit of correct, maybe larger covers
};

// What a pin does in the fit.
enum class TFitRole {
  frInput,
  frOutput,       // combinational, always driven
  frTristate,     // combinational, driven while its enable term holds
  frRegistered,   // through the D flip-flop on the clock pin
  frClock,        // pin 1 of a registered design
  frOutputEnable, // pin 11 (13) of a registered GAL16V8/20V8
};

// One row of the fit report: an output pin (or an input, termsAvailable 0).
struct TFitRow {
  int pin = 0;
  std::string name;
  TFitRole role = TFitRole::frOutput;
  int termsUsed = 0;
  int termsAvailable = 0;   // of this pin in the chosen mode (an enable row not counted)
  bool activeHigh = true;   // XOR (S0) fuse: the pin is the sum of the terms, else its complement
  bool feedback = false;    // the pin's column is read by the array (another output uses it)
  std::string fault;        // empty when the output fits
};

struct TFitResult {
  bool fits = false;
  const TDevice* device = nullptr;
  TMode mode = TMode::mdSimple;
  std::vector<TFitRow> outputs;       // output pins, highest pin first; when !fits, then each
                                      // output not placed (pin 0 unless asked), with its fault
  std::vector<TFitRow> inputs;        // input pins (clock and /OE too), in pin order
  std::vector<std::uint8_t> fuses;    // device->fuses of them when fits
  TWriteOptions write;                // NOTE PINS of every used pin; vectors may be added
  std::vector<std::string> faults;    // when !fits: each with its numbers and what would help
  std::vector<std::string> notes;     // what the user should know (a pin moved, a polarity kept)
};

// What a source says beyond its logic: the pins it numbers, the output
// enables, the polarity it asks for.
struct TFitSource {
  logic::TLogic logic;                 // inputs = address lines, outputs = data bits (up to 10)
  std::vector<bool> activeLow;         // per data bit: the source writes the output low-active
  std::vector<TPinName> pins;          // the source's PIN statements or pin rows (names unadorned)
  // Per data bit: when the output is driven (a .OE/.E equation), over the
  // address lines; none: always (or by the /OE pin when registered).
  std::vector<std::optional<logic::TBitFunction>> enables;
  std::string device;                  // the source's own device line, e.g. "g16v8", or empty
  std::string signature;               // GALasm's signature line, or empty
  std::vector<logic::TFault> notes;    // the reader's
};

struct TFitSourceResult {
  bool ok = false;
  TFitSource source;
  logic::TFault fault;
  std::vector<logic::TFault> faults;
};

// A description, CUPL, GALasm or PALASM source or a PLA read for fitting:
// as logic::ReadLogic reads it (device and names as there), but a source with
// pins may have up to kMaxFitOutputs outputs, and its pin numbers, enables
// and signature are kept.
[[nodiscard]] TFitSourceResult ReadFitSource(std::string_view text,
                                             const std::optional<logic::TChipShape>& device,
                                             const logic::TChipLookup& lookup,
                                             const logic::TNames* names = nullptr);

// A logic fitted. Its registers (sequential.registers) become registered
// outputs; a register's state line is read back from its own pin.
[[nodiscard]] TFitResult FitLogic(const logic::TLogic& logic, const TFitOptions& options);

// A source fitted, with its pins, enables and polarities.
[[nodiscard]] TFitResult FitSource(const TFitSource& source, const TFitOptions& options);

// A PROM image of shape (2^addressLines words): address lines are inputs
// (A0.. on the input pins), data bits outputs (D0.. on the output pins).
[[nodiscard]] TFitResult FitImage(std::span<const std::uint8_t> image,
                                  const logic::TChipShape& shape, const TFitOptions& options);

// A PAL's fuse map in its GAL: PAL16L8 -> GAL16V8 complex, PAL16R4/R6/R8 ->
// registered, PAL20L8/Rx -> GAL20V8 likewise; the array copied as it is.
// options.part, when it names a GAL, must be that GAL; options.fromPart
// names the PAL where the map's fuse count leaves a choice.
[[nodiscard]] TFitResult FitFuseMap(const TFuseMap& map, const TFitOptions& options);

// The fit report: mode, then a line per pin (terms used of available,
// polarity, role), then the faults; Portuguese, lines ending in '\n'.
[[nodiscard]] std::string FitReport(const TFitResult& result);

// "entrada", "saída", "tri-state", "registrada", "clock", "/OE".
[[nodiscard]] std::string_view RoleName(TFitRole role);

} // namespace prombin::fusemap
