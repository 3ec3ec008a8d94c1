// The logic library: the description language (operators, precedence,
// comments, continuation, active-low outputs, fields), its faults with line
// and column, images of 4-bit parts, PLA read and written (espresso's own
// output read back), the filter, and the round trip image -> equations ->
// image over a table of images.

#include "logic/logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace prombin::logic;

TChipShape Shape(int lines, int bits, std::optional<std::uint8_t> blank, std::string part = "TEST") {
  TChipShape shape;
  shape.part = std::move(part);
  shape.addressLines = lines;
  shape.dataBits = bits;
  shape.blank = blank;
  return shape;
}

std::optional<TChipShape> Catalogue(std::string_view part) {
  if (part == "P4") return Shape(3, 4, 0xFF, "P4");
  if (part == "P8") return Shape(3, 8, 0x00, "P8");
  return std::nullopt;
}

TLogic Read(const std::string& text, const std::optional<TChipShape>& device = {}) {
  const TReadResult read = ReadLogic(text, device, &Catalogue);
  EXPECT_TRUE(read.ok) << read.fault.line << ":" << read.fault.column << ": " << read.fault.message
                       << "\n" << text.substr(0, 200);
  return read.logic;
}

std::vector<std::uint8_t> Image(const std::string& text, std::optional<std::uint8_t> fill = {},
                                const std::optional<TChipShape>& device = {}) {
  const TImageResult image = BuildImage(Read(text, device), fill);
  EXPECT_TRUE(image.ok) << text.substr(0, 200);
  return image.image;
}

// Bit b of the image over addresses 0..n-1 as a number, address 0 the lowest bit.
std::uint64_t Column(const std::vector<std::uint8_t>& image, int bit = 0) {
  std::uint64_t column = 0;
  for (std::size_t a = 0; a < image.size() && a < 64; ++a) {
    column |= std::uint64_t{(image[a] >> bit) & 1u} << a;
  }
  return column;
}

// D0 of an equation over three address lines: one bit per address, A0 the
// lowest address bit (A0 is 0xAA, A1 0xCC, A2 0xF0).
std::uint64_t Truth(const std::string& equation) {
  return Column(Image("ADDRESS A0 A1 A2\nDATA D0\n" + equation + "\n", 0x00));
}

struct TTruthCase {
  const char* equation;
  std::uint64_t truth;
};

TEST(LogicLanguage, OperatorsInEitherSpellingWithCuplPrecedence) {
  const TTruthCase cases[] = {
      {"D0 = A0", 0xAA},
      {"D0 = /A0", 0x55},
      {"D0 = !A0", 0x55},
      {"D0 = !!A0", 0xAA},
      {"D0 = A0 * A1", 0x88},
      {"D0 = A0 & A1", 0x88},
      {"D0 = A0 + A1", 0xEE},
      {"D0 = A0 # A1", 0xEE},
      {"D0 = A0 | A1", 0xEE},
      {"D0 = A0 $ A1", 0x66},
      {"D0 = A0 ^ A1", 0x66},
      {"D0 = A0 :+: A1", 0x66},
      {"D0 = 0", 0x00},
      {"D0 = 1", 0xFF},
      {"D0 = A0 * 1 + 0", 0xAA},
      // NOT binds tightest: (/A0) * A1, not /(A0 * A1).
      {"D0 = /A0 * A1", 0x44},
      {"D0 = /(A0 * A1)", 0x77},
      // AND before OR.
      {"D0 = /A0 + A1 * A2", 0xD5},
      {"D0 = (/A0 + A1) * A2", 0xD0},
      // XOR last: A0 $ (A1 + A2), A0 $ (A1 * A2).
      {"D0 = A0 $ A1 + A2", 0x56},
      {"D0 = (A0 $ A1) + A2", 0xF6},
      {"D0 = A0 ^ A1 & A2", 0x6A},
      {"D0 = A0 $ A1 $ A2", 0x96},
      {"D0 = A0 & !A1 # A2 $ A1", 0x3E},
      // Active-low: the expression says when the output is 0.
      {"/D0 = A0", 0x55},
      {"!D0 = A0 * A1 + A2", 0x07},
  };
  for (const TTruthCase& c : cases) {
    SCOPED_TRACE(c.equation);
    EXPECT_EQ(Truth(c.equation), c.truth);
  }
}

TEST(LogicLanguage, CommentsAndContinuedLines) {
  const TTruthCase cases[] = {
      {"D0 = A0 +\n     A1", 0xEE},                      // line ends with an operator
      {"D0 = A0\n   + A1", 0xEE},                        // next line starts with one
      {"D0 = A0\n   # A1\n   * A2", 0xAA | 0xC0},        // two continuations
      {"D0 =\n A0", 0xAA},                               // after '='
      {"D0 = (A0 + A1\n)", 0xEE},                        // open parenthesis
      {"D0 = A0 +   ; comment\n\n; another\n A1", 0xEE}, // blank and comment lines between
      {"D0 = A0 ; + A1 is a comment\n", 0xAA},
      {"D0 = A0 /* inline */ * A1", 0x88},
      {"D0 = A0 /* across\n lines */ + A1", 0xEE},
      {"D0 = A0 & A1;", 0x88},                           // CUPL's ';' ends the statement
      {"D0 = A0 +\r\n A1\r\n", 0xEE},                    // CR LF
      {"/* leading */ D0 = A2", 0xF0},
  };
  for (const TTruthCase& c : cases) {
    SCOPED_TRACE(c.equation);
    EXPECT_EQ(Truth(c.equation), c.truth);
  }
  // A line that ends without an operator ends its statement: D1 is its own.
  const std::vector<std::uint8_t> image = Image("ADDRESS A0 A1 A2\nD0 = A0\n/D1 = A1\n", 0x00);
  EXPECT_EQ(Column(image, 0), 0xAAu);
  EXPECT_EQ(Column(image, 1), 0x33u);
}

TEST(LogicLanguage, FieldsValuesRangesAndDontCareDigits) {
  const std::string lines = "ADDRESS A0 A1 A2 A3\nFIELD port = [A3..A0]\nFIELD rev = [A0..A3]\n"
                            "FIELD two = [A3, A1]\nFIELD low = [A1..0]\n";
  const TTruthCase cases[] = {
      {"D0 = port:5", 1u << 5},
      {"D0 = port:05", 1u << 5},
      {"D0 = port:[3..6]", 0x78},
      {"D0 = port:[0..F]", 0xFFFF},
      {"D0 = port:[7..7]", 1u << 7},
      {"D0 = port:X", 0xFFFF},
      // A value lines up with the numbers in the names, in any order written.
      {"D0 = rev:1", 1u << 1},
      {"D0 = rev:[8..9]", (1u << 8) | (1u << 9)},
      {"D0 = two:2", 0x00CC}, // A1 = 1, A3 = 0
      {"D0 = low:3", 0x8888},      // A1 = A0 = 1
      {"D0 = /port:0 * A0", 0xAAAA},
  };
  for (const TTruthCase& c : cases) {
    SCOPED_TRACE(c.equation);
    EXPECT_EQ(Column(Image(lines + c.equation + "\n", 0x00)), c.truth);
  }
  // Don't-care digits on an 8-bit field: F0..FF.
  const std::vector<std::uint8_t> image = Image(
      "ADDRESS A0 A1 A2 A3 A4 A5 A6 A7\nFIELD io = [A7..A0]\nD0 = io:FX\nD1 = io:[10..1F]\n", 0);
  for (std::size_t a = 0; a < 256; ++a) {
    ASSERT_EQ(image[a] & 1, a >= 0xF0 ? 1 : 0) << a;
    ASSERT_EQ((image[a] >> 1) & 1, a >= 0x10 && a <= 0x1F ? 1 : 0) << a;
  }
}

// Lines past the sixth live in whole words: checked against a plain formula
// address by address, up to 20 lines.
TEST(LogicLanguage, HighAddressLinesAgainstAPlainFormula) {
  const std::vector<std::uint8_t> image = Image(
      "D0 = A19 * /A6 + A0 * A13\n/D1 = A7 $ A18 + /A5 * A12 * A16\nD2 = A19 * A18 * A17 * A16\n",
      0x00, Shape(20, 8, 0x00));
  ASSERT_EQ(image.size(), std::size_t{1} << 20);
  const auto bit = [](std::size_t a, int i) { return static_cast<unsigned>((a >> i) & 1); };
  for (std::size_t a = 0; a < image.size(); a += 37) {
    const unsigned d0 = (bit(a, 19) & (1 - bit(a, 6))) | (bit(a, 0) & bit(a, 13));
    const unsigned d1 = 1 - (bit(a, 7) ^ (bit(a, 18) | ((1 - bit(a, 5)) & bit(a, 12) & bit(a, 16))));
    const unsigned d2 = bit(a, 19) & bit(a, 18) & bit(a, 17) & bit(a, 16);
    ASSERT_EQ(image[a], d0 | d1 << 1 | d2 << 2) << a;
  }
}

// A field's values and ranges are cubes over the lines it names: checked over
// a field of high and low lines in no order, address by address (names
// without numbers, so the first written weighs most).
TEST(LogicLanguage, FieldRangesOverScrambledLines) {
  const int order[16] = {9, 3, 15, 0, 12, 6, 1, 14, 7, 10, 2, 13, 5, 8, 11, 4}; // weightiest first
  const auto name = [](int line) { return std::string("L") + static_cast<char>('a' + line); };
  std::string text = "ADDRESS";
  for (int i = 0; i < 16; ++i) text += " " + name(i);
  text += "\nFIELD f = [";
  for (int i = 0; i < 16; ++i) text += (i ? ", " : "") + name(order[i]);
  text += "]\nD0 = f:[0000..7FFF]\nD1 = f:[1234..BEEF]\nD2 = f:[FFFF..FFFF]\n"
          "D3 = f:[0001..FFFE]\nD4 = f:8XX1\nD5 = /f:[0..7FFE]\nD6 = La * f:[0400..0FFF]\n"
          "D7 = Lf $ f:[0040..0041]\n";
  const std::vector<std::uint8_t> image = Image(text, 0x00);
  ASSERT_EQ(image.size(), 65536u);
  for (unsigned a = 0; a < 65536; ++a) {
    unsigned f = 0;
    for (int i = 0; i < 16; ++i) f |= ((a >> order[i]) & 1) << (15 - i);
    const unsigned want = (f <= 0x7FFF) | (f >= 0x1234 && f <= 0xBEEF) << 1 | (f == 0xFFFF) << 2 |
                          (f >= 1 && f <= 0xFFFE) << 3 | ((f & 0xF00F) == 0x8001) << 4 |
                          (f > 0x7FFE) << 5 | ((a & 1) && f >= 0x400 && f <= 0xFFF) << 6 |
                          (((a >> 5) & 1) ^ (f >= 0x40 && f <= 0x41)) << 7;
    ASSERT_EQ(image[a], want) << a;
  }
}

TEST(LogicImage, BitsWithoutEquationTakeTheBlankBit) {
  // The part's blank, --fill over it, and no blank at all.
  EXPECT_EQ(Image("CHIP P8\nD1 = A0\n"), (std::vector<std::uint8_t>{0, 2, 0, 2, 0, 2, 0, 2}));
  EXPECT_EQ(Image("CHIP P8\nD1 = A0\n", 0xF0),
            (std::vector<std::uint8_t>{0xF0, 0xF2, 0xF0, 0xF2, 0xF0, 0xF2, 0xF0, 0xF2}));
  const TImageResult open = BuildImage(Read("ADDRESS A0\nD1 = A0\nD6 = 1\n"), {});
  EXPECT_FALSE(open.ok);
  EXPECT_EQ(open.openBits, (std::vector<int>{0, 2, 3, 4, 5, 7}));
  // Every bit given: no blank needed.
  std::string all = "ADDRESS A0\n";
  for (int b = 0; b < 8; ++b) all += "D" + std::to_string(b) + " = " + (b % 2 ? "A0\n" : "/A0\n");
  EXPECT_EQ(Image(all), (std::vector<std::uint8_t>{0x55, 0xAA}));
}

TEST(LogicImage, FourBitPartsHoldAWordInTheLowHalf) {
  // P4: blank 1 in its four bits; the high half stays 0.
  EXPECT_EQ(Image("CHIP P4\nD0 = A0 * A1\n/D2 = A2\n"),
            (std::vector<std::uint8_t>{0x0E, 0x0E, 0x0E, 0x0F, 0x0A, 0x0A, 0x0A, 0x0B}));
  EXPECT_EQ(Image("CHIP P4\nD0 = 0\n", 0xF0), std::vector<std::uint8_t>(8, 0x00));
  // A 4-bit part has no D4, and --device wins over CHIP.
  const TReadResult read = ReadDescription("CHIP P8\nD4 = 1\n", Shape(3, 4, 0), &Catalogue);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.fault.message, "nome desconhecido: D4");
}

struct TFaultCase {
  const char* text;
  std::size_t line;
  std::size_t column;
  const char* message; // the start of the message
};

TEST(LogicLanguage, FaultsNameLineColumnAndName) {
  std::string deep = "ADDRESS A0\nD0 = ";
  for (int i = 0; i < 100000; ++i) deep += "(\n";
  const std::string longLine = "ADDRESS A0\nD0 = A0" + std::string(5000, ' ') + "\n";
  std::string manyLines = "ADDRESS";
  for (int i = 0; i < 21; ++i) manyLines += " A" + std::to_string(i);
  const TFaultCase cases[] = {
      {"ADDRESS A0 A1\nD0 = A1 * A2", 2, 11, "nome desconhecido: A2"},
      {"ADDRESS A0 A1 A0", 1, 15, "nome declarado duas vezes: A0"},
      {"ADDRESS A0\nDATA X A0", 2, 8, "nome declarado duas vezes: A0"},
      {"ADDRESS A0\nDATA X\nY = 1", 3, 1, "nome desconhecido: Y"},
      {"ADDRESS A0\nA0 = 1", 2, 1, "A0 é uma linha de endereço"},
      {"ADDRESS A0\nDATA X\nX = 1\n/X = A0", 4, 2, "segunda equação para X"},
      {"ADDRESS A0\nDATA X Y\nX = Y", 3, 5, "Y é um bit de dados"},
      {"ADDRESS A0 A1 A2 A3\nCHIP P8", 1, 18, "mais nomes que as 3 linhas de endereço do P8: A3"},
      {"CHIP P4\nDATA a b c d e", 2, 14, "mais nomes que as 4 saídas do P4: e"},
      {manyLines.c_str(), 1, 79, "mais de 20 linhas de endereço"},
      {"CHIP NOPE", 1, 6, "peça desconhecida: NOPE"},
      {"D0 = 1", 0, 0, "sem CHIP, --device ou ADDRESS"},
      {"ADDRESS A0\nD0 = A0 +", 2, 10, "esperado um nome, 0, 1 ou '(', não o fim do texto"},
      {"ADDRESS A0\nD0 = (A0\nD1 = 1", 3, 1, "esperado ')'"},
      {"ADDRESS A0\nD0 = A0 @ 1", 2, 9, "caractere inesperado: '@'"},
      {"ADDRESS A0\nD0 = 2", 2, 6, "constante inválida: 2"},
      {"ADDRESS A0\nD0 A0", 2, 4, "esperado '=' depois de D0"},
      {"ADDRESS A0\nD0 = A0 A0", 2, 9, "esperado o fim da linha"},
      {"ADDRESS A0\n  /* open", 2, 3, "comentário /* sem */ que o feche"},
      {deep.c_str(), 66, 1, "parênteses aninhados demais"},
      {longLine.c_str(), 2, 4097, "linha longa demais"},
      {"ADDRESS A0 A1\nFIELD p = [A1..A0]\nD0 = p:4", 3, 6, "o valor 4 não cabe no campo p"},
      {"ADDRESS A0 A1\nFIELD p = [A1..A0]\nD0 = p:[3..1]", 3, 6, "intervalo ao contrário"},
      // An end with X digits runs to its lowest value (low) or highest (high).
      {"ADDRESS A0 A1\nFIELD p = [A1..A0]\nD0 = p:'b'[1X..01]", 3, 6,
       "intervalo ao contrário: 'b'1X é maior que 'b'01"},
      {"ADDRESS A0 A1\nFIELD p = [A1..A0]\nD0 = p:G", 3, 6, "valor inválido para o campo p: G"},
      {"ADDRESS A0 A1\nFIELD p = [A1..A0]\nD0 = p", 3, 6, "o campo p precisa de um valor"},
      {"ADDRESS A0 A1\nFIELD p = [A1, B]", 2, 16, "nome desconhecido: B"},
      {"ADDRESS A0 A1\nFIELD p = [A1, A1]", 2, 16, "linha repetida no campo p: A1"},
      {"ADDRESS A0 A1\nD0 = A0:1", 2, 6, "A0 não é um campo"},
      {"ADDRESS A0\nADDRESS A1", 2, 1, "ADDRESS aparece mais de uma vez"},
      {"ADDRESS\nD0 = 1", 1, 8, "faltam os nomes depois de ADDRESS"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(std::string(c.text).substr(0, 100));
    const TReadResult read = ReadDescription(c.text, {}, &Catalogue);
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.fault.line, c.line);
    EXPECT_EQ(read.fault.column, c.column);
    EXPECT_EQ(read.fault.message.substr(0, std::string(c.message).size()), c.message)
        << read.fault.message;
    // One fault, and nothing that only follows from it.
    EXPECT_EQ(read.faults.size(), 1u) << read.faults.back().message;
    EXPECT_EQ(read.faultCount, read.faults.size());
  }
  EXPECT_TRUE(ReadDescription("CHIP NOPE", {}, &Catalogue).unknownPart);
}

struct TFaultsCase {
  const char* text;
  std::vector<TFaultCase> faults; // text empty: each fault's line, column and the start of its message
};

// A faulty statement is dropped and reading goes on; what only follows from
// a faulty declaration is not reported again.
TEST(LogicLanguage, EveryFaultOfATextInTextOrder) {
  const std::string longLine = "ADDRESS A0\nD0 = A0 @" + std::string(5000, ' ') + "@\nD1 = Q\n";
  const TFaultsCase cases[] = {
      {"ADDRESS A0 A1\nDATA X Y Z\nX = A0 @ A1\nY = A0 A1\nZ = XYZ\n",
       {{"", 3, 8, "caractere inesperado: '@'"},
        {"", 4, 8, "esperado o fim da linha, não 'A1'"},
        {"", 5, 5, "nome desconhecido: XYZ"}}},
      {"ADDRESS A0 A1\nDATA X Y\nX = A2\nX = A0\nA1 = 1\nY = X\n",
       {{"", 3, 5, "nome desconhecido: A2"},
        {"", 4, 1, "segunda equação para X"},
        {"", 5, 1, "A1 é uma linha de endereço"},
        {"", 6, 5, "X é um bit de dados"}}},
      // Names and fields are resolved after the statements are read: still in text order.
      {"ADDRESS A0\nD0 = Q\nD1 = 2\nD3 A0\nD2 = (A0",
       {{"", 2, 6, "nome desconhecido: Q"},
        {"", 3, 6, "constante inválida: 2"},
        {"", 4, 4, "esperado '=' depois de D3, não 'A0'"},
        {"", 5, 9, "esperado ')', não o fim do texto"}}},
      // The bits of a faulty DATA line, a faulty field's uses, names past the
      // part's lines: not faults again.
      {"ADDRESS A0 A1\nDATA X Y @\nX = A0\nY = A0 A1\n",
       {{"", 2, 10, "caractere inesperado: '@'"}, {"", 4, 8, "esperado o fim da linha"}}},
      {"ADDRESS A0 A1\nFIELD p = [A1, B]\nD0 = p:1\nD1 = A0 * p:[0..2]\nD0 = 1\n",
       {{"", 2, 16, "nome desconhecido: B"}, {"", 5, 1, "segunda equação para D0"}}},
      {"CHIP P4\nDATA a b c d e\ne = 1\na = 1\na = 0\n",
       {{"", 2, 14, "mais nomes que as 4 saídas do P4: e"}, {"", 5, 1, "segunda equação para a"}}},
      {"ADDRESS A0 A1 A0\nDATA X A1\nX = A0\n",
       {{"", 1, 15, "nome declarado duas vezes: A0"}, {"", 2, 8, "nome declarado duas vezes: A1"}}},
      // Whole-text faults last; one fault a line, however much is wrong in it.
      {"D0 = Q\nD1 = 2\n",
       {{"", 2, 6, "constante inválida: 2"}, {"", 0, 0, "sem CHIP, --device ou ADDRESS"}}},
      {longLine.c_str(),
       {{"", 2, 9, "caractere inesperado: '@'"}, {"", 3, 6, "nome desconhecido: Q"}}},
      {"ADDRESS A0\nD0 = A0 + /* open\n",
       {{"", 2, 11, "comentário /* sem */ que o feche"}}},
  };
  for (const TFaultsCase& c : cases) {
    SCOPED_TRACE(std::string(c.text).substr(0, 100));
    const TReadResult read = ReadDescription(c.text, {}, &Catalogue);
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.faultCount, c.faults.size());
    ASSERT_EQ(read.faults.size(), c.faults.size()) << read.faults.back().message;
    for (std::size_t i = 0; i < c.faults.size(); ++i) {
      const TFault& got = read.faults[i];
      const TFaultCase& want = c.faults[i];
      EXPECT_EQ(std::pair(got.line, got.column), std::pair(want.line, want.column)) << i;
      EXPECT_EQ(got.message.substr(0, std::string(want.message).size()), want.message) << i;
    }
    EXPECT_EQ(read.fault.message, read.faults.front().message);
  }
}

// Past kMaxFaults the faults are counted only; the first ones kept.
TEST(LogicLanguage, FaultsAreBounded) {
  std::string text = "ADDRESS A0\n";
  for (int i = 0; i < 250; ++i) text += "D0 = A0 @\n";
  text += "D1 = Q\n";
  const TReadResult read = ReadDescription(text, {}, {});
  ASSERT_FALSE(read.ok);
  EXPECT_EQ(read.faultCount, 251u);
  ASSERT_EQ(read.faults.size(), kMaxFaults);
  EXPECT_EQ(read.faults.front().line, 2u);
  EXPECT_EQ(read.faults.back().line, 1 + kMaxFaults);
}

// What the window shows without reading the text again: the CHIP line's part
// and where it is, and which outputs are written active-low.
TEST(LogicLanguage, ChipLineAndActiveLowOutputs) {
  const TReadResult read = ReadDescription(
      "; a decoder\n  CHIP  P8 ; the part\nDATA nCS0 RD nCS1\n/nCS0 = A0\nRD = A1\n!nCS1 = 1\n",
      {}, &Catalogue);
  ASSERT_TRUE(read.ok) << read.fault.message;
  ASSERT_TRUE(read.chipLine);
  EXPECT_EQ(read.chipLine->part, "P8");
  EXPECT_EQ(read.chipLine->line, 2u);
  EXPECT_EQ(read.chipLine->column, 9u);
  EXPECT_EQ(read.activeLow, (std::vector<bool>{true, false, true, false, false, false, false,
                                               false}));
  // Faulty text: still said, for the equations that were read.
  const TReadResult faulty = ReadDescription("ADDRESS A0\nDATA X Y\nX = 2\n/Y = A0\n", {}, {});
  ASSERT_FALSE(faulty.ok);
  EXPECT_FALSE(faulty.chipLine);
  EXPECT_EQ(faulty.activeLow, (std::vector<bool>{false, true, false, false, false, false, false,
                                                 false}));
}

TEST(LogicLanguage, LongChainsNeedNoDeepStack) {
  // A million NOTs and a long XOR chain: loops, not recursion.
  std::string nots = "ADDRESS A0\nD0 = /\n";
  for (int i = 0; i < 1000; ++i) nots += std::string(1000, '/') + "\n";
  EXPECT_EQ(Image(nots + "A0\n", 0), (std::vector<std::uint8_t>{1, 0}));
  std::string chain = "ADDRESS A0\nD0 = A0";
  for (int i = 0; i < 100000; ++i) chain += i % 100 == 0 ? "\n $ A0" : " $ A0";
  EXPECT_EQ(Image(chain + "\n", 0), (std::vector<std::uint8_t>{0, 1}));
}

// Past the bounds on terms and symbols: a fault, before the memory it would take.
TEST(LogicLanguage, BoundsOnTermsAndSymbols) {
  // Lines of 1,000 operators and names each; an operator at the end continues the statement.
  const auto lines = [](const std::string& pair, std::size_t pairs) {
    std::string line;
    for (int i = 0; i < 1000; ++i) line += pair;
    std::string text = "ADDRESS A\nD0 = A";
    for (std::size_t i = 0; i < pairs / 1000 + 1; ++i) text += line + "\n";
    return text;
  };
  const std::string terms = lines("+A", kMaxTerms);
  const TReadResult manyTerms = ReadDescription(terms, {}, {});
  ASSERT_FALSE(manyTerms.ok);
  EXPECT_EQ(manyTerms.fault.message, "termos demais numa equação (mais de 524288)");
  const std::string symbols = lines("*A", kMaxSymbols / 2);
  const TReadResult manySymbols = ReadDescription(symbols, {}, {});
  ASSERT_FALSE(manySymbols.ok);
  EXPECT_EQ(manySymbols.fault.message.rfind("descrição grande demais", 0), 0u);
  const TReadResult longName =
      ReadDescription("ADDRESS A0 " + std::string(kMaxNameLength + 1, 'n') + "\n", {}, {});
  ASSERT_FALSE(longName.ok);
  EXPECT_EQ(longName.fault.column, 12u);
  EXPECT_EQ(longName.fault.message, "nome longo demais (mais de 100 caracteres)");
}

TEST(LogicNames, NamesOfADescriptionForEquations) {
  const TNamesResult read = ReadNames(
      "CHIP P8\nADDRESS X Y\nDATA Q\nFIELD f = [Y, X]\nQ = X * Y ; equations are parsed only\n");
  ASSERT_TRUE(read.ok) << read.fault.message;
  EXPECT_EQ(read.chip, "P8");
  EXPECT_EQ(read.names.address, (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(read.names.data, (std::vector<std::string>{"Q"}));
  ASSERT_EQ(read.names.fields.size(), 1u);
  EXPECT_EQ(read.names.fields[0].lines, (std::vector<int>{1, 0}));
  TNames names;
  EXPECT_EQ(CompleteNames(read.names, 3, 8, names), "");
  EXPECT_EQ(names.address, (std::vector<std::string>{"X", "Y", "A2"}));
  EXPECT_EQ(names.data, (std::vector<std::string>{"Q", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}));
  EXPECT_NE(CompleteNames(read.names, 1, 8, names), "");
  TNames clash;
  clash.data = {"A1"};
  EXPECT_NE(CompleteNames(clash, 2, 8, names), "");
}

TEST(LogicFilter, DataNamesStandForTheImagesBits) {
  TNames names = DefaultNames(9, 8);
  names.data[0] = "nCS0";
  names.fields.push_back({"io", {7, 6, 5, 4}, "[A7..A4]"});
  std::vector<std::uint8_t> image(512);
  for (std::size_t a = 0; a < image.size(); ++a) image[a] = static_cast<std::uint8_t>(a % 3 == 0);
  const TFilterResult filter = CompileFilter("/nCS0 * A8 + io:F * D1", names);
  ASSERT_TRUE(filter.ok) << filter.fault.message;
  const std::vector<std::uint64_t> rows = filter.filter.Rows(image);
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t a = 0; a < image.size(); ++a) {
    const bool expected = (a % 3 != 0 && (a >> 8) == 1); // D1 is never 1
    ASSERT_EQ((rows[a / 64] >> (a % 64)) & 1, expected ? 1u : 0u) << a;
  }
  // Rows past a short image are 0.
  const std::vector<std::uint64_t> few = CompileFilter("1", names).filter.Rows(image);
  EXPECT_EQ(CompileFilter("1", names).filter.Rows(std::span(image).first(3)),
            std::vector<std::uint64_t>{7});
  EXPECT_EQ(few.size(), 8u);
  EXPECT_EQ(TFilter().Rows(image), std::vector<std::uint64_t>(8));
  const TFilterResult bad = CompileFilter("nCS0 * Z", names);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.fault.column, 8u);
  EXPECT_EQ(bad.fault.message, "nome desconhecido: Z");
}

// PLA ----------------------------------------------------------------------

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(PROMBIN_LOGIC_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

struct TPlaCase {
  const char* text;
  std::uint64_t on;
  std::uint64_t dc;
};

TEST(LogicPla, TypesAsEspressoReadsThem) {
  // Two inputs: address = A1 A0 as the row's columns read.
  const TPlaCase cases[] = {
      {".i 2\n.o 1\n.type f\n0- 1\n11 0\n11 -\n", 0b0011, 0},
      // fd, the default: '-' is a don't-care, which wins over a 1.
      {".i 2\n.o 1\n0- 1\n01 -\n11 ~\n", 0b0001, 0b0010},
      {".i 2\n.o 1\n.type fd\n1- 1\n", 0b1100, 0},
      // fr: 0 rows are the OFF-set, what no row gives is open.
      {".i 2\n.o 1\n.type fr\n1- 1\n00 0\n", 0b1100, 0b0010},
      {".i 2\n.o 1\n.type fdr\n1- 1\n00 0\n01 -\n", 0b1100, 0b0010},
      {".i 2\n.o 1\n.type fdr\n10 1\n00 0\n01 ~\n", 0b0100, 0b1010},
      // espresso's synonyms 2 and 4, blanks and '|' inside a row, comments.
      {"# c\n.i 2\n.o 1\n.type fd\n2 0 | 4  # c\n11 2\n", 0b0101, 0b1000},
  };
  for (const TPlaCase& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(LooksLikePla(c.text));
    const TLogic logic = Read(c.text);
    ASSERT_EQ(logic.bits.size(), 8u);
    EXPECT_TRUE(logic.bits[0].given);
    EXPECT_FALSE(logic.bits[1].given);
    EXPECT_EQ(logic.bits[0].on[0], c.on);
    EXPECT_EQ(logic.bits[0].dc[0], c.dc);
  }
}

TEST(LogicPla, FaultsWithLineAndColumn) {
  const TFaultCase cases[] = {
      {".i 2\n.o 1\n0x 1\n", 3, 2, "entrada inválida: 'x'"},
      {".i 2\n.o 1\n01 3\n", 3, 4, "saída inválida: '3'"},
      {".i 2\n.o 1\n01 11\n", 3, 5, "a linha tem mais que as 2 + 1 colunas"},
      {".i 2\n.o 1\n01\n", 3, 3, "a linha tem menos que as 2 + 1 colunas"},
      {".i 2\n.o 1\n.p 2\n01 1\n.e\n", 3, 1, ".p diz 2 linhas de produto, há 1"},
      {".i 21\n.o 1\n", 1, 4, "mais de 20 entradas"},
      {".i 2\n.o 9\n", 2, 4, "mais de 8 saídas"},
      {".i 2\n.o 1\n.mv 3 2 1\n", 3, 1, "palavra-chave de PLA não aceita: .mv"},
      {".i 2\n.o 1\n.type r\n", 3, 1, ".type aceita f, fd, fr ou fdr"},
      {".o 1\n01 1\n", 2, 1, "linha de produto antes de .i e .o"},
      {".i 2\n.o 1\n.type fr\n0- 1\n00 0\n", 0, 0, "a saída D0 é 1 e 0 no mesmo endereço"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadPla(c.text, {});
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.fault.line, c.line);
    EXPECT_EQ(read.fault.column, c.column);
    EXPECT_EQ(read.fault.message.substr(0, std::string(c.message).size()), c.message)
        << read.fault.message;
  }
  // .i must be the part's lines.
  EXPECT_FALSE(ReadPla(".i 2\n.o 1\n", Shape(3, 8, 0)).ok);
  EXPECT_FALSE(ReadPla(".i 3\n.o 5\n", Shape(3, 4, 0)).ok);
}

// LF, CR LF and a CR alone end lines alike; columns count characters (an é is
// one), as in descriptions.
TEST(LogicPla, LineEndsAndColumnsAsDescriptionsReadThem) {
  const auto es = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "é";
    return text;
  };
  const TFaultCase cases[] = {
      {".i 2\n.o 1\n.type f\n0- 1\n11 1\n.e\n", 0, 0, nullptr},
      {"# é\n\n.i 2\n.o 1\n0x 1\n", 5, 2, "entrada inválida: 'x'"},
      {".i 2\n.o 1\n01\n", 3, 3, "a linha tem menos que as 2 + 1 colunas"},
      {".i 2\n.o 1\n0é 1\n", 3, 2, "entrada inválida: 'é' (0, 1 ou -)"},
      {".i 2\n.o 1\n01 1 é\n", 3, 6, "a linha tem mais que as 2 + 1 colunas"},
  };
  const std::string longLines[] = {
      ".i 2\n.o 1\n.ilb a " + es(4089) + "\n11 1\n", // 4096 characters, 8185 bytes
      ".i 2\n.o 1\n.ilb a " + es(4090) + "\n11 1\n", // 4097
  };
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const auto ended = [end](std::string text) {
      for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += std::strlen(end)) {
        text.replace(at, 1, end);
      }
      return text;
    };
    for (const TFaultCase& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(ended(c.text)));
      const TReadResult read = ReadPla(ended(c.text), {});
      if (c.message == nullptr) {
        ASSERT_TRUE(read.ok) << read.fault.message;
        EXPECT_EQ(read.logic.bits[0].on[0], 0b1011u);
        continue;
      }
      ASSERT_FALSE(read.ok);
      EXPECT_EQ(read.fault.line, c.line);
      EXPECT_EQ(read.fault.column, c.column);
      EXPECT_EQ(read.fault.message.substr(0, std::string(c.message).size()), c.message)
          << read.fault.message;
    }
    const TReadResult fits = ReadPla(ended(longLines[0]), {});
    ASSERT_TRUE(fits.ok) << fits.fault.message;
    EXPECT_EQ(fits.logic.bits[0].on[0], 0b1000u);
    const TReadResult tooLong = ReadPla(ended(longLines[1]), {});
    ASSERT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.fault.line, 3u);
    EXPECT_EQ(tooLong.fault.column, kMaxLineLength + 1);
  }
}

// espresso minimised decoder.pla (fd, with don't-cares) and wrote it as f, fr
// and fdr: each must give every specified point of the input, whatever the
// blank value of the points left open.
TEST(LogicPla, EspressosOwnOutputReadsBack) {
  const TLogic input = Read(Fixture("decoder.pla"));
  for (const char* name :
       {"decoder.espresso-f.pla", "decoder.espresso-fr.pla", "decoder.espresso-fdr.pla"}) {
    SCOPED_TRACE(name);
    const TLogic output = Read(Fixture(name));
    EXPECT_EQ(output.names.address, (std::vector<std::string>{"A0", "A1", "A2", "A3"}));
    EXPECT_EQ(output.names.data[0], "Y0");
    EXPECT_EQ(output.names.data[1], "Y1");
    for (const std::uint8_t fill : {0x00, 0xFF}) {
      const TImageResult image = BuildImage(output, fill);
      ASSERT_TRUE(image.ok);
      for (std::size_t b = 0; b < 2; ++b) {
        const std::uint64_t on = input.bits[b].on[0];
        const std::uint64_t care = ~input.bits[b].dc[0] & 0xFFFF;
        EXPECT_EQ(Column(image.image, static_cast<int>(b)) & care, on & care) << b;
      }
    }
  }
  // The input itself: Y1 is on at 0000, 0001 and 01xx, open at 1111.
  EXPECT_EQ(input.bits[1].on[0], 0x00F3u);
  EXPECT_EQ(input.bits[1].dc[0], 0x8000u);
  EXPECT_EQ(input.bits[0].dc[0], 0x0002u);
}

// Round trip -----------------------------------------------------------------

struct TImageCase {
  std::string name;
  std::vector<std::uint8_t> image;
  TChipShape shape;
};

std::vector<TImageCase> Images() {
  std::vector<TImageCase> cases;
  const auto add = [&](std::string name, std::vector<std::uint8_t> image, int bits = 8) {
    int lines = 0;
    while ((std::size_t{1} << lines) < image.size()) ++lines;
    cases.push_back({std::move(name), std::move(image), Shape(lines, bits, 0x00, "")});
  };
  add("all 0", std::vector<std::uint8_t>(256, 0x00));
  add("all 1", std::vector<std::uint8_t>(256, 0xFF));
  add("two bytes", {0x01, 0xFE});
  std::vector<std::uint8_t> one(512, 0x00);
  one[0x1A5] = 0x81;
  add("one address", one);
  std::vector<std::uint8_t> decoder(512);
  for (std::size_t a = 0; a < decoder.size(); ++a) {
    // Active-low selects of 64-byte blocks, a read strobe, a constant.
    const std::uint8_t select = static_cast<std::uint8_t>(~(1u << (a >> 6)));
    decoder[a] = static_cast<std::uint8_t>((select & 0x0F) | ((a & 3) == 1 ? 0x10 : 0) | 0x80);
  }
  add("decoder", decoder);
  std::vector<std::uint8_t> wide(1u << 12);
  for (std::size_t a = 0; a < wide.size(); ++a) {
    wide[a] = static_cast<std::uint8_t>(((a >> 10) == 2 ? 1 : 0) | ((a & 0x801) == 0x801 ? 2 : 0));
  }
  add("decoder over 12 lines", wide);
  std::mt19937 rng(19);
  std::vector<std::uint8_t> random(256);
  for (std::uint8_t& byte : random) byte = static_cast<std::uint8_t>(rng());
  add("random", random);
  std::vector<std::uint8_t> nibbles(128);
  for (std::uint8_t& byte : nibbles) byte = static_cast<std::uint8_t>(rng() & 0x0F);
  add("4-bit random", nibbles, 4);
  return cases;
}

TEST(LogicRoundTrip, EquationsGiveTheSameImage) {
  for (const TImageCase& c : Images()) {
    for (const TStyle style : {TStyle::stPalasm, TStyle::stCupl}) {
      SCOPED_TRACE(c.name + (style == TStyle::stCupl ? ", cupl" : ", palasm"));
      int calls = 0;
      TMinimiseOptions options;
      options.progress = [&](int done, int total) {
        EXPECT_EQ(done, ++calls);
        EXPECT_EQ(total, c.shape.dataBits);
      };
      const TMinimised minimised = MinimiseImage(c.image, c.shape, options);
      EXPECT_EQ(calls, c.shape.dataBits);
      const std::string text = WriteEquations(minimised, {}, style);
      // Every bit has an equation: no blank needed, even for a part that knows none.
      TChipShape unknownBlank = c.shape;
      unknownBlank.blank.reset();
      const TImageResult image = BuildImage(Read(text, unknownBlank), {});
      ASSERT_TRUE(image.ok) << text;
      EXPECT_EQ(image.image, c.image) << text;
    }
  }
}

TEST(LogicRoundTrip, PlaGivesTheSameImage) {
  for (const TImageCase& c : Images()) {
    SCOPED_TRACE(c.name);
    TMinimiseOptions options;
    options.choosePolarity = false;
    const std::string text = WritePla(MinimiseImage(c.image, c.shape, options), {});
    EXPECT_NE(text.find("\n.ilb"), std::string::npos);
    EXPECT_NE(text.find("\n.ob "), std::string::npos);
    const TReadResult read = ReadPla(text, c.shape);
    ASSERT_TRUE(read.ok) << read.fault.message << "\n" << text;
    const TImageResult image = BuildImage(read.logic, {});
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.image, c.image) << text;
  }
}

TEST(LogicRoundTrip, ChosenPolarityNamesAndMarks) {
  // D0 is 0 at one address of 8 and 1 elsewhere: one term low, more high.
  std::vector<std::uint8_t> image(8, 0x01);
  image[5] = 0x00;
  TNames names;
  names.address = {"X0", "X1", "X2"};
  names.data = {"nCS"};
  names.fields.push_back({"sel", {2, 1}, "[X2, X1]"});
  const std::string text =
      WriteEquations(MinimiseImage(image, Shape(3, 8, 0x00, "P8"), {}), names, TStyle::stPalasm);
  EXPECT_EQ(text.substr(0, text.find("\n\n")),
            "CHIP P8\nADDRESS X0 X1 X2\nDATA nCS D1 D2 D3 D4 D5 D6 D7\nFIELD sel = [X2, X1]");
  EXPECT_NE(text.find("\n/nCS = X2 * /X1 * X0 ; "), std::string::npos) << text;
  EXPECT_NE(text.find("\nD7 = 0 ; mínimo\n"), std::string::npos) << text;
  const std::string cupl =
      WriteEquations(MinimiseImage(image, Shape(3, 8, 0x00, ""), {}), {}, TStyle::stCupl);
  EXPECT_NE(cupl.find("\n!D0 = A2 & !A1 & A0; /* "), std::string::npos) << cupl;
  EXPECT_EQ(cupl.find("CHIP"), std::string::npos);
}

TEST(LogicRoundTrip, ACancelledRunStillGivesTheImage) {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> image(1024);
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(rng());
  std::atomic<bool> cancel{true};
  TMinimiseOptions options;
  options.cancel = &cancel;
  const TMinimised minimised = MinimiseImage(image, Shape(10, 8, 0x00, ""), options);
  EXPECT_TRUE(minimised.cancelled);
  const std::string text = WriteEquations(minimised, {}, TStyle::stPalasm);
  EXPECT_EQ(text.find("mínimo"), std::string::npos);
  EXPECT_EQ(Image(text), image);
}

TEST(LogicImage, ShapeOfAnImage) {
  TChipShape shape;
  EXPECT_EQ(ShapeOfImage(512, {}, shape), "");
  EXPECT_EQ(shape.addressLines, 9);
  EXPECT_EQ(shape.dataBits, 8);
  EXPECT_EQ(ShapeOfImage(2, {}, shape), "");
  EXPECT_EQ(shape.addressLines, 1);
  EXPECT_NE(ShapeOfImage(1, {}, shape), "");
  EXPECT_NE(ShapeOfImage(0, {}, shape), "");
  EXPECT_NE(ShapeOfImage(768, {}, shape), "");
  EXPECT_NE(ShapeOfImage(std::size_t{1} << 21, {}, shape), "");
  EXPECT_NE(ShapeOfImage(256, Shape(9, 8, 0), shape), "");
  EXPECT_EQ(ShapeOfImage(512, Shape(9, 4, 0), shape), "");
  EXPECT_EQ(shape.dataBits, 4);
}

// A part's words are 2^n for n address lines; any other count is refused, never
// rounded up to an image the part cannot hold.
TEST(LogicImage, APartsShapeIsItsAddressLines) {
  const struct {
    std::uint32_t words;
    std::optional<int> lines;
  } cases[] = {
      {1, 0}, {2, 1}, {32, 5}, {256, 8}, {1u << 20, 20}, {1u << 31, 31},
      {0, std::nullopt}, {3, std::nullopt}, {48, std::nullopt}, {1536, std::nullopt},
      {(1u << 20) + 1, std::nullopt}, {0xFFFFFFFFu, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const std::optional<TChipShape> shape = PartShape("P", c.words, 4, 0xFF);
    ASSERT_EQ(shape.has_value(), c.lines.has_value());
    if (!shape) continue;
    EXPECT_EQ(shape->addressLines, *c.lines);
    EXPECT_EQ(shape->part, "P");
    EXPECT_EQ(shape->dataBits, 4);
    EXPECT_EQ(shape->blank, std::optional<std::uint8_t>(0xFF));
  }
  EXPECT_EQ(PartShape("Q", 32, 8, std::nullopt)->blank, std::nullopt);
}

} // namespace
