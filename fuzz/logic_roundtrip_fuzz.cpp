// Any image written as equations (either style) or as a PLA reads back to the
// same image: the round trip every dump must survive; with don't-cares, the
// same image wherever they leave a bit fixed.
//
// Input: byte 0 picks the style, the form, 4 or 8 bits and don't-cares; the
// rest, cut to the largest power of two up to 256 bytes (two such pieces with
// don't-cares), is the image, then a mask of open bits for each address.

#include "fuzz/logic_input.h"
#include "logic/logic.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace prombin::logic;

using namespace prombin::logic::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t mode = data[0];
  const bool open = mode & 8;
  const std::size_t room = open ? (size - 1) / 2 : size - 1;
  if (room < 2) return 0;
  std::size_t bytes = 2;
  while (bytes * 2 <= room && bytes < 256) bytes *= 2;
  std::vector<std::uint8_t> image(data + 1, data + 1 + bytes);
  std::vector<std::uint8_t> openBits(bytes, 0);
  if (open) openBits.assign(data + 1 + bytes, data + 1 + 2 * bytes);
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
  if (open) {
    options.dontCare.assign(static_cast<std::size_t>(shape.dataBits),
                            std::vector<std::uint64_t>((bytes + 63) / 64, 0));
    for (std::size_t a = 0; a < bytes; ++a) {
      for (int b = 0; b < shape.dataBits; ++b) {
        std::uint64_t& word = options.dontCare[static_cast<std::size_t>(b)][a / 64];
        if ((openBits[a] >> b) & 1) word |= std::uint64_t{1} << (a % 64);
      }
    }
  }
  const TMinimised minimised = MinimiseImage(image, shape, options);
  const std::string text = pla ? WritePla(minimised, {})
                               : WriteEquations(minimised, {},
                                                mode & 4 ? TStyle::stCupl : TStyle::stPalasm);
  const TReadResult read = ReadLogic(text, shape, {});
  Check(read.ok);
  const TImageResult back = BuildImage(read.logic, std::nullopt);
  Check(back.ok && back.image.size() == image.size());
  for (std::size_t a = 0; a < image.size(); ++a) {
    Check(((back.image[a] ^ image[a]) & ~openBits[a]) == 0);
  }
  return 0;
}
