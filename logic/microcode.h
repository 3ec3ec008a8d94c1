#pragma once

// The control ROMs of a microcoded CPU: a description's MICROCODE block, read
// by ReadDescription into a table of control words (one for each opcode, step
// and value of the flags; TReadResult::microcode), the chip images it makes, a
// read-back compared with it, and a listing. Standard library only; messages
// Portuguese, without location (see logic.h).

#include "logic/logic.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace prombin::logic {

inline constexpr int kMaxWordBits = 64; // signals of a control word, NC bits included
inline constexpr int kMaxFlags = 8;     // flag lines a condition may read

// Where something was written: line and column from 1, 0 where nothing says it.
struct TMicroPlace {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

// One signal of the control word. A field (width > 1) carries a number.
struct TMicroSignal {
  std::string name;
  int bit = 0;              // its lowest bit in the word
  int width = 1;
  bool activeLow = false;   // "/NAME": its bit is 1 while inactive
  std::uint64_t rest = 0;   // its bits in a step that does not name it
  TMicroPlace place;
  std::vector<std::pair<std::string, std::uint64_t>> valueNames; // a field's named values
};

struct TMicroInstruction {
  std::string name;
  std::uint32_t opcode = 0; // its first
  int steps = 0;            // its own, after the fetch
  TMicroPlace place;        // its name
};

// A sequencer's named word: a label, or an instruction's entry.
struct TMicroLabel {
  std::string name;
  std::uint32_t address = 0;
  TMicroPlace place;
};

// A read MICROCODE block, evaluated.
struct TMicrocode {
  TChipShape shape;                  // each chip
  TNames names;                      // the address lines and fields
  std::vector<TMicroSignal> signals; // highest bit first; NC bits are in no signal
  int wordBits = 0;                  // slices * shape.dataBits
  int slices = 1;                    // shape.dataBits wide each; slice 0 the lowest bits
  bool sliceByLine = false;          // SLICE lines pick the slice: every chip burns one image
  // Address lines, most significant first.
  std::vector<int> opcodeLines;
  std::vector<int> stepLines;
  std::vector<int> flagLines;        // FLAGS order: the first is the highest bit of a flags value
  std::vector<int> sliceLines;
  int fetchSteps = 0;
  std::vector<TMicroInstruction> instructions; // in text order
  std::vector<int> byOpcode;         // instruction index of each opcode, -1 where none
  // The control word and the step that gives it, for each cell:
  // cell = ((opcode << stepBits) | step) << flagBits | flags.
  std::vector<std::uint64_t> words;
  std::vector<TMicroPlace> places;
  std::uint64_t freeBits = 0;        // word bits no signal drives: they take the blank bit
  std::vector<std::uint8_t> erased;  // empty, or 1 for each cell left erased (blank in every bit)
  std::size_t tiedLow = 0;           // UNUSED LINES ERASED: address bits that leave the chip blank when set
  std::uint32_t sliceInvert = 0;     // SLICE lines written "/NAME": their bits of the value inverted
  bool sliceHighFirst = false;       // SLICE ... HIGH FIRST: value 0 picks the highest slice
  // A micro-sequencer: opcodeLines address the words, written in text order,
  // no step lines; its instructions are entries of the mapping PROM.
  bool sequencer = false;
  std::size_t written = 0;           // words the text writes, from address 0
  std::vector<TMicroLabel> labels;   // in address order
  int nextSignal = -1;               // NEXT's field: always shown, by its label where it has one
  int mapBits = 0;                   // opcode bits of the mapping PROM; 0: none
  int mapWidth = 8;                  // its chips' data bits: 8, or 4 (MAP n WIDTH 4)
  std::vector<std::uint32_t> map;    // its word for each opcode: a micro-address

  [[nodiscard]] std::size_t Opcodes() const { return std::size_t{1} << opcodeLines.size(); }
  [[nodiscard]] std::size_t Steps() const { return std::size_t{1} << stepLines.size(); }
  [[nodiscard]] std::size_t FlagValues() const { return std::size_t{1} << flagLines.size(); }
  [[nodiscard]] std::size_t Cell(std::size_t opcode, std::size_t step, std::size_t flags) const {
    return ((opcode << stepLines.size() | step) << flagLines.size()) | flags;
  }
  // Images to burn: one a slice, or one for every chip when SLICE lines pick the slice.
  [[nodiscard]] std::size_t Images() const {
    return sliceByLine ? 1 : static_cast<std::size_t>(slices);
  }
  [[nodiscard]] bool Erased(std::size_t cell) const { return !erased.empty() && erased[cell] != 0; }
  // The slice a chip's image holds, without SLICE lines.
  [[nodiscard]] std::size_t SliceOfImage(std::size_t image) const {
    return sliceHighFirst ? static_cast<std::size_t>(slices) - 1 - image : image;
  }
};

// One signal's value in a word: asserted for a one-bit signal, the number for a field.
struct TMicroValue {
  int signal = 0;
  std::uint64_t value = 0;
};

// The signals a word asserts (a field: where it differs from its rest), highest first.
[[nodiscard]] std::vector<TMicroValue> Asserted(const TMicrocode& microcode, std::uint64_t word);

// "IO MI ALU=5"; "-" for none.
[[nodiscard]] std::string AssertedText(const TMicrocode& microcode, std::uint64_t word);

// The signals that hold any of bits, highest first.
[[nodiscard]] std::vector<int> SignalsOf(const TMicrocode& microcode, std::uint64_t bits);

// True when the flags change the word of this opcode and step.
[[nodiscard]] bool FlagsMatter(const TMicrocode& microcode, std::size_t opcode, std::size_t step);

// Each chip's image (Images() of them), one byte per word, a 4-bit part's word
// in the low half. Free bits take fill, else the part's blank; when neither is
// known, !ok and openBits lists those word bits.
struct TMicroImages {
  bool ok = false;
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<int> openBits;
  bool openWords = false; // ERASED words and no blank known
};

[[nodiscard]] TMicroImages BuildMicrocodeImages(const TMicrocode& microcode,
                                                std::optional<std::uint8_t> fill);

// The mapping PROM's images (none without MAP): a byte per opcode, the
// micro-address's low 8 bits (4 with MAP n WIDTH 4, in the byte's low half) in
// the first, the next in the second; bits above the address take fill, else
// the part's blank, else 0.
[[nodiscard]] std::vector<std::vector<std::uint8_t>> BuildMicrocodeMaps(
    const TMicrocode& microcode, std::optional<std::uint8_t> fill);

// A cell of the table where a read-back differs from the design.
struct TMicroDifference {
  std::size_t cell = 0;
  std::uint64_t bits = 0;     // word bits that differ at any of the cell's addresses
  std::size_t chip = 0;       // the first read-back where it differs
  std::uint32_t address = 0;  // and the first address there
};

struct TMicroComparison {
  std::string fault;                    // the read-backs do not fit the design; nothing compared
  std::vector<TMicroDifference> cells;  // in cell order
  std::size_t bytes = 0;                // differing bytes in all
};

// Read-backs (one per chip; with SLICE lines, any number, each against the
// one image) compared with the design. A free bit is compared only where its
// blank value is known (fill, else the part's); a 4-bit part's high half never.
[[nodiscard]] TMicroComparison CompareMicrocode(const TMicrocode& microcode,
                                                std::span<const std::vector<std::uint8_t>> readBacks,
                                                std::optional<std::uint8_t> fill);

// One line for each opcode, step and flags value that changes the word
// ("07 JC      2  C=1 Z=0  0x1234  IO J"), to read and to diff.
[[nodiscard]] std::string WriteMicrocodeListing(const TMicrocode& microcode);

} // namespace prombin::logic
