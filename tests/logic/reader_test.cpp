// The description reader on what real sources write: field values lined up
// with the numbers in the names, digits not written, names the text leaves
// out, fault columns in characters.

#include "logic/logic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace prombin::logic;

// P8: 3 address lines, 8 bits, blank 00.
std::optional<TChipShape> Catalogue(std::string_view part) {
  if (part == "P8") return TChipShape{"P8", 3, 8, 0x00};
  return std::nullopt;
}

TReadResult ReadOk(const std::string& text) {
  TReadResult read = ReadDescription(text, {}, &Catalogue);
  EXPECT_TRUE(read.ok) << read.fault.line << ":" << read.fault.column << ": " << read.fault.message
                       << "\n" << text;
  return read;
}

// Bit b over the image's addresses (at most 64), address 0 the lowest bit.
std::uint64_t Column(const TReadResult& read, int bit = 0) {
  const TImageResult image = BuildImage(read.logic, 0x00);
  EXPECT_TRUE(image.ok);
  std::uint64_t column = 0;
  for (std::size_t a = 0; a < image.image.size() && a < 64; ++a) {
    column |= std::uint64_t{(image.image[a] >> bit) & 1u} << a;
  }
  return column;
}

struct TFieldCase {
  const char* declarations;
  const char* equation;
  std::uint64_t truth; // D0 over the 32 addresses
};

// Expected columns worked out from the rule alone: bit n of a value meets the
// line whose name ends in n; names without numbers count by place, the last bit 0.
TEST(LogicFields, ValuesLineUpWithTheNumbersInTheNames) {
  const char* numbered = "ADDRESS A0 A1 A2 A3 A4\nFIELD f = [A4..A0]\nFIELD g = [A0..A4]\n"
                         "FIELD hi = [A4..A2]\n";
  const char* unnumbered = "ADDRESS a b c d e\nFIELD m = [e, d, c, b, a]\nFIELD n = [c, a]\n";
  const TFieldCase cases[] = {
      // A value shorter than its field: the digits not written are zeros, in every reading.
      {numbered, "f:A", 1u << 0x0A},
      {numbered, "f:0A", 1u << 0x0A},
      {numbered, "f:[A..A]", 1u << 0x0A},
      {numbered, "g:A", 1u << 0x0A},
      {numbered, "f:X", 0x0000FFFF},
      {numbered, "f:1X", 0xFFFF0000},
      // Lines A4..A2: the value's bits 4..2.
      {numbered, "hi:8", 0x00000F00},
      {numbered, "hi:1C", 0xF0000000},
      {numbered, "hi:[8..17]", 0x00FFFF00}, // the high end's 1s below A2 run to the block's end
      {numbered, "hi:[0..1F]", 0xFFFFFFFF},
      {unnumbered, "m:A", 1u << 0x0A},
      {unnumbered, "m:0A", 1u << 0x0A},
      {unnumbered, "n:2", 0x50505050}, // c = 1, a = 0
      {unnumbered, "n:X", 0xFFFFFFFF},
  };
  for (const TFieldCase& c : cases) {
    SCOPED_TRACE(c.equation);
    EXPECT_EQ(Column(ReadOk(std::string(c.declarations) + "D0 = " + c.equation + "\n")), c.truth);
  }
}

struct TFaultCase {
  const char* text;
  std::size_t line;
  std::size_t column;
  const char* message; // the start of it
};

TEST(LogicFields, ValuesWithBitsNoLineHas) {
  const TFaultCase cases[] = {
      {"ADDRESS A0 A1 A2 A3 A4\nFIELD hi = [A4..A2]\nD0 = hi:1", 3, 6,
       "o bit 0 de 1 não é linha do campo hi [A4..A2]: o valor segue os números dos nomes "
       "(hi:10 é o bit 4)"},
      {"ADDRESS A0 A1 A2 A3 A4\nFIELD hi = [A4..A2]\nD0 = hi:[1..8]", 3, 6,
       "o bit 0 de 1 não é linha do campo hi"},
      {"ADDRESS A0 A1 A2 A3 A4\nFIELD hi = [A4..A2]\nD0 = hi:20", 3, 6,
       "o valor 20 não cabe no campo hi [A4..A2], cujo bit mais alto é o 4"},
      {"ADDRESS a b\nFIELD n = [b, a]\nD0 = n:4", 3, 6, "o valor 4 não cabe no campo n, de 2 bits"},
      // A value written relative to the field, as this reader once took it.
      {"ADDRESS A11 A12 A13 A14 A15\nFIELD page = [A15..A11]\nD0 = page:10", 3, 6,
       "o bit 4 de 10 não é linha do campo page [A15..A11]: o valor segue os números dos nomes "
       "(page:8000 é o bit 15)"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, &Catalogue);
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.faults.size(), 1u);
    EXPECT_EQ(std::pair(read.fault.line, read.fault.column), std::pair(c.line, c.column));
    EXPECT_EQ(read.fault.message.substr(0, std::string(c.message).size()), c.message)
        << read.fault.message;
  }
  // The README's board: its pages as the CPU's addresses.
  const TReadResult board = ReadOk(
      "ADDRESS A11 A12 A13 A14 A15\nDATA nIO nVIA\nFIELD page = [A15..A11]\n"
      "/nIO = page:8000\n/nVIA = page:[8800..9FFF]\n");
  EXPECT_EQ(~Column(board, 0) & 0xFFFFFFFF, 1u << 0x10);
  EXPECT_EQ(~Column(board, 1) & 0xFFFFFFFF, 0x7u << 0x11);
}

TEST(LogicFields, NamesWithoutNumbersOfTheirOwnCountByPlaceWithANote) {
  // a has no number: m is read by place, a weighing most.
  const TReadResult mixed = ReadOk("ADDRESS a A1 A2\nFIELD m = [a, A1]\nD0 = m:2\n");
  EXPECT_EQ(Column(mixed), 0x22u); // a = 1, A1 = 0
  ASSERT_EQ(mixed.notes.size(), 1u);
  EXPECT_EQ(std::pair(mixed.notes[0].line, mixed.notes[0].column), std::pair(std::size_t{2}, std::size_t{7}));
  EXPECT_EQ(mixed.notes[0].message, "o campo m tem nomes sem número próprio: seus valores contam "
                                    "pela posição, o último nome no bit 0");
  const TReadResult twice = ReadOk("ADDRESS A1 B1\nFIELD m = [A1, B1]\nD0 = m:1\n");
  EXPECT_EQ(Column(twice), 0x4u); // B1 = 1 (line 1), A1 = 0
  EXPECT_EQ(twice.notes.size(), 1u);
  EXPECT_TRUE(ReadOk("ADDRESS A0 A1\nFIELD m = [A1..A0]\nD0 = m:1\n").notes.empty());
}

// Lines after the names ADDRESS and DATA give keep their default names.
TEST(LogicNamesLeftOut, KeepTheirDefaultNames) {
  const TReadResult read = ReadOk("CHIP P8\nADDRESS X Y\nDATA Q\nQ = A2 * X\nD1 = Y\n");
  EXPECT_EQ(read.logic.names.address, (std::vector<std::string>{"X", "Y", "A2"}));
  EXPECT_EQ(read.logic.names.data[1], "D1");
  EXPECT_EQ(Column(read, 0), 0xA0u); // A2 and X (line 0): 5 and 7
  EXPECT_EQ(Column(read, 1), 0xCCu);
  EXPECT_TRUE(read.notes.empty());
  // A default another line's name took: that line goes without a name.
  const TReadResult clash = ReadOk("CHIP P8\nADDRESS A2 Y\nD0 = A2\n");
  EXPECT_EQ(clash.logic.names.address, (std::vector<std::string>{"A2", "Y", ""}));
  EXPECT_EQ(Column(clash), 0xAAu);
  ASSERT_EQ(clash.notes.size(), 1u);
  EXPECT_EQ(std::pair(clash.notes[0].line, clash.notes[0].column), std::pair(std::size_t{2}, std::size_t{9}));
  EXPECT_EQ(clash.notes[0].message, "a linha de endereço 2 fica sem nome: A2 já nomeia outra linha");
  const TReadResult unknown = ReadDescription("CHIP P8\nADDRESS A2 Y\nD0 = A0\n", {}, &Catalogue);
  EXPECT_EQ(unknown.fault.message, "nome desconhecido: A0");
}

TEST(LogicFaultColumns, CountCharactersNotBytes) {
  const TFaultCase cases[] = {
      {"ADDRESS A0\nD0 = /* é */ A0 @", 2, 17, "caractere inesperado: '@'"},
      {"ADDRESS A0\nD0 = ção", 2, 6, "caractere inesperado: 'ç'"},
      {"ADDRESS A0\nD0 = A0 \xE9", 2, 9, "caractere inesperado: o byte 0xE9"}, // Latin-1, not UTF-8
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, &Catalogue);
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(std::pair(read.fault.line, read.fault.column), std::pair(c.line, c.column));
    EXPECT_EQ(read.fault.message, c.message);
  }
}

TEST(LogicLineEnds, CrLfAndCrAloneReadAsLf) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    const std::string e(end);
    const TReadResult read =
        ReadOk("ADDRESS A0 A1" + e + "D0 = A0 +" + e + " A1" + e + "/D1 = A1 ; x" + e + e);
    EXPECT_EQ(Column(read, 0), 0xEu);
    EXPECT_EQ(Column(read, 1), 0x3u);
    const TReadResult faulty = ReadDescription("ADDRESS A0" + e + e + "D0 = Q" + e, {}, &Catalogue);
    EXPECT_EQ(std::pair(faulty.fault.line, faulty.fault.column), std::pair(std::size_t{3}, std::size_t{6}));
  }
}

// A statement the text's end cuts off: the fault just past its last token,
// not on a line after the text.
TEST(LogicLineEnds, TheTextsEndIsWhereItsLastTokenEnds) {
  const TFaultCase cases[] = {
      {"ADDRESS A0\nD0 = A0 +\n", 2, 10, "esperado um nome, 0, 1 ou '(', não o fim do texto"},
      {"ADDRESS A0\nD0 = (A0 ; c\n\n\n", 2, 9, "esperado ')', não o fim do texto"},
      {"ADDRESS A0\nD0 =\r\n\r\n", 2, 5, "esperado um nome, 0, 1 ou '(', não o fim do texto"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, &Catalogue);
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(std::pair(read.fault.line, read.fault.column), std::pair(c.line, c.column));
    EXPECT_EQ(read.fault.message, c.message);
  }
}

// Whatever equations prints, logic reads: the parity of 18 lines is a sum of
// 2^17 products of 18 names (past the old bound of 4 Mi names and operators).
TEST(LogicRoundTrip, TheParityOf18LinesReadsBack) {
  constexpr int kLines = 18;
  std::vector<std::uint8_t> image(std::size_t{1} << kLines);
  for (std::size_t a = 0; a < image.size(); ++a) {
    image[a] = static_cast<std::uint8_t>(std::popcount(a) & 1);
  }
  const TChipShape shape{"", kLines, 8, 0x00};
  const std::string text = WriteEquations(MinimiseImage(image, shape, {}), {}, TStyle::stPalasm);
  const TReadResult read = ReadDescription(text, shape, {});
  ASSERT_TRUE(read.ok) << read.fault.message;
  const TImageResult back = BuildImage(read.logic, {});
  ASSERT_TRUE(back.ok);
  EXPECT_TRUE(back.image == image);
}

// Sums, products and their mixes with what is no product read the same as
// the expression's plain meaning (the products are kept apart as they are read).
TEST(LogicProducts, SumsOfProductsMixedWithOtherTerms) {
  const struct {
    const char* equation;
    std::uint64_t truth; // over A0 A1 A2: A0 is 0xAA, A1 0xCC, A2 0xF0
  } cases[] = {
      {"A0 * A1 + /A2", 0x8F},
      {"A0 * /A0 + A2", 0xF0},            // a product with a name and its negation: none
      {"A0 * /A0 + A1 * /A1", 0x00},
      {"A0 + (A1 * A2) + /A0 * A2", 0xFA},
      {"A0 * A1 + A2 $ A0", 0x52},        // XOR under the sum: (A0 A1 + A2) $ A0
      {"A0 * /A0 + A1 * /A1 $ A2", 0xF0},
      {"A0 * A1 + 1", 0xFF},
      {"A0 * 0 + A1", 0xCC},
      {"/(A0 * A1) + A2", 0x77 | 0xF0},
      {"A0 * A1 * A0 + /A1 * /A1", 0x88 | 0x33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    EXPECT_EQ(Column(ReadOk(std::string("ADDRESS A0 A1 A2\nD0 = ") + c.equation + "\n")), c.truth);
  }
  // A fault in a sum names its place as in any expression.
  const TReadResult unknown =
      ReadDescription("ADDRESS A0 A1\nDATA Q\nQ = A0 * A1 + A0 * /B7 + /A1\n", {}, &Catalogue);
  EXPECT_EQ(std::pair(unknown.fault.line, unknown.fault.column), std::pair(std::size_t{3}, std::size_t{21}));
  EXPECT_EQ(unknown.fault.message, "nome desconhecido: B7");
}

// A range's names are bounded once for every statement: 64 at most, so that no
// text makes a million of them; each statement's own count comes after.
TEST(LogicReader, ARangeIsBoundedTheSameInEveryStatement) {
  const auto address = [](const std::string& range) {
    return "ADDRESS [" + range + "]\nD0 = 1\n";
  };
  const auto table = [](const std::string& range) {
    return "ADDRESS A0\nTABLE [" + range + "] => D0 {\n  0 => 1;\n}\n";
  };
  const auto micro = [](const std::string& range) {
    return "ADDRESS A0 I0\nMICROCODE {\n  SIGNALS A\n  OPCODE I0\n  STEP [" + range +
           "]\n  FETCH A\n}\n";
  };
  const struct {
    std::string text;
    std::size_t line, column;
    const char* message; // the start of the first fault's
  } cases[] = {
      {address("A19..A0"), 0, 0, ""},
      {address("A20..A0"), 1, 10, "mais de 20 linhas de endereço"},
      {address("A0..63"), 1, 10, "lista com mais de 63 nomes"},
      {address("A0..64"), 1, 10, "intervalo grande demais: A0..64"},
      {address("A64..A0"), 1, 10, "intervalo grande demais: A64..A0"},
      {table("B19..B0"), 2, 8, "nome desconhecido: B19"},
      {table("B20..B0"), 2, 8, "lista com mais de 20 nomes"},
      {table("B0..63"), 2, 8, "lista com mais de 20 nomes"},
      {table("B0..64"), 2, 8, "intervalo grande demais: B0..64"},
      {micro("S19..S0"), 5, 9, "nome desconhecido: S19"},
      {micro("S20..S0"), 5, 3, "linhas demais em STEP (mais de 20)"},
      {micro("S0..63"), 5, 3, "linhas demais em STEP (mais de 20)"},
      {micro("S0..64"), 5, 9, "intervalo grande demais: S0..64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, &Catalogue);
    EXPECT_EQ(read.fault.line, c.line);
    EXPECT_EQ(read.fault.column, c.column);
    EXPECT_EQ(read.fault.message.substr(0, std::string(c.message).size()), c.message)
        << read.fault.message;
  }
}

// What the reader does not read, blanked as the text's dialect says, lines kept.
TEST(LogicReader, WithoutCommentsBlanksWhatTheDialectDoesNotRead) {
  const struct {
    const char* text;
    const char* plain;
  } cases[] = {
      {"D0 = A0 ; and /A1\nD1 = 1", "D0 = A0          \nD1 = 1"},
      {"D0 = /* a\n * b */ A0", "D0 =     \n        A0"},
      {"D0 = A0 /* open\nD1", "D0 = A0        \n  "},
      // CUPL: ';' ends a statement, '//' starts a comment.
      {"Name x;\nY = A & B; // a/b\nZ = !A;", "Name x;\nY = A & B;       \nZ = !A;"},
      // Inside a TABLE's block ';' ends a row in every text.
      {"TABLE A => D0 {\n 0 => 1; 1 => 0;\n} ; end", "TABLE A => D0 {\n 0 => 1; 1 => 0;\n}      "},
      {"GAL16V8\nSIG\nA B\nO = A * /B ; c\nDESCRIPTION\nA/B *", "GAL16V8\nSIG\nA B\nO = A * /B    \nDESCRIPTION\n     "},
      {"D0 = 'x' \x07 ; y", "D0 = 'x' \x07    "}, // a faulty character does not end it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WithoutComments(c.text), c.plain);
  }
}

} // namespace
