#pragma once

// A microcode's words as chip bytes (internal): which cell and slice an
// address holds, and a slice's byte of a word. The images, the comparison with
// a read-back and the resolver's slice 0 all go through these.

#include "core/bitmask.h"
#include "logic/logic.h"
#include "logic/microcode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prombin::logic::detail {

// An address's cell and slice, from two tables over its low and high halves
// (the roles' lines are distinct, so each half adds its own bits).
class TDecoder {
public:
  explicit TDecoder(const TMicrocode& micro);

  [[nodiscard]] std::size_t Cell(std::size_t address) const {
    return lowCells_[address & LowMask()] | highCells_[address >> lowLines_];
  }
  [[nodiscard]] std::size_t Slice(std::size_t address) const {
    return lowSlices_[address & LowMask()] | highSlices_[address >> lowLines_];
  }

private:
  [[nodiscard]] std::size_t LowMask() const { return (std::size_t{1} << lowLines_) - 1; }

  int lowLines_ = 0;
  std::vector<std::size_t> lowCells_, highCells_, lowSlices_, highSlices_;
};

// What a chip outputs at an address: the slice's bits of the cell's word,
// free bits blank; a slice past the word all blank.
struct TSliceBytes {
  const TMicrocode& micro;
  std::uint8_t blank;

  [[nodiscard]] std::uint8_t Data() const {
    return static_cast<std::uint8_t>(LowBits(micro.shape.dataBits));
  }
  [[nodiscard]] std::uint8_t Free(std::size_t slice) const {
    if (slice >= static_cast<std::size_t>(micro.slices)) return Data();
    return static_cast<std::uint8_t>((micro.freeBits >> (slice * static_cast<std::size_t>(micro.shape.dataBits))) & Data());
  }
  [[nodiscard]] std::uint8_t Byte(std::size_t cell, std::size_t slice) const {
    if (micro.Erased(cell)) return static_cast<std::uint8_t>(blank & Data());
    const std::uint8_t free = Free(slice);
    std::uint8_t driven = 0;
    if (slice < static_cast<std::size_t>(micro.slices)) {
      driven = static_cast<std::uint8_t>(
          (micro.words[cell] >> (slice * static_cast<std::size_t>(micro.shape.dataBits))) & Data());
    }
    return static_cast<std::uint8_t>((driven & ~free) | (blank & free));
  }
};

// The slice an address of image holds: its slice lines' value with SLICE
// (lines written "/NAME" inverted, HIGH FIRST from the top), else the image's own.
[[nodiscard]] std::size_t SliceOf(const TMicrocode& micro, const TDecoder& decoder, std::size_t image,
                                  std::size_t address);

// Data bit b of chip's image as a logic's bit: free bits left open (dc).
[[nodiscard]] std::vector<TBitFunction> SliceBits(const TMicrocode& microcode, std::size_t chip);

} // namespace prombin::logic::detail
