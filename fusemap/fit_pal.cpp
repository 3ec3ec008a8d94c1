// A PAL's map in its GAL: the PAL's layout is the GAL's in one mode column
// for column and row for row, so the array is copied as it is and only the
// GAL's architecture fuses are chosen.

#include "fusemap/fit_model.h"

#include <algorithm>

namespace prombin::fusemap {

namespace {

// True when the row's fuses are all 0. A 0 connects a column, so such a row ANDs each signal with
// its complement and can never be true; the code below takes it as an unused term. The caller must
// pass a map that reaches at least (row + 1) * columns fuses.
bool RowEmpty(std::span<const std::uint8_t> fuses, const TDevice& device, int row) {
  const auto first = fuses.begin() + static_cast<std::ptrdiff_t>(row) * device.columns;
  return std::all_of(first, first + device.columns, [](std::uint8_t f) { return f == 0; });
}

} // namespace

// Builds the GAL map in three steps: choose and check the devices, copy the array and set the
// architecture fuses, then list the pins for the report. Bad input comes back as text in faults,
// and fits is set only at the very end.
TFitResult FitFuseMap(const TFuseMap& map, const TFitOptions& options) {
  TFitResult result;
  const TDeviceChoice choice = ChooseDevice(map, options.fromPart);
  if (choice.device == nullptr) {
    result.faults.push_back(choice.fault);
    return result;
  }
  const TDevice& pal = *choice.device;
  if (pal.family != TFamily::fmPal) {
    result.faults.push_back("o mapa já é de um " + std::string(pal.name) +
                            "; jed passa a GAL os mapas de PAL16L8/R4/R6/R8 e PAL20L8/R4/R6/R8");
    return result;
  }
  const TDevice* gal = FindDevice(pal.pins == 20 ? "GAL16V8" : "GAL20V8");
  if (!options.part.empty()) {
    const TDevice* asked = FindDevice(options.part);
    // Compares device pointers, so an alias that FindDevice resolves to the same entry passes,
    // while an unknown part gives null and lands in this fault too.
    if (asked != gal) {
      result.faults.push_back("um " + std::string(pal.name) + " passa a " + std::string(gal->name) +
                              ", não a " + options.part);
      return result;
    }
  }
  // Must come before the copy below, which reads pal.fuses entries from the map without looking at
  // its size.
  if (map.fuses.size() < static_cast<std::size_t>(pal.fuses)) {
    result.faults.push_back("o mapa tem " + std::to_string(map.fuses.size()) + " fusíveis; o " +
                            std::string(pal.name) + " tem " + std::to_string(pal.fuses));
    return result;
  }
  const TLayout& palLayout = pal.layouts.front();
  // One registered output is enough to put the whole chip in registered mode: a PAL16R4 goes there
  // although four of its outputs are combinational, and a PAL16L8 goes to complex mode.
  const bool registered = std::any_of(palLayout.blocks.begin(), palLayout.blocks.end(),
                                      [](const TBlock& b) { return b.kind == TBlockKind::bkRegistered; });
  const TMode mode = registered ? TMode::mdRegistered : TMode::mdComplex;
  const TLayout& layout = *LayoutOf(*gal, mode);
  result.device = gal;
  result.mode = mode;
  // Sized for the GAL, which has more fuses than the PAL; whatever the copy does not reach starts
  // at 0 and is set by group below.
  std::vector<std::uint8_t> fuses(static_cast<std::size_t>(gal->fuses), 0);
  std::copy_n(map.fuses.begin(), pal.fuses, fuses.begin());
  for (std::size_t k = 0; k < palLayout.blocks.size(); ++k) {
    const TBlock& block = palLayout.blocks[k];
    const bool reg = block.kind == TBlockKind::bkRegistered;
    // Every PAL output of these parts is active low (a register's through its /Q).
    fuses[static_cast<std::size_t>(gal->xorBase + block.olmc)] = 0;
    // AC1 picks the kind per output: 0 for the flip-flop, 1 for the tristate output. In a PAL16R4,
    // four get 0 and four get 1.
    fuses[static_cast<std::size_t>(gal->ac1Base + block.olmc)] = reg ? 0 : 1;
    TFitRow row;
    row.pin = block.pin;
    row.name = "";
    for (const TPinName& name : map.pinNames) {
      if (name.pin == block.pin) row.name = name.name;
    }
    row.role = reg ? TFitRole::frRegistered : TFitRole::frTristate;
    row.activeHigh = false;
    // A tristate block spends its first row on the output enable, so 8 rows leave 7 terms and
    // counting starts at firstRow + 1; a registered block uses its 8 rows as terms.
    row.termsAvailable = reg ? block.rows : block.rows - 1;
    for (int r = block.firstRow + (reg ? 0 : 1); r < block.firstRow + block.rows; ++r) {
      if (!RowEmpty(fuses, *gal, r)) ++row.termsUsed;
    }
    row.feedback = layout.column[static_cast<std::size_t>(block.pin)] >= 0;
    result.outputs.push_back(std::move(row));
  }
  // Runs after the array copy because RowEmpty reads the copied rows. An enable row keeps its PT
  // fuse at 1 even when empty; an empty term row gets 0, which changes nothing in the sum.
  for (int row = 0; row < gal->rows; ++row) {
    const auto owner = std::find_if(palLayout.blocks.begin(), palLayout.blocks.end(), [&](const TBlock& b) {
      return row == b.firstRow && b.kind != TBlockKind::bkRegistered;
    });
    const bool enableRow = owner != palLayout.blocks.end();
    fuses[static_cast<std::size_t>(gal->ptBase + row)] = enableRow || !RowEmpty(fuses, *gal, row) ? 1 : 0;
  }
  // SYN and AC0 together select the mode: 0 and 1 for registered, 1 and 1 for complex. They must
  // agree with the mode reported above.
  fuses[static_cast<std::size_t>(gal->synFuse)] = registered ? 0 : 1;
  fuses[static_cast<std::size_t>(gal->ac0Fuse)] = 1;
  if (!options.signature.empty()) {
    // Checked here because the result of SetSignature is discarded below. By now outputs and mode
    // are filled in, but the fuses have not been handed over.
    if (options.signature.size() > 8) {
      result.faults.push_back("assinatura de " + std::to_string(options.signature.size()) +
                              " caracteres: cabem 8");
      return result;
    }
    (void)detail::SetSignature(fuses, *gal, options.signature);
  }
  for (int pin = 1; pin <= gal->pins; ++pin) {
    const bool output = std::any_of(layout.blocks.begin(), layout.blocks.end(),
                                    [&](const TBlock& b) { return b.pin == pin; });
    if (output) continue;
    TFitRow row;
    row.pin = pin;
    row.role = pin == layout.clockPin && registered   ? TFitRole::frClock
               : pin == layout.enablePin && registered ? TFitRole::frOutputEnable
                                                       : TFitRole::frInput;
    // Drops pins that do not feed the array in this mode. The clock and /OE of registered mode
    // stay listed whether or not they have a column.
    if (row.role == TFitRole::frInput && layout.column[static_cast<std::size_t>(pin)] < 0) continue;
    for (const TPinName& name : map.pinNames) {
      if (name.pin == pin) row.name = name.name;
    }
    result.inputs.push_back(std::move(row));
  }
  result.write.pinNames = map.pinNames;
  result.notes.push_back("de " + std::string(pal.name) + ": a matriz copiada como está");
  result.fuses = std::move(fuses);
  result.fits = true;
  return result;
}

} // namespace prombin::fusemap
