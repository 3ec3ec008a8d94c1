// Arbitrary text through the description and PLA readers: a logic or a fault
// with its place, never a crash, a deep recursion or a large allocation
// (run.sh caps each one); what reads builds an image of the part's size, and
// the same text as a filter compiles or faults, and split over more lines
// where its statements go on, it reads the same.
//
// Input: byte 0 picks the part (none, or 0 to 10 address lines, 4 or 8 bits)
// and whether the text's own names are given again as a side file's; the rest
// is the text (a description, a CUPL, GALasm or PALASM source, or a PLA).

#include "fuzz/logic_input.h"
#include "logic/logic.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace prombin::logic;

using namespace prombin::logic::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::optional<TChipShape> device = PartOf(mode);

  const TReadResult read = ReadLogic(text, device, &Lookup);
  for (const TFault& note : read.notes) Check(!note.message.empty());
  if (mode & 0x40 && !LooksLikePla(text)) {
    const TNamesResult names = ReadNames(text);
    if (names.ok) {
      const TReadResult again = ReadDescription(text, device, &Lookup, &names.names);
      Check(again.ok || !again.faults.empty());
    }
  }
  if (!read.ok) {
    Check(!read.fault.message.empty());
    // Every fault kept, bounded, in text order with whole-text ones last, the first as fault.
    Check(!read.faults.empty() && read.faults.size() <= kMaxFaults &&
          read.faultCount >= read.faults.size());
    Check(read.faults.front().message == read.fault.message);
    for (std::size_t i = 1; i < read.faults.size(); ++i) {
      const TFault& a = read.faults[i - 1];
      const TFault& b = read.faults[i];
      Check(b.line == 0 || (a.line != 0 && (a.line < b.line ||
                                            (a.line == b.line && a.column <= b.column))));
    }
    return 0;
  }
  Check(read.faults.empty() && read.faultCount == 0);
  for (const TFault& note : read.notes) Check(!note.message.empty());
  Check(read.activeLow.size() == read.logic.bits.size());
  const TLogic& logic = read.logic;
  Check(logic.shape.addressLines >= 0 && logic.shape.addressLines <= kMaxAddressLines);
  Check(logic.bits.size() == static_cast<std::size_t>(logic.shape.dataBits));
  for (const TRegister& reg : logic.sequential.registers) {
    Check(reg.dataBit >= 0 && reg.dataBit < logic.shape.dataBits);
    Check(reg.stateLine >= -1 && reg.stateLine < logic.shape.addressLines);
  }
  const TImageResult image = BuildImage(logic, 0x5A);
  Check(image.ok && image.image.size() == std::size_t{1} << logic.shape.addressLines);
  if (logic.shape.dataBits == 4) {
    for (const std::uint8_t byte : image.image) Check((byte & 0xF0) == 0);
  }
  // The words a TABLE or SEQUENCE leaves open are open for equations only: the
  // blank value does not reach them.
  std::uint8_t kept = 0;
  for (std::size_t b = 0; b < logic.bits.size(); ++b) {
    if (logic.bits[b].dcKeepsOn) kept |= static_cast<std::uint8_t>(1u << b);
  }
  if (kept != 0) {
    const TImageResult other = BuildImage(logic, 0xA5);
    Check(other.ok);
    for (std::size_t a = 0; a < image.image.size(); ++a) {
      Check(((image.image[a] ^ other.image[a]) & kept) == 0);
    }
  }
  if (!LooksLikePla(text)) {
    const std::string split = SplitAtOperators(text, mode * 0x9E3779B9u + static_cast<std::uint32_t>(size));
    if (!split.empty()) {
      const TReadResult again = ReadDescription(split, device, &Lookup);
      Check(again.ok);
      Check(again.logic.names.address == logic.names.address &&
            again.logic.names.data == logic.names.data);
      Check(BuildImage(again.logic, 0x5A).image == image.image);
    }
  }
  const TFilterResult filter = CompileFilter(text, logic.names);
  if (filter.ok) Check(filter.filter.Rows(image.image).size() == (image.image.size() + 63) / 64);
  return 0;
}
