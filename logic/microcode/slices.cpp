#include "logic/microcode/slices.h"

namespace prombin::logic::detail {

TDecoder::TDecoder(const TMicrocode& micro) {
  const int lines = micro.shape.addressLines;
  std::vector<std::size_t> cellBit(static_cast<std::size_t>(lines), 0);
  std::vector<std::size_t> sliceBit(static_cast<std::size_t>(lines), 0);
  const auto place = [&](const std::vector<int>& role, std::size_t above,
                         std::vector<std::size_t>& bits) {
    for (std::size_t j = 0; j < role.size(); ++j) {
      bits[static_cast<std::size_t>(role[j])] = std::size_t{1} << (above + role.size() - 1 - j);
    }
  };
  const std::size_t flagBits = micro.flagLines.size();
  const std::size_t stepBits = micro.stepLines.size();
  place(micro.flagLines, 0, cellBit);
  place(micro.stepLines, flagBits, cellBit);
  place(micro.opcodeLines, flagBits + stepBits, cellBit);
  place(micro.sliceLines, 0, sliceBit);
  lowLines_ = lines / 2;
  const auto table = [&](int from, int count, std::vector<std::size_t>& cells,
                         std::vector<std::size_t>& slices) {
    cells.assign(std::size_t{1} << count, 0);
    slices.assign(std::size_t{1} << count, 0);
    for (std::size_t v = 0; v < cells.size(); ++v) {
      for (int i = 0; i < count; ++i) {
        if (((v >> i) & 1) == 0) continue;
        cells[v] |= cellBit[static_cast<std::size_t>(from + i)];
        slices[v] |= sliceBit[static_cast<std::size_t>(from + i)];
      }
    }
  };
  table(0, lowLines_, lowCells_, lowSlices_);
  table(lowLines_, lines - lowLines_, highCells_, highSlices_);
}

std::size_t SliceOf(const TMicrocode& micro, const TDecoder& decoder, std::size_t image,
                    std::size_t address) {
  if (!micro.sliceByLine) return micro.SliceOfImage(image);
  const std::size_t value = decoder.Slice(address) ^ micro.sliceInvert;
  const auto slices = static_cast<std::size_t>(micro.slices);
  return micro.sliceHighFirst && value < slices ? slices - 1 - value : value;
}

std::vector<TBitFunction> SliceBits(const TMicrocode& microcode, std::size_t chip) {
  const int lines = microcode.shape.addressLines;
  const std::size_t words = lines <= 6 ? 1 : std::size_t{1} << (lines - 6);
  std::vector<TBitFunction> bits(static_cast<std::size_t>(microcode.shape.dataBits));
  for (TBitFunction& bit : bits) {
    bit.given = true;
    bit.on.assign(words, 0);
  }
  const TDecoder decoder(microcode);
  // Free bits are 1 in both images of blank 00 and FF only where they are open.
  const TSliceBytes zero{microcode, 0x00};
  const TSliceBytes ones{microcode, 0xFF};
  const std::size_t size = std::size_t{1} << lines;
  for (std::size_t a = 0; a < size; ++a) {
    const std::size_t cell = decoder.Cell(a);
    const std::size_t slice = SliceOf(microcode, decoder, chip, a);
    // A line outside the microcode set under UNUSED LINES ERASED: all blank.
    const bool tied = (a & microcode.tiedLow) != 0;
    const std::uint8_t low = tied ? 0 : zero.Byte(cell, slice);
    const std::uint8_t open =
        tied ? zero.Data() : static_cast<std::uint8_t>(low ^ ones.Byte(cell, slice));
    for (std::size_t b = 0; b < bits.size(); ++b) {
      const std::uint64_t at = std::uint64_t{1} << (a % 64);
      if ((low >> b) & 1) bits[b].on[a / 64] |= at;
      if ((open >> b) & 1) {
        if (bits[b].dc.empty()) bits[b].dc.assign(words, 0);
        bits[b].dc[a / 64] |= at;
      }
    }
  }
  return bits;
}

} // namespace prombin::logic::detail
