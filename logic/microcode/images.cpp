// A microcode's chip images, a read-back compared with it, and its listing.

#include "logic/microcode.h"
#include "logic/microcode/slices.h"

#include <algorithm>
#include <cstdio>

namespace prombin::logic {

using detail::SliceOf;
using detail::TDecoder;
using detail::TSliceBytes;

namespace {

// The digits are made from the low one up, each put in front of the text so far. The digits
// argument is a minimum and cuts nothing off: Hex(0x1F, 4) gives "001F", Hex(0x123, 2) gives
// "123". The do-while gives "0" for a zero value.
std::string Hex(std::uint64_t value, std::size_t digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value != 0 || text.size() < digits);
  return text;
}

} // namespace

// The result keeps the order of microcode.signals, and AssertedText prints in that order. Raw bits
// are compared with the signal's rest, so a one-bit signal that rests at 1 is listed when its bit
// is 0.
std::vector<TMicroValue> Asserted(const TMicrocode& microcode, std::uint64_t word) {
  std::vector<TMicroValue> values;
  for (std::size_t i = 0; i < microcode.signals.size(); ++i) {
    const TMicroSignal& signal = microcode.signals[i];
    // For a field at bit 4 with width 3, the word 0x5A gives 0x5A >> 4 = 5, and 5 & 7 = 5.
    const std::uint64_t value = (word >> signal.bit) & LowBits(signal.width);
    // A sequencer's next address is never at rest.
    if (value != signal.rest || static_cast<int>(i) == microcode.nextSignal) {
      values.push_back({static_cast<int>(i), value});
    }
  }
  return values;
}

// A one-bit signal is its name alone. A field's value is looked up first among its named values,
// then, for NEXT's field, among the labels, and is written in hexadecimal when neither has it.
std::string AssertedText(const TMicrocode& microcode, std::uint64_t word) {
  std::string text;
  for (const TMicroValue& value : Asserted(microcode, word)) {
    const TMicroSignal& signal = microcode.signals[static_cast<std::size_t>(value.signal)];
    text += (text.empty() ? "" : " ") + signal.name;
    if (signal.width == 1) continue;
    const auto named = std::find_if(signal.valueNames.begin(), signal.valueNames.end(),
                                    [&](const auto& name) { return name.second == value.value; });
    if (named != signal.valueNames.end()) {
      text += "=" + named->first;
      continue;
    }
    if (value.signal == microcode.nextSignal) {
      // Where several labels share the address, the first in the list gives the name.
      const auto label = std::find_if(microcode.labels.begin(), microcode.labels.end(),
                                      [&](const TMicroLabel& l) { return l.address == value.value; });
      if (label != microcode.labels.end()) {
        text += "=" + label->name;
        continue;
      }
    }
    text += "=" + Hex(value.value, 1);
  }
  return text.empty() ? "-" : text;
}

// One common bit is enough for a signal to be listed. Bits that belong to no signal (NC) add
// nothing, so a mask of such bits alone gives an empty list.
std::vector<int> SignalsOf(const TMicrocode& microcode, std::uint64_t bits) {
  std::vector<int> signals;
  for (std::size_t i = 0; i < microcode.signals.size(); ++i) {
    const TMicroSignal& signal = microcode.signals[i];
    if (((LowBits(signal.width) << signal.bit) & bits) != 0) signals.push_back(static_cast<int>(i));
  }
  return signals;
}

// The flags are the lowest bits of a cell number, so first + f is the cell of flags value f; a new
// cell layout would break this sum. Without flag lines FlagValues() is 1, the loop does not run
// and the answer is false.
bool FlagsMatter(const TMicrocode& microcode, std::size_t opcode, std::size_t step) {
  const std::size_t first = microcode.Cell(opcode, step, 0);
  for (std::size_t f = 1; f < microcode.FlagValues(); ++f) {
    if (microcode.words[first + f] != microcode.words[first]) return true;
  }
  return false;
}

TMicroImages BuildMicrocodeImages(const TMicrocode& microcode, std::optional<std::uint8_t> fill) {
  TMicroImages result;
  // A fill given by the caller wins over the part's own blank.
  const std::optional<std::uint8_t> blank = fill ? fill : microcode.shape.blank;
  // The SLICE lines can count past the last slice: two lines give 4 values, so with 3 slices value
  // 3 picks none and its addresses need a blank.
  const bool openSlices =
      microcode.sliceByLine &&
      (std::size_t{1} << microcode.sliceLines.size()) > static_cast<std::size_t>(microcode.slices);
  const bool erased = std::any_of(microcode.erased.begin(), microcode.erased.end(),
                                  [](std::uint8_t e) { return e != 0; });
  // Without a known blank there is no byte to burn where the design drives nothing, so the images
  // are refused instead of filled with a guess. A design that leaves nothing open needs no blank
  // and goes on.
  if (!blank && (microcode.freeBits != 0 || openSlices || erased || microcode.tiedLow != 0)) {
    for (int b = 0; b < microcode.wordBits; ++b) {
      if ((microcode.freeBits >> b) & 1) result.openBits.push_back(b);
    }
    result.openWords = erased || microcode.tiedLow != 0;
    return result;
  }
  const TDecoder decoder(microcode);
  // The 0 stands in for an unknown blank. It cannot reach a chip as a made-up value, since the
  // return above has taken the cases that depend on the blank.
  const TSliceBytes bytes{microcode, blank.value_or(0)};
  const std::size_t size = std::size_t{1} << microcode.shape.addressLines;
  result.images.assign(microcode.Images(), std::vector<std::uint8_t>(size));
  for (std::size_t k = 0; k < result.images.size(); ++k) {
    std::uint8_t* out = result.images[k].data();
    const auto blankByte = static_cast<std::uint8_t>(blank.value_or(0) & bytes.Data());
    for (std::size_t a = 0; a < size; ++a) {
      // The tied bits are tested before the cell's word is used: with one of them set, the address
      // holds the blank byte whatever the other lines select.
      out[a] = (a & microcode.tiedLow) != 0 ? blankByte
                                            : bytes.Byte(decoder.Cell(a), SliceOf(microcode, decoder, k, a));
    }
  }
  result.ok = true;
  return result;
}

// The micro-address is cut into pieces of mapWidth bits, low piece first, one chip for each.
// Unlike BuildMicrocodeImages, an unknown blank is taken as 0 here and does not stop the build.
std::vector<std::vector<std::uint8_t>> BuildMicrocodeMaps(const TMicrocode& microcode,
                                                          std::optional<std::uint8_t> fill) {
  std::vector<std::vector<std::uint8_t>> maps;
  if (microcode.map.empty()) return maps;
  const std::size_t lines = microcode.opcodeLines.size();
  const std::uint8_t blank = fill ? *fill : microcode.shape.blank.value_or(0);
  const auto width = static_cast<std::size_t>(microcode.mapWidth);
  for (std::size_t low = 0; low < lines; low += width) {
    // The last chip may drive fewer bits than it has. With 10 address lines and width 8, the
    // second chip starts at low = 8 and drives min(2, 8) = 2 bits, so driven is 0x03.
    const auto driven = static_cast<std::uint32_t>(LowBits(static_cast<int>(std::min(lines - low, width))));
    const auto data = static_cast<std::uint32_t>(LowBits(static_cast<int>(width)));
    std::vector<std::uint8_t> image(microcode.map.size());
    for (std::size_t op = 0; op < image.size(); ++op) {
      const std::uint32_t byte = (microcode.map[op] >> low) & driven;
      // The blank enters just the data bits that the address leaves over: with driven 0x03, data
      // 0xFF and blank 0xFF it adds 0xFC. For a 4-bit chip data is 0x0F, which keeps the high half
      // 0.
      image[op] = static_cast<std::uint8_t>(byte | (blank & data & ~driven));
    }
    maps.push_back(std::move(image));
  }
  return maps;
}

// The expected byte of each address is computed with the same decoder and slice helpers as the
// images, so both must change together. Faults are found before the comparison starts and leave
// cells empty and bytes at 0.
TMicroComparison CompareMicrocode(const TMicrocode& microcode,
                                  std::span<const std::vector<std::uint8_t>> readBacks,
                                  std::optional<std::uint8_t> fill) {
  TMicroComparison result;
  const std::size_t size = std::size_t{1} << microcode.shape.addressLines;
  if (!microcode.sliceByLine && readBacks.size() != microcode.Images()) {
    result.fault = "o microcódigo ocupa " + std::to_string(microcode.Images()) +
                   " chips, e há " + std::to_string(readBacks.size()) + " leituras";
    return result;
  }
  if (readBacks.empty()) {
    result.fault = "nenhuma leitura para comparar";
    return result;
  }
  // The sizes must be checked first: the loop below indexes each read-back up to the chip's full
  // size.
  for (std::size_t k = 0; k < readBacks.size(); ++k) {
    if (readBacks[k].size() != size) {
      result.fault = "a leitura " + std::to_string(k) + " tem " +
                     std::to_string(readBacks[k].size()) + " bytes, e o chip tem " +
                     std::to_string(size);
      return result;
    }
  }
  const std::optional<std::uint8_t> blank = fill ? fill : microcode.shape.blank;
  const TDecoder decoder(microcode);
  const TSliceBytes bytes{microcode, blank.value_or(0)};
  const std::size_t cells = microcode.words.size();
  // Maps a cell to its entry in result.cells, -1 while it has none, so a cell that differs at
  // several addresses or in several chips gets one entry.
  std::vector<std::int32_t> found(cells, -1);
  const auto dataBits = static_cast<std::size_t>(microcode.shape.dataBits);
  for (std::size_t k = 0; k < readBacks.size(); ++k) {
    const std::uint8_t* in = readBacks[k].data();
    for (std::size_t a = 0; a < size; ++a) {
      const std::size_t cell = decoder.Cell(a);
      const std::size_t slice = SliceOf(microcode, decoder, k, a);
      // Free bits count only where their blank value is known.
      const bool tied = (a & microcode.tiedLow) != 0;
      // With a known blank all the data bits count. Without one, an erased or tied address has no
      // known content and is left out whole, and elsewhere the slice's free bits are left out.
      const auto compared = static_cast<std::uint8_t>(
          blank ? bytes.Data()
                : microcode.Erased(cell) || tied ? 0 : bytes.Data() & ~bytes.Free(slice));
      const std::uint8_t want = tied ? static_cast<std::uint8_t>(blank.value_or(0) & bytes.Data())
                                     : bytes.Byte(cell, slice);
      const auto differ = static_cast<std::uint8_t>((want ^ in[a]) & compared);
      if (differ == 0) continue;
      ++result.bytes;
      // Moves the byte's differing bits to their place in the word: 0x01 in slice 2 of 8-bit chips
      // becomes bit 16. A SLICE value that picks no slice has no word bits, so bits is 0 though
      // the byte has been counted.
      const std::uint64_t bits = slice < static_cast<std::size_t>(microcode.slices)
                                     ? std::uint64_t{differ} << (slice * dataBits)
                                     : 0;
      std::int32_t& at = found[cell];
      if (at < 0) {
        at = static_cast<std::int32_t>(result.cells.size());
        // Chips and addresses are visited in ascending order, so k and a here are the first place
        // where the cell differs.
        result.cells.push_back({cell, bits, k, static_cast<std::uint32_t>(a)});
      } else {
        result.cells[static_cast<std::size_t>(at)].bits |= bits;
      }
    }
  }
  // Entries were made in chip and address order. Sorting must come last, because it makes the
  // indexes in found stale.
  std::sort(result.cells.begin(), result.cells.end(),
            [](const TMicroDifference& a, const TMicroDifference& b) { return a.cell < b.cell; });
  return result;
}

namespace {

// "09-0D, 10"
std::string Ranges(const std::vector<std::size_t>& values, std::size_t digits) {
  std::string text;
  for (std::size_t i = 0; i < values.size();) {
    // Joins runs of consecutive values, which must come in ascending order: 9 to 0xD and then
    // 0x10, with two digits, give "09-0D, 10".
    std::size_t j = i;
    while (j + 1 < values.size() && values[j + 1] == values[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + Hex(values[i], digits);
    if (j > i) text += "-" + Hex(values[j], digits);
    i = j + 1;
  }
  return text;
}

// Longer text stays whole, so a name wider than its column pushes the row instead of being cut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string LineNames(const TMicrocode& micro, const std::vector<int>& lines) {
  std::string text;
  for (const int line : lines) {
    text += (text.empty() ? "" : " ") + micro.names.address[static_cast<std::size_t>(line)];
  }
  return text;
}

// "BYTE", "/BYTE", "B1 B0 HIGH FIRST"
std::string SliceText(const TMicrocode& micro) {
  std::string text;
  const std::size_t count = micro.sliceLines.size();
  for (std::size_t j = 0; j < count; ++j) {
    // Lines are listed most significant first while sliceInvert counts from bit 0, hence count - 1
    // - j: of two lines, the first is tested at bit 1.
    text += (j ? " " : "") + std::string((micro.sliceInvert >> (count - 1 - j)) & 1 ? "/" : "") +
            micro.names.address[static_cast<std::size_t>(micro.sliceLines[j])];
  }
  return text + (micro.sliceHighFirst ? (text.empty() ? "HIGH FIRST" : " HIGH FIRST") : "");
}

} // namespace

// Column widths are worked out first, so that rows line up and two listings can be compared as
// text. Heading and remark lines start with ';'.
std::string WriteMicrocodeListing(const TMicrocode& microcode) {
  // One hexadecimal digit for every 4 address lines, rounded up: 8 lines give 2 digits, 9 give 3.
  const std::size_t opDigits = std::max<std::size_t>(1, (microcode.opcodeLines.size() + 3) / 4);
  const std::size_t wordDigits = static_cast<std::size_t>(microcode.wordBits + 3) / 4;
  std::size_t nameWidth = 1;
  for (const TMicroInstruction& instruction : microcode.instructions) {
    nameWidth = std::max(nameWidth, instruction.name.size());
  }
  const std::size_t stepWidth = std::to_string(microcode.Steps() - 1).size();
  std::vector<std::string> flagTexts(microcode.FlagValues());
  std::size_t flagWidth = 1;
  for (std::size_t f = 0; f < flagTexts.size(); ++f) {
    const std::size_t count = microcode.flagLines.size();
    for (std::size_t j = 0; j < count; ++j) {
      // The first flag is the highest bit of f: for flags C and Z, f = 1 gives "C=0 Z=1".
      flagTexts[f] += (j ? " " : "") +
                      microcode.names.address[static_cast<std::size_t>(microcode.flagLines[j])] +
                      "=" + std::to_string((f >> (count - 1 - j)) & 1);
    }
    flagWidth = std::max(flagWidth, flagTexts[f].size());
  }

  std::string text = "; " + std::to_string(microcode.signals.size()) + " sinais em " +
                     std::to_string(microcode.wordBits) + " bits: " +
                     std::to_string(microcode.slices) +
                     (microcode.slices == 1 ? " fatia" : " fatias") + " de " +
                     std::to_string(microcode.shape.dataBits) + " bits" +
                     (microcode.sliceByLine || microcode.sliceHighFirst ? " (SLICE " + SliceText(microcode) + ")" : "") +
                     (microcode.sequencer
                          ? "\n; SEQUENCER " + LineNames(microcode, microcode.opcodeLines)
                          : "\n; OPCODE " + LineNames(microcode, microcode.opcodeLines) + "; STEP " +
                                LineNames(microcode, microcode.stepLines)) +
                     (microcode.flagLines.empty() ? "" : "; FLAGS " + LineNames(microcode, microcode.flagLines)) +
                     "\n";
  // Writes one row for a step whose word does not depend on the flags, marked "*", and otherwise
  // one row for each flags value.
  const auto rows = [&](const std::string& op, const std::string& name, std::size_t opcode) {
    for (std::size_t step = 0; step < microcode.Steps(); ++step) {
      const bool matter = FlagsMatter(microcode, opcode, step);
      for (std::size_t f = 0; f < (matter ? microcode.FlagValues() : 1); ++f) {
        const std::size_t cell = microcode.Cell(opcode, step, f);
        const std::uint64_t word = microcode.words[cell];
        text += Padded(op, opDigits) + " " + Padded(name, nameWidth) + " ";
        if (!microcode.sequencer) text += Padded(std::to_string(step), stepWidth) + " ";
        text += Padded(matter ? flagTexts[f] : "*", flagWidth);
        if (microcode.Erased(cell)) {
          text += " apagada\n";
          continue;
        }
        text += " 0x" + Hex(word, wordDigits) + " " + AssertedText(microcode, word) + "\n";
      }
    }
  };
  std::vector<std::size_t> unused;
  for (std::size_t opcode = 0; opcode < microcode.Opcodes(); ++opcode) {
    const int index = microcode.byOpcode[opcode];
    if (index < 0) {
      unused.push_back(opcode);
      continue;
    }
    rows(Hex(opcode, opDigits), microcode.instructions[static_cast<std::size_t>(index)].name, opcode);
  }
  if (!unused.empty()) {
    text += (microcode.sequencer ? "; sem palavra: " : "; sem instrução: ") +
            Ranges(unused, opDigits) + "\n";
    // The unused opcodes share one set of rows, taken from the first of them and marked "*", after
    // the line that lists their ranges.
    rows("*", "-", unused.front());
  }
  if (!microcode.map.empty()) {
    // The mapping PROM: each opcode's micro-address, runs of one address in one line.
    const std::size_t mapDigits = (static_cast<std::size_t>(microcode.mapBits) + 3) / 4;
    text += "; MAP: opcode -> endereço\n";
    for (std::size_t op = 0; op < microcode.map.size();) {
      std::size_t end = op;
      while (end + 1 < microcode.map.size() && microcode.map[end + 1] == microcode.map[op]) ++end;
      std::string label;
      for (const TMicroLabel& named : microcode.labels) {
        if (named.address != microcode.map[op]) continue;
        label = " " + named.name;
        break;
      }
      // The address is padded to opDigits because in a sequencer opcodeLines are the micro-address
      // lines; the opcode has its own width from mapBits.
      text += Hex(op, mapDigits) + (end > op ? "-" + Hex(end, mapDigits) : "") + " " +
              Hex(microcode.map[op], opDigits) + label + "\n";
      op = end + 1;
    }
  }
  return text;
}

} // namespace prombin::logic
