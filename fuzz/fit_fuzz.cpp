// Arbitrary text read for fitting and fitted into a GAL: a fit or faults,
// never a crash; what fits has the device's fuses, each 0 or 1, no output past
// its pin's terms, and reads back from its JEDEC text to the same fuses.
//
// Input: byte 0 picks the GAL (bits 0-1), --prom-layout (bit 2) and a mode
// asked for (bits 3-4); the rest is the text (a description, a CUPL, GALasm or
// PALASM source, or a PLA).

#include "fuzz/logic_input.h"
#include "fusemap/fit.h"

#include <cstdint>
#include <string_view>

using namespace prombin;
using logic::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const fusemap::TFitSourceResult read = fusemap::ReadFitSource(text, std::nullopt, &logic::fuzz::Lookup);
  if (!read.ok) {
    Check(!read.faults.empty() && !read.fault.message.empty());
    return 0;
  }
  static const char* const kParts[] = {"GAL16V8", "GAL20V8", "GAL22V10", "PALCE22V10"};
  fusemap::TFitOptions options;
  options.part = kParts[mode & 3];
  options.promLayout = (mode & 4) != 0;
  options.threads = 1;
  if ((mode >> 3) & 3) options.mode = static_cast<fusemap::TMode>((mode >> 3) & 3);
  const fusemap::TFitResult fit = fusemap::FitSource(read.source, options);
  if (!fit.fits) {
    Check(!fit.faults.empty() && fit.fuses.empty());
    return 0;
  }
  Check(fit.device != nullptr && fit.faults.empty());
  Check(fit.fuses.size() == static_cast<std::size_t>(fit.device->fuses));
  for (const std::uint8_t fuse : fit.fuses) Check(fuse <= 1);
  for (const fusemap::TFitRow& row : fit.outputs) Check(row.termsUsed <= row.termsAvailable && row.pin > 0);
  const fusemap::TReadResult back = fusemap::ReadJedec(fusemap::WriteJedec(fit.fuses, *fit.device, fit.write));
  Check(back.ok && back.map.fuses == fit.fuses);
  return 0;
}
