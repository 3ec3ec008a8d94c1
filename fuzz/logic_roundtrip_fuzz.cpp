// Any image written as equations (either style) or as a PLA reads back to the
// same image: the round trip every dump must survive.
//
// Input: byte 0 picks the style, the form and 4 or 8 bits; the rest, cut to the
// largest power of two up to 256 bytes, is the image.

#include "logic/logic.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace prombin::logic;

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t mode = data[0];
  std::size_t bytes = 2;
  while (bytes * 2 <= size - 1 && bytes < 256) bytes *= 2;
  std::vector<std::uint8_t> image(data + 1, data + 1 + bytes);
  const bool fourBit = mode & 1;
  if (fourBit) {
    for (std::uint8_t& byte : image) byte &= 0x0F;
  }
  TChipShape shape;
  Check(ShapeOfImage(image.size(), std::nullopt, shape).empty());
  shape.dataBits = fourBit ? 4 : 8;
  const bool pla = mode & 2;
  TMinimiseOptions options;
  options.choosePolarity = !pla;
  const TMinimised minimised = MinimiseImage(image, shape, options);
  const std::string text = pla ? WritePla(minimised, {})
                               : WriteEquations(minimised, {},
                                                mode & 4 ? TStyle::stCupl : TStyle::stPalasm);
  const TReadResult read = ReadLogic(text, shape, {});
  Check(read.ok);
  const TImageResult back = BuildImage(read.logic, std::nullopt);
  Check(back.ok && back.image == image);
  return 0;
}
