// MICROCODE as builders write it: opcode templates with variables, named
// field values, unused opcodes as an instruction, erased words and lines,
// slice order, and the micro-sequencer with its labels, jumps and mapping
// PROM; images against microcode/make_builders.py, the listing against the
// image at every line, and the faults with their places.

#include "logic/logic.h"
#include "logic/microcode.h"
#include "tests/logic/microcode/builders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace prombin::logic;

// Turns each pair of hex digits into one byte, going on across line breaks, and ignores a lone
// last character. A file that can't be opened records a failure but still returns an empty vector,
// so the caller's comparison goes on with no bytes.
std::vector<std::uint8_t> Expected(const std::string& name) {
  std::ifstream file(std::string(PROMBIN_MICROCODE_DATA) + "/" + name + ".hex");
  EXPECT_TRUE(file) << name;
  std::vector<std::uint8_t> bytes;
  std::string line;
  while (std::getline(file, line)) {
    for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    }
  }
  return bytes;
}

// The output is 8 bits wide and the last value, 0xFF, is what an erased byte reads as.
// ImagesMatchTheScript builds its own shape with std::nullopt there, to get the case without a
// blank value.
TChipShape Shape(int lines) { return TChipShape{"T", lines, 8, 0xFF}; }

// EXPECT does not stop the test, so a description with faults is still returned, after its first
// fault is printed with its place. Callers must ASSERT read.microcode before they dereference it.
TReadResult ReadOk(const std::string& text, int lines) {
  TReadResult read = ReadDescription(text, Shape(lines), {});
  EXPECT_TRUE(read.ok && read.microcode) << read.fault.line << ":" << read.fault.column << ": "
                                         << read.fault.message;
  return read;
}

// Changes only the first occurrence, so `from` has to be specific enough to hit the intended
// clause. The EXPECT_NE catches a design text that was edited without its tests: otherwise a
// variant could no longer be made from it.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(MicrocodeBuilders, ImagesMatchTheScript) {
  // 11 address lines give the 2048 bytes of the image; the sequenced design below has 5, for 32
  // bytes a chip.
  const TReadResult regs = ReadOk(kRegsCpu, 11);
  ASSERT_TRUE(regs.microcode);
  // Whole-line ';' comments, in the block and out of it, and X under UNUSED LINES ERASED: no notes.
  EXPECT_TRUE(regs.notes.empty()) << regs.notes.front().message;
  const TMicroImages one = BuildMicrocodeImages(*regs.microcode, std::nullopt);
  ASSERT_TRUE(one.ok);
  ASSERT_EQ(one.images.size(), 1u);
  EXPECT_EQ(one.images[0], Expected("regs"));
  // The general image path, fed with the logic read from the same block, must agree byte for byte
  // with the microcode builder.
  EXPECT_EQ(BuildImage(regs.logic, std::nullopt).image, Expected("regs"));
  // Only a description with MAP has a mapping PROM, so here the list is empty rather than holding
  // an empty image.
  EXPECT_TRUE(BuildMicrocodeMaps(*regs.microcode, std::nullopt).empty());

  const TReadResult useq = ReadOk(kSequencedCpu, 5);
  ASSERT_TRUE(useq.microcode);
  const TMicroImages two = BuildMicrocodeImages(*useq.microcode, std::nullopt);
  ASSERT_TRUE(two.ok);
  // The signals take 11 bits (PCO, MAI, RI, ALU[2], JC[2], UA[4]), more than one 8-bit chip holds,
  // and there is no SLICE line, so the word is spread over two images.
  ASSERT_EQ(two.images.size(), 2u);
  EXPECT_EQ(two.images[0], Expected("useq.0"));
  EXPECT_EQ(two.images[1], Expected("useq.1"));
  const auto maps = BuildMicrocodeMaps(*useq.microcode, std::nullopt);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0], Expected("useq.map"));
  // On a 4-bit map PROM the address goes in the low half, which is all of it here.
  const TReadResult nibbles = ReadOk(Replaced(kSequencedCpu, "MAP 4", "MAP 4 WIDTH 4"), 5);
  ASSERT_TRUE(nibbles.microcode);
  std::vector<std::uint8_t> low = Expected("useq.map");
  for (std::uint8_t& byte : low) byte &= 0x0F;
  EXPECT_EQ(BuildMicrocodeMaps(*nibbles.microcode, std::nullopt),
            std::vector<std::vector<std::uint8_t>>{low});

  // Without a blank value the erased words are not written.
  const TReadResult open = ReadDescription(kSequencedCpu, TChipShape{"T", 5, 8, std::nullopt}, {});
  ASSERT_TRUE(open.microcode);
  const TMicroImages unknown = BuildMicrocodeImages(*open.microcode, std::nullopt);
  // The text writes 12 of the 16 words and leaves the rest erased. With no blank value their
  // content is unknown, so the build must refuse and say why through openWords.
  EXPECT_FALSE(unknown.ok);
  EXPECT_TRUE(unknown.openWords);
}

// Each listing line's word is the image's at the addresses it stands for.
TEST(MicrocodeBuilders, ListingMatchesTheImageAtEveryLine) {
  // `images` names the expected files in slice order, low byte first, except where a SLICE line
  // puts both bytes in one file.
  struct TCase {
    const char* text;
    int lines;
    std::vector<std::string> images;
  };
  const TCase cases[] = {{kRegsCpu, 11, {"regs"}}, {kSequencedCpu, 5, {"useq.0", "useq.1"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.images[0]);
    const TReadResult read = ReadOk(c.text, c.lines);
    ASSERT_TRUE(read.microcode);
    // A reference into `read`, which therefore has to outlive every use of `micro` in this pass.
    const TMicrocode& micro = *read.microcode;
    std::vector<std::vector<std::uint8_t>> images;
    for (const std::string& name : c.images) images.push_back(Expected(name));
    std::istringstream listing(WriteMicrocodeListing(micro));
    std::string line;
    std::size_t checked = 0;
    // Filled from the "; sem" line and used by the '*' lines after it, so the listing has to give
    // them in that order; otherwise at(0) throws.
    std::vector<std::size_t> unusedOpcodes;
    while (std::getline(listing, line)) {
      if (line.rfind("; sem ", 0) == 0) {
        // "; sem instrução: 01-0F, 11": the '*' lines stand for the first of these.
        std::istringstream list(line.substr(line.find(':') + 1));
        std::string range;
        list >> range;
        // Extraction stops at a space, so `range` may be "01-0F,". Cutting at '-' leaves "01",
        // hence opcode 1. A single "11," has no '-', and stoul stops at the comma by itself.
        unusedOpcodes = {std::stoul(range.substr(0, range.find('-')), nullptr, 16)};
        continue;
      }
      if (line.empty() || line[0] == ';') continue;
      // An arrow or a final digit marks a possible map line, but word lines can have these too.
      // Only lines with neither a 0x word nor "apagada" are skipped.
      if (line.find(" -> ") != std::string::npos || std::isdigit(line.back()) != 0) {
        if (line.find("0x") == std::string::npos && line.find("apagada") == std::string::npos) {
          continue; // the map's lines, checked against its image elsewhere
        }
      }
      std::istringstream fields(line);
      std::string op, name, step = "0", flags, word;
      fields >> op >> name;
      // A sequencer's listing has no step column, so `step` keeps its "0" and the first field is
      // the word's address, handled below as an opcode.
      if (!micro.sequencer) fields >> step;
      fields >> flags >> word;
      const std::size_t opcode = op == "*" ? unusedOpcodes.at(0) : std::stoul(op, nullptr, 16);
      // A '*' in the flags column stands for each flag value, so such a line is checked once for
      // each. Otherwise the column's last character is the flag's value, and only the matching
      // pass is kept.
      for (std::size_t f = 0; f < micro.FlagValues(); ++f) {
        if (flags != "*" && micro.flagLines.size() == 1 &&
            flags.back() - '0' != static_cast<int>(f)) {
          continue;
        }
        // The address: each role's lines at their bits of the cell; other lines 0.
        std::size_t address = 0;
        const auto put = [&](const std::vector<int>& roleLines, std::size_t value) {
          for (std::size_t j = 0; j < roleLines.size(); ++j) {
            if ((value >> (roleLines.size() - 1 - j)) & 1) address |= std::size_t{1} << roleLines[j];
          }
        };
        put(micro.opcodeLines, opcode);
        put(micro.stepLines, std::stoul(step));
        put(micro.flagLines, f);
        std::uint64_t got = 0;
        // Rebuilds the word from its bytes, slice 0 in bits 7..0. With separate chips the address
        // stays the same and the image changes; with a SLICE line the image stays the same and the
        // address changes: 0x25A for the low byte of the example above, 0x05A for the high.
        for (int s = 0; s < micro.slices; ++s) {
          std::size_t at = address;
          std::size_t image = static_cast<std::size_t>(s);
          if (micro.sliceByLine) {
            // SLICE /BYTE: slice 1 where BYTE is 0.
            if (s == 0) at |= std::size_t{1} << micro.sliceLines[0];
            image = 0;
          }
          got |= std::uint64_t{images[image][at]} << (8 * s);
        }
        if (word == "apagada") {
          // Each erased byte is 0xFF, so the whole word has to be ones: 0xFFFF for a 16-bit word.
          EXPECT_EQ(got, (std::uint64_t{1} << micro.wordBits) - 1) << line;
        } else {
          const std::uint64_t listed = std::stoull(word.substr(2), nullptr, 16);
          // Bits in freeBits are masked on both sides, so a difference there does not count as a
          // mismatch.
          EXPECT_EQ(got & ~micro.freeBits, listed & ~micro.freeBits) << line;
        }
        ++checked;
      }
    }
    // Guards against a parse that skips lines and so checks nothing. For kRegsCpu, 31 opcodes have
    // an instruction and the '*' group adds one more: 32 x 4 steps x 2 flag values = 256. For the
    // sequencer, the 12 written words under both values of Z account for 24 of the 26.
    EXPECT_EQ(checked, micro.sequencer ? 26u : 256u) << "lines checked";
  }
}

// Looks at single cells of the read microcode, before any image is built, so a failure here points
// to the reading and not to the slicing or the byte order.
TEST(MicrocodeBuilders, CellsOfTemplatesNamedValuesAndDefaults) {
  const TReadResult read = ReadOk(kRegsCpu, 11);
  ASSERT_TRUE(read.microcode);
  const TMicrocode& micro = *read.microcode;
  // Line and column count from 1 within the description's text. FETCH takes steps 0 and 1, so an
  // instruction's own first step is step 2.
  struct TCellCase {
    std::size_t opcode, step, flags;
    const char* signals;
    std::uint32_t line, column;
  };
  // Template variables take their value from the opcode's bits: 0x16 is 01 01 10, so RA=1 and
  // RB=2, and "SRC=RA DST=RB" becomes "SRC=1 DST=2". Active-low signals such as /MI show by their
  // bare name when asserted.
  const TCellCase cases[] = {
      {0x16, 2, 0, "SRC=1 DST=2", 15, 5},     // MOV's first step, on the line after its name
      {0x1F, 3, 1, "MI RO", 15, 20},
      {0x2C, 2, 0, "SRC=3 ALU=ADD FI", 16, 23},
      {0x33, 2, 1, "J", 17, 18},              // the range's last
      {0x38, 2, 0, "CE", 17, 30},             // the list's other member
      {0x3D, 2, 0, "DST=2 OUT", 18, 18},      // 'b'1111XX
      {0x05, 2, 0, "ALU=AND", 13, 11},        // UNUSED OPCODES AS NOP
      {0x34, 2, 1, "ALU=AND", 13, 11},
  };
  for (const TCellCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.opcode) + "/" + std::to_string(c.step));
    const std::size_t cell = micro.Cell(c.opcode, c.step, c.flags);
    EXPECT_FALSE(micro.Erased(cell));
    EXPECT_EQ(AssertedText(micro, micro.words[cell]), c.signals);
    EXPECT_EQ(micro.places[cell].line, c.line);
    EXPECT_EQ(micro.places[cell].column, c.column);
  }
  // ADD has one step of its own, step 2, so step 3 is left over. MOV has two, which is why its
  // step 3 further down is not erased.
  EXPECT_TRUE(micro.Erased(micro.Cell(0x2C, 3, 0)));   // UNUSED STEPS ERASED
  EXPECT_TRUE(micro.Erased(micro.Cell(0x05, 3, 1)));   // after NOP's own step
  EXPECT_FALSE(micro.Erased(micro.Cell(0x16, 3, 0)));
  // Filling an unused opcode with NOP's words does not make it NOP's: it still has no instruction,
  // shown as -1.
  EXPECT_EQ(micro.byOpcode[0x05], -1);
  // A pattern with X is one instruction for all the opcodes it matches, here 3C to 3F, and its
  // `opcode` is the lowest of them.
  EXPECT_EQ(micro.byOpcode[0x3C], micro.byOpcode[0x3F]);
  EXPECT_EQ(micro.instructions[static_cast<std::size_t>(micro.byOpcode[0x3C])].opcode, 0x3Cu);

  const TReadResult useq = ReadOk(kSequencedCpu, 5);
  ASSERT_TRUE(useq.microcode);
  // Words are numbered in text order: FETCH 0-1, LDA 2-4, ADD 5-6, BEQ 7-8, BEQ_TRUE 9, BNZ 10,
  // HALT 11. That gives 7 labels, BEQ_TRUE at 9 and 12 words written.
  ASSERT_EQ(useq.microcode->labels.size(), 7u);
  EXPECT_EQ(useq.microcode->labels[4].name, "BEQ_TRUE");
  EXPECT_EQ(useq.microcode->labels[4].address, 9u);
  EXPECT_EQ(useq.microcode->written, 12u);
  EXPECT_EQ(useq.microcode->instructions[1].name, "FETCH+1");
  // The next address is always shown, by its label where it has one.
  const TMicrocode& sequenced = *useq.microcode;
  // In a sequencer, Cell takes the word's address as its opcode and step 0. Word 7 jumps by label,
  // word 2 sets no address and so gets the next one, 3, and word 10 with Z=1 takes BNZ's THEN
  // branch.
  EXPECT_EQ(AssertedText(sequenced, sequenced.words[sequenced.Cell(7, 0, 0)]), "JC=ZJMP UA=BEQ_TRUE");
  EXPECT_EQ(AssertedText(sequenced, sequenced.words[sequenced.Cell(2, 0, 1)]), "MAI UA=3");
  EXPECT_EQ(AssertedText(sequenced, sequenced.words[sequenced.Cell(10, 0, 1)]), "JC=JMP UA=FETCH");
}

// Which chip holds the high byte: SLICE /BYTE, SLICE BYTE HIGH FIRST, and
// chips without SLICE lines in HIGH FIRST order.
TEST(MicrocodeBuilders, SliceOrder) {
  const std::vector<std::uint8_t> regs = Expected("regs");
  // Equal to SLICE /BYTE by another route: HIGH FIRST gives the high byte to BYTE = 0, so the
  // image must not change. Only the listing shows which form was written.
  const TReadResult high = ReadOk(Replaced(kRegsCpu, "SLICE /BYTE", "SLICE BYTE HIGH FIRST"), 11);
  ASSERT_TRUE(high.microcode);
  EXPECT_EQ(BuildMicrocodeImages(*high.microcode, std::nullopt).images.at(0), regs);
  EXPECT_NE(WriteMicrocodeListing(*high.microcode).find("(SLICE BYTE HIGH FIRST)"), std::string::npos);

  // Two chips, BYTE read by neither (erased where it is 1, as X).
  const TReadResult chips = ReadOk(Replaced(kRegsCpu, "SLICE /BYTE", "SLICE HIGH FIRST"), 11);
  ASSERT_TRUE(chips.microcode);
  const TMicroImages images = BuildMicrocodeImages(*chips.microcode, std::nullopt);
  ASSERT_EQ(images.images.size(), 2u);
  // Chip 0 holds the high byte (regs' BYTE = 0 half), chip 1 the low (its BYTE = 1 half).
  const std::size_t byteLine = std::size_t{1} << 9;
  // With a = 0x05A, chip 0 must hold regs[0x05A] and chip 1 regs[0x25A]. ASSERT ends the test at
  // the first difference instead of printing one for every address.
  for (std::size_t a = 0; a < regs.size(); ++a) {
    const bool byte = (a & byteLine) != 0;
    ASSERT_EQ(images.images[0][a], byte ? 0xFF : regs[a]) << a;
    ASSERT_EQ(images.images[1][a], byte ? 0xFF : regs[a | byteLine]) << a;
  }
}

// Every way of writing an instruction's opcodes names the same ones.
TEST(MicrocodeBuilders, OpcodeFormsNameTheirOpcodes) {
  struct TCase {
    const char* opcodes;
    std::vector<std::size_t> named;
  };
  // A plain number is hexadecimal, and separate bits or variables fill the three opcode lines from
  // the top. In 'b'X0X only the middle bit is fixed, giving 0, 1, 4 and 5. The lists must be in
  // ascending order, as the scan below collects them.
  const TCase cases[] = {
      {"5", {5}},
      {"'h'5", {5}},
      {"'b'101", {5}},
      {"1 0 1", {5}},
      {"1, 3..4, 'b'11X", {1, 3, 4, 6, 7}},
      {"'b'X0X", {0, 1, 4, 5}},
      {"1 R[2]", {4, 5, 6, 7}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.opcodes);
    // The description has a single instruction, so its index is 0, and byOpcode holds 0 just at
    // the opcodes it claims.
    const TReadResult read = ReadOk("ADDRESS S0 I0 I1 I2\nMICROCODE {\n  SIGNALS A\n  OPCODE [I2..I0]\n"
                                    "  STEP S0\n  X " + std::string(c.opcodes) + ": A\n}\n", 4);
    ASSERT_TRUE(read.microcode);
    std::vector<std::size_t> named;
    for (std::size_t op = 0; op < read.microcode->Opcodes(); ++op) {
      if (read.microcode->byOpcode[op] == 0) named.push_back(op);
    }
    EXPECT_EQ(named, c.named);
  }
}

// Owns its text, since most cases are put together at run time by Small and Sequencer.
struct TFaultCase {
  std::string text;
  const char* fault; // the first, "LINE:COLUMN: message"
};

// A small description (its block from line 2), the sequencer's roles when asked.
std::string Small(const std::string& body) {
  return "ADDRESS S0 S1 I0 I1 I2 C\nMICROCODE {\n  SIGNALS A /B F[2] = {P, Q, R=3}\n"
         "  OPCODE [I2..I0]\n  STEP [S1, S0]\n  FLAGS C\n" + body + "\n}\n";
}
std::string Sequencer(const std::string& body) {
  return "ADDRESS U0 U1 U2 C\nMICROCODE {\n  SIGNALS A J[2] = {GO, ZJ} N[3]\n"
         "  SEQUENCER [U2..U0]\n  FLAGS C\n  NEXT N\n  JUMP J\n" + body + "\n}\n";
}

TEST(MicrocodeBuilders, FaultsNameTheirPlace) {
  const TFaultCase cases[] = {
      {Small("  X 'b'1X: A"), "7:8: o opcode de X tem 2 bits; OPCODE tem 3 linhas"},
      {Small("  X 'b'1 R[3]: A"), "7:8: o opcode de X tem mais de 3 bits; OPCODE tem 3 linhas"},
      {Small("  X 'b'102: A"), "7:8: um opcode em bits tem 0, 1, X e variáveis NOME[n], não '102'"},
      {Small("  X 1 R[2]: F=R\n  Y 5..7: A"), "8:5: o opcode 5 já é de X (linha 7)"},
      {Small("  X 6..2: A"), "7:8: o intervalo de opcodes 6..2 vai para trás"},
      {Small("  X 2..8: A"), "7:8: o opcode 8 não cabe nas 3 linhas de OPCODE"},
      {Small("  X 0 R[2], 1XX: F=R"), "7:5: X tem variáveis no opcode: um só padrão, sem lista"},
      {Small("  X R[2] R[1]: F=R"), "7:10: variável repetida no opcode de X: R"},
      {Small("  X R[3]: F=R"), "7:13: a variável R, de 3 bits, não cabe em F, de 2 bits"},
      {Small("  X 1: F=S"), "7:10: valor inválido para F: S (dígitos hexadecimais)"},
      {Small("  X 1: A\n  UNUSED OPCODES AS Y"),
       "8:21: UNUSED OPCODES AS Y: Y não é uma instrução"},
      {Small("  L: A"), "7:3: um rótulo (L:) marca uma palavra de um SEQUENCER; uma instrução é "
                        "NOME OPCODE: passos"},
      {Small("  UNUSED LINES A"),
       "7:16: UNUSED LINES dá só ERASED: o chip fica apagado onde uma linha fora do microcódigo vale 1"},
      {"ADDRESS S0 I0\nMICROCODE {\n  SIGNALS A F[2] = {P, P}\n  OPCODE I0\n  STEP S0\n}\n",
       "3:24: valor com nome repetido em F: P"},
      {"ADDRESS S0 I0\nMICROCODE {\n  SIGNALS F[2] = {P, Q=3, R}\n  OPCODE I0\n  STEP S0\n}\n",
       "3:27: o valor R não cabe em F, de 2 bits"},
      {"ADDRESS S0 I0\nMICROCODE {\n  SIGNALS F[2] = {P, Q=4}\n  OPCODE I0\n  STEP S0\n}\n",
       "3:24: o valor 4 não cabe em F, de 2 bits"},
      {"ADDRESS S0 I0\nMICROCODE {\n  SIGNALS A = {P}\n  OPCODE I0\n  STEP S0\n}\n",
       "3:13: esperado o fim da linha, não '='"},
      {Sequencer("  MAP 4 WIDTH 2"),
       "8:15: a PROM de mapa tem palavras de 4 ou 8 bits: MAP 4 WIDTH 4, não '2'"},
      {Sequencer("  L: A, ZJ M"), "8:12: ZJ salta para um rótulo: ZJ NOME"},
      {Sequencer("  L: A\n  L: A"), "9:3: rótulo declarado duas vezes: L (linha 8)"},
      {Sequencer("  X 1: A"),
       "8:5: o opcode de X vai para a PROM de mapa: falta MAP com os bits do opcode"},
      {Sequencer("  MAP 2\n  X 1: A\n  Y 0..1: A"), "10:5: o opcode 1 já é de X (linha 9)"},
      {Sequencer("  MAP 2\n  X 1: A\n  UNUSED OPCODES A"),
       "10:3: num SEQUENCER, UNUSED OPCODES dá a palavra dos outros opcodes no mapa: UNUSED "
       "OPCODES AS NOME"},
      {Sequencer("  MAP 2\n  X 1: A\n  UNUSED OPCODES AS Q"),
       "10:21: UNUSED OPCODES AS Q: Q não é um rótulo nem um endereço do microprograma"},
      {Small("  X 1: A\n  UNUSED STEPS AS X"),
       "8:19: AS vale em UNUSED OPCODES: os passos sem uso vêm depois dos da própria instrução"},
      {Sequencer("  L: A\n  UNUSED OPCODES AS L"),
       "9:3: num SEQUENCER, UNUSED OPCODES dá os outros opcodes da PROM de mapa: falta MAP"},
      {Sequencer("  X R[1]: A"), "8:5: num SEQUENCER as palavras de X são as mesmas em cada "
                                  "opcode: o opcode não tem variáveis"},
      {Sequencer("  A, A, A, A, A, A, A, A, A"),
       "4:3: o microprograma tem 9 palavras; SEQUENCER endereça 8"},
      {Sequencer("  OPCODE U0"), "8:3: um SEQUENCER numera as palavras na ordem do texto: tire OPCODE"},
      {"ADDRESS U0 C\nMICROCODE {\n  SIGNALS A N[2]\n  SEQUENCER U0\n  NEXT A\n}\n",
       "5:8: NEXT nomeia um campo NOME[n] de SIGNALS, não A"},
      {"ADDRESS U0 C\nMICROCODE {\n  SIGNALS A N[2]\n  SEQUENCER U0\n  NEXT N\n  JUMP N\n}\n",
       "6:8: JUMP lê os nomes dos valores de N: dê-os em SIGNALS, N[n] = {...}"},
      {"ADDRESS U0 C\nMICROCODE {\n  SIGNALS J[2] = {GO, ZJ}\n  SEQUENCER U0\n  JUMP J\n"
       "  L: ZJ L\n}\n",
       "5:8: um salto vai para o endereço de NEXT: falta NEXT"},
      {"ADDRESS S0 I0\nMICROCODE {\n  SIGNALS N[2]\n  OPCODE I0\n  STEP S0\n  NEXT N\n}\n",
       "6:8: NEXT vale num microcódigo de SEQUENCER"},
  };
  for (const TFaultCase& c : cases) {
    // No chip shape is given, so these faults must come from the text alone, without a chip's size
    // to check against.
    const TReadResult read = ReadDescription(c.text, std::nullopt, {});
    ASSERT_FALSE(read.ok) << c.text;
    const TFault& first = read.faults.front();
    // Only the first fault is compared, so later ones that follow from it don't matter, but its
    // place and its whole message must match exactly.
    EXPECT_EQ(std::to_string(first.line) + ":" + std::to_string(first.column) + ": " + first.message,
              c.fault)
        << c.text;
  }
}

} // namespace
