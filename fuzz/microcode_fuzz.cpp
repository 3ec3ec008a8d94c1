// Arbitrary text through the description reader with MICROCODE in mind: a
// table of control words or faults with their places, never a crash, a deep
// recursion or a large allocation (run.sh caps each one); a microcode that
// reads makes its images (chip 0 the logic's image too), which compare equal
// with the design, and a listing.
//
// Input: byte 0 picks the part (none, or 0 to 10 address lines, 4 or 8 bits,
// blank known or not); the rest is the text.

#include "fuzz/logic_input.h"
#include "logic/logic.h"
#include "logic/microcode.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace prombin::logic;

using namespace prombin::logic::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::optional<TChipShape> device = PartOf(mode);

  const TReadResult read = ReadDescription(text, device, &Lookup);
  if (!read.ok) {
    // Every fault kept, bounded, in text order with whole-text ones last.
    Check(!read.faults.empty() && read.faults.size() <= kMaxFaults &&
          read.faultCount >= read.faults.size());
    for (std::size_t i = 0; i < read.faults.size(); ++i) {
      Check(!read.faults[i].message.empty());
      if (i == 0) continue;
      const TFault& a = read.faults[i - 1];
      const TFault& b = read.faults[i];
      Check(b.line == 0 || (a.line != 0 && (a.line < b.line ||
                                            (a.line == b.line && a.column <= b.column))));
    }
    return 0;
  }
  Check(read.faults.empty() && read.faultCount == 0);
  if (!read.microcode) return 0;
  const TMicrocode& micro = *read.microcode;
  const std::size_t cells = micro.Opcodes() * micro.Steps() * micro.FlagValues();
  Check(micro.words.size() == cells && micro.places.size() == cells);
  Check(micro.byOpcode.size() == micro.Opcodes());
  Check(micro.wordBits == micro.slices * micro.shape.dataBits && micro.wordBits <= kMaxWordBits);
  Check(static_cast<std::size_t>(micro.fetchSteps) <= micro.Steps());
  for (const TMicroInstruction& instruction : micro.instructions) {
    Check(micro.byOpcode[instruction.opcode] >= 0);
    Check(static_cast<std::size_t>(micro.fetchSteps + instruction.steps) <= micro.Steps());
  }
  std::uint64_t driven = 0;
  for (const TMicroSignal& signal : micro.signals) {
    Check(signal.bit >= 0 && signal.width >= 1 && signal.bit + signal.width <= micro.wordBits);
    const std::uint64_t bits = (signal.width == 64 ? ~std::uint64_t{0}
                                                   : (std::uint64_t{1} << signal.width) - 1)
                               << signal.bit;
    Check((driven & bits) == 0);
    driven |= bits;
  }
  Check((driven & micro.freeBits) == 0);

  const TMicroImages images = BuildMicrocodeImages(micro, 0xA5);
  Check(images.ok && images.images.size() == micro.Images());
  for (const std::vector<std::uint8_t>& image : images.images) {
    Check(image.size() == std::size_t{1} << micro.shape.addressLines);
    if (micro.shape.dataBits == 4) {
      for (const std::uint8_t byte : image) Check((byte & 0xF0) == 0);
    }
  }
  const TImageResult logic = BuildImage(read.logic, 0xA5);
  Check(logic.ok && logic.image == images.images[0]);
  const TMicroComparison same = CompareMicrocode(micro, images.images, 0xA5);
  Check(same.fault.empty() && same.cells.empty() && same.bytes == 0);
  // A line a cell at most: a large table's listing is large, and not the point here.
  if (cells <= 4096) Check(!WriteMicrocodeListing(micro).empty());
  return 0;
}
