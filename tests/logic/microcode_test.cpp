// The MICROCODE block: a small CPU's control ROMs across chips, in one image
// picked by SLICE lines and on 4-bit parts, against images a separate script
// worked out (microcode/make_images.py); the table's cells and their lines,
// a read-back compared with the design, the listing, and the faults.

#include "logic/logic.h"
#include "tests/logic/microcode/cpu.h"
#include "logic/microcode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace prombin::logic;

const std::string kCpu = kTestCpu;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The same CPU with B1 B0 picking the slice of one image.
std::string SliceCpu() {
  return Replaced(Replaced(kCpu, "C Z X\n", "C Z B0 B1\n"), "  FLAGS C Z\n",
                  "  FLAGS C Z\n  SLICE B1 B0\n");
}

std::string NibbleCpu() { return Replaced(kCpu, "C Z X\n", "C Z\n"); }

TChipShape Shape(int lines, int bits, std::optional<std::uint8_t> blank) {
  return TChipShape{"T", lines, bits, blank};
}

TMicrocode Read(const std::string& text, const std::optional<TChipShape>& device) {
  const TReadResult read = ReadDescription(text, device, {});
  EXPECT_TRUE(read.ok && read.microcode) << read.fault.line << ":" << read.fault.column << ": "
                                         << read.fault.message;
  return read.microcode ? *read.microcode : TMicrocode{};
}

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

struct TVariant {
  const char* name;
  std::string text;
  TChipShape shape;
  std::size_t images;
};

TEST(Microcode, ImagesMatchTheScriptAcrossChipsBySliceLinesAndOnNibbleParts) {
  const TVariant variants[] = {
      {"chips", kCpu, Shape(10, 8, 0xFF), 3},
      {"slice", SliceCpu(), Shape(11, 8, 0x00), 1},
      {"nibbles", NibbleCpu(), Shape(9, 4, 0xFF), 5},
  };
  for (const TVariant& variant : variants) {
    SCOPED_TRACE(variant.name);
    const TReadResult read = ReadDescription(variant.text, variant.shape, {});
    ASSERT_TRUE(read.ok && read.microcode);
    const TMicroImages images = BuildMicrocodeImages(*read.microcode, std::nullopt);
    ASSERT_TRUE(images.ok);
    ASSERT_EQ(images.images.size(), variant.images);
    for (std::size_t k = 0; k < variant.images; ++k) {
      EXPECT_EQ(images.images[k], Expected(std::string(variant.name) + "." + std::to_string(k)))
          << "chip " << k;
    }
    // The logic holds chip 0, as every other description's image.
    EXPECT_EQ(BuildImage(read.logic, std::nullopt).image, images.images[0]);
  }
}

TEST(Microcode, CellsHoldTheirSignalsAndTheLinesThatGaveThem) {
  const TMicrocode micro = Read(kCpu, Shape(10, 8, 0xFF));
  EXPECT_EQ(micro.wordBits, 24);
  EXPECT_EQ(micro.slices, 3);
  EXPECT_EQ(micro.freeBits, 0xF00040u); // bits 20..23 and NC
  EXPECT_EQ(micro.fetchSteps, 2);
  ASSERT_EQ(micro.instructions.size(), 11u);
  EXPECT_EQ(micro.byOpcode[5], -1);
  const TMicroInstruction& jc = micro.instructions[static_cast<std::size_t>(micro.byOpcode[7])];
  EXPECT_EQ(jc.name, "JC");
  EXPECT_EQ(jc.place.line, 20u);

  struct TCellCase {
    std::size_t opcode, step, flags; // flags: C the high bit
    const char* signals;
    std::uint32_t line, column;
  };
  const TCellCase cases[] = {
      {0, 0, 0, "MI CO", 11, 9},         // the fetch, in every opcode
      {5, 1, 3, "RO II CE", 11, 16},
      {2, 4, 0, "AI ALU=0 FI", 16, 10},  // a step on a line of its own
      {7, 2, 2, "IO J", 20, 9},          // IF C THEN IO J
      {7, 2, 0, "CE", 20, 24},           // ELSE CE
      {8, 2, 1, "-", 21, 10},            // IF /Z: Z set, nothing
      {8, 2, 0, "IO J", 21, 10},
      {9, 3, 3, "IO J", 22, 17},
      {9, 3, 2, "HLT", 22, 41},
      {9, 3, 1, "ALU=2", 22, 55},        // the ELSE of the ELSE IF
      {0, 2, 0, "SR", 25, 16},           // UNUSED STEPS
      {5, 4, 0, "HLT", 26, 18},          // UNUSED OPCODES
      {14, 3, 0, "SR", 23, 17},          // OUT's own SR
  };
  for (const TCellCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.opcode) + "/" + std::to_string(c.step) + "/" + std::to_string(c.flags));
    const std::size_t cell = micro.Cell(c.opcode, c.step, c.flags);
    EXPECT_EQ(AssertedText(micro, micro.words[cell]), c.signals);
    EXPECT_EQ(micro.places[cell].line, c.line);
    EXPECT_EQ(micro.places[cell].column, c.column);
  }
  EXPECT_TRUE(FlagsMatter(micro, 7, 2));
  EXPECT_FALSE(FlagsMatter(micro, 7, 3));
  EXPECT_FALSE(FlagsMatter(micro, 2, 4));
}

// A small description with body (and roles) in place; its block starts on line 2.
std::string Small(const std::string& body,
                  const std::string& roles = "  OPCODE [I1, I0]\n  STEP [S1, S0]\n  FLAGS C\n") {
  return "ADDRESS S0 S1 I0 I1 C\nMICROCODE {\n  SIGNALS A /B F[2]\n" + roles + "  FETCH A\n" +
         body + "\n}\n";
}

TEST(Microcode, AStatementGoesOnAfterACommaIfThenOrElseAndBeforeAComma) {
  const std::string compact = Small("  X 1: A, IF C THEN B F=2 ELSE F=1, A B\n  Y 2: A");
  const std::string spread = Small("  X 1: A,\n     IF C\n     THEN B F=2\n     ELSE\n       F=1\n"
                                   "   , A B\n  Y 2: A");
  const TMicrocode one = Read(compact, std::nullopt);
  const TMicrocode other = Read(spread, std::nullopt);
  EXPECT_EQ(one.words, other.words);
  EXPECT_EQ(AssertedText(other, other.words[other.Cell(1, 2, 1)]), "B F=2");
  EXPECT_EQ(AssertedText(other, other.words[other.Cell(1, 3, 0)]), "A B");
  EXPECT_EQ(AssertedText(other, other.words[other.Cell(2, 1, 0)]), "A");

  // ';' ends a statement inside the braces, as a TABLE's row; in a CUPL text
  // only ';' does, and line ends are blanks.
  EXPECT_EQ(Read(Small("  X 1: A, IF C THEN B F=2 ELSE F=1, A B; Y 2: A"), std::nullopt).words,
            one.words);
  const TMicrocode cupl = Read("Name cpu;\nADDRESS S0 S1 I0 I1 C;\nMICROCODE {\n  SIGNALS A\n"
                               "  /B F[2]; OPCODE [I1, I0]; STEP [S1, S0]; FLAGS C; FETCH A;\n"
                               "  X 1: A, IF C THEN B F=2 ELSE F=1,\n  A B; Y 2:\n  A;\n}\n",
                               std::nullopt);
  EXPECT_EQ(cupl.words, one.words);
}

TEST(Microcode, LinesOutsideTheRolesRepeatTheWordWithANote) {
  const TReadResult read = ReadDescription(kCpu, Shape(10, 8, 0xFF), {});
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.notes.size(), 1u);
  EXPECT_EQ(read.notes[0].line, 5u);
  EXPECT_EQ(read.notes[0].message,
            "o microcódigo não lê X: cada palavra se repete em todos os seus valores");
}

TEST(Microcode, FreeBitsNeedABlankValue) {
  const TMicrocode micro = Read(kCpu, Shape(10, 8, std::nullopt));
  const TMicroImages open = BuildMicrocodeImages(micro, std::nullopt);
  EXPECT_FALSE(open.ok);
  EXPECT_EQ(open.openBits, (std::vector<int>{6, 20, 21, 22, 23}));
  const TMicroImages filled = BuildMicrocodeImages(micro, 0xFF);
  ASSERT_TRUE(filled.ok);
  EXPECT_EQ(filled.images[2], Expected("chips.2"));
}

TEST(Microcode, AReadBackNamesTheCellAndSignalThatDiffer) {
  const TMicrocode micro = Read(kCpu, Shape(10, 8, 0xFF));
  std::vector<std::vector<std::uint8_t>> chips = {Expected("chips.0"), Expected("chips.1"),
                                                  Expected("chips.2")};
  EXPECT_TRUE(CompareMicrocode(micro, chips, std::nullopt).cells.empty());

  // ADD's third step (op 2, step 4) with C set: AI (bit 13, chip 1 bit 5) lost,
  // at both values of X; and a free bit of chip 2 burnt at opcode 0.
  const std::uint32_t add = 4 | 2 << 3 | 1 << 7;
  chips[1][add] ^= 0x20;
  chips[1][add + 512] ^= 0x20;
  chips[2][0] &= 0x7F;
  const TMicroComparison comparison = CompareMicrocode(micro, chips, std::nullopt);
  EXPECT_TRUE(comparison.fault.empty());
  EXPECT_EQ(comparison.bytes, 3u);
  ASSERT_EQ(comparison.cells.size(), 2u);
  EXPECT_EQ(comparison.cells[0].cell, micro.Cell(0, 0, 0));
  EXPECT_EQ(comparison.cells[0].bits, std::uint64_t{1} << 23);
  EXPECT_TRUE(SignalsOf(micro, comparison.cells[0].bits).empty());
  const TMicroDifference& lost = comparison.cells[1];
  EXPECT_EQ(lost.cell, micro.Cell(2, 4, 2));
  EXPECT_EQ(lost.bits, std::uint64_t{1} << 13);
  EXPECT_EQ(lost.chip, 1u);
  EXPECT_EQ(lost.address, add);
  const std::vector<int> signals = SignalsOf(micro, lost.bits);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(micro.signals[static_cast<std::size_t>(signals[0])].name, "AI");

  // Without a blank value the free bits are not compared.
  const TMicrocode unknown = Read(kCpu, Shape(10, 8, std::nullopt));
  EXPECT_EQ(CompareMicrocode(unknown, chips, std::nullopt).cells.size(), 1u);

  chips.pop_back();
  EXPECT_EQ(CompareMicrocode(micro, chips, std::nullopt).fault,
            "o microcódigo ocupa 3 chips, e há 2 leituras");
  chips.push_back(std::vector<std::uint8_t>(512));
  EXPECT_EQ(CompareMicrocode(micro, chips, std::nullopt).fault,
            "a leitura 2 tem 512 bytes, e o chip tem 1024");
}

TEST(Microcode, SliceLinesReadBackEachChipAgainstTheOneImage) {
  const TMicrocode micro = Read(SliceCpu(), Shape(11, 8, 0x00));
  std::vector<std::vector<std::uint8_t>> chips(3, Expected("slice.0"));
  EXPECT_TRUE(CompareMicrocode(micro, chips, std::nullopt).cells.empty());
  // B1 B0 = 3 is past the word's three slices: blank there.
  chips[2][3u << 9] = 0x01;
  const TMicroComparison comparison = CompareMicrocode(micro, chips, std::nullopt);
  ASSERT_EQ(comparison.cells.size(), 1u);
  EXPECT_EQ(comparison.cells[0].chip, 2u);
  EXPECT_EQ(comparison.cells[0].cell, micro.Cell(0, 0, 0));
  EXPECT_EQ(comparison.cells[0].bits, 0u);
}

TEST(Microcode, ListingGivesEachStepAndFlagVariantOnce) {
  const TMicrocode micro = Read(R"(ADDRESS S0 I0 C
MICROCODE {
  SIGNALS A /B F[2]
  OPCODE I0
  STEP S0
  FLAGS C
  FETCH A
  JC 1: IF C THEN B F=2
}
)", Shape(3, 8, 0x00));
  EXPECT_EQ(WriteMicrocodeListing(micro),
            "; 3 sinais em 8 bits: 1 fatia de 8 bits\n"
            "; OPCODE I0; STEP S0; FLAGS C\n"
            "1 JC 0 *   0x0C A\n"
            "1 JC 1 C=0 0x04 -\n"
            "1 JC 1 C=1 0x02 B F=2\n"
            "; sem instrução: 0\n"
            "* -  0 *   0x0C A\n"
            "* -  1 *   0x04 -\n");
}

struct TFaultCase {
  std::string text;
  const char* fault; // the first, "LINE:COLUMN: message"
};

TEST(Microcode, FaultsNameTheirPlace) {
  const TFaultCase cases[] = {
      {Small("  X 1: Q"), "8:8: sinal desconhecido: Q"},
      {Small("  X 1: A A"), "8:10: sinal repetido no passo: A"},
      {Small("  X 1: F=4"), "8:10: o valor 4 não cabe em F, de 2 bits"},
      {Small("  X 1: F=G"), "8:10: valor inválido para F: G (dígitos hexadecimais)"},
      {Small("  X 1: F"), "8:8: F é um campo de 2 bits e precisa de um valor: F=..."},
      {Small("  X 1: A=1"), "8:10: A é um sinal de um bit: basta escrever A no passo"},
      {Small("  X 1: /B"), "8:8: num passo os sinais vêm sem '/': o nível ativo é o de SIGNALS"},
      {Small("  X 4: A"), "8:5: o opcode 4 não cabe nas 2 linhas de OPCODE"},
      {Small("  X G: A"), "8:5: opcode inválido para X: G (dígitos hexadecimais)"},
      {Small("  X 1: A\n  Y 01: B"), "9:5: o opcode 1 já é de X (linha 8)"},
      {Small("  X 1: A\n  X 2: B"), "9:3: instrução declarada duas vezes: X (linha 8)"},
      {Small("  X 1: A, A, A, A"), "8:3: X tem 5 passos com os 1 da busca; o contador STEP conta 4"},
      {Small("  X 1: IF Z THEN A"), "8:11: Z não é uma flag (as de FLAGS: C)"},
      {Small("  X 1: IF C A"), "8:13: esperado THEN, não 'A'"},
      {Small("  X 1: IF THEN A"), "8:11: falta a condição sobre as flags depois de IF"},
      {Small("  X 1: IF C:1 THEN A"), "8:11: numa condição as flags vão pelos nomes das suas "
                                      "linhas, não por um valor de campo: C"},
      {Small("  X 1: A THEN B"), "8:10: THEN fora de lugar: um passo condicional começa com IF"},
      {Small("  X 1: A: B"), "8:9: esperado o nome de um sinal, ',' ou o fim da linha, não ':'"},
      {Small("  X 1: A ; a comment"),
       "8:12: esperado SIGNALS, OPCODE, STEP, FLAGS, SLICE, FETCH, UNUSED ou uma instrução (NOME "
       "OPCODE: passos), não 'a' (nas chaves ';' termina o comando; comentários vão entre /* */)"},
      {Small("  WHAT"), "8:3: esperado SIGNALS, OPCODE, STEP, FLAGS, SLICE, FETCH, UNUSED ou uma "
                        "instrução (NOME OPCODE: passos), não 'WHAT'"},
      {Small("  UNUSED STEPS A, B"), "8:17: UNUSED dá um só passo, que vale para cada passo sem uso"},
      {Small("  UNUSED THINGS A"), "8:10: esperado STEPS ou OPCODES depois de UNUSED, não 'THINGS'"},
      {Small("  SIGNALS A"), "8:11: sinal declarado duas vezes: A"},
      {Small("  SIGNALS /F[3]"), "8:12: um campo não tem nível ativo; dê o valor de repouso: F[3]=..."},
      {Small("  SIGNALS W[0]"), "8:13: esperada a largura do campo, de 1 a 64 bits, não '0'"},
      {Small("  SIGNALS W[62]"), "3:3: palavra de controle com 66 bits, mais que 64"},
      {Small("  SIGNALS THEN"), "8:11: THEN é palavra do bloco, não nome de sinal"},
      {Small("  OPCODE S0"), "8:3: OPCODE aparece mais de uma vez"},
      {Small("  FETCH A"), "8:3: FETCH aparece mais de uma vez"},
      {Small("  X 1: A, %"), "8:11: caractere inesperado: '%'"},
      {Small("", "  OPCODE [I1, Q]\n  STEP [S1, S0]\n"),
       "4:15: nome desconhecido: Q (OPCODE junta linhas de ADDRESS ou campos de FIELD)"},
      {Small("", "  OPCODE [I1, I0]\n  STEP [S1, S0]\n  FLAGS S0\n"),
       "6:3: a linha S0 está em STEP e em FLAGS"},
      {Small("", "  OPCODE [I1, I0, I1]\n  STEP [S1, S0]\n"), "4:3: linha repetida em OPCODE: I1"},
      {Small("", "  STEP [S1, S0]\n"), "2:1: falta OPCODE: as linhas de endereço que trazem o opcode"},
      {Small("", "  OPCODE I0 I1\n"), "2:1: falta STEP: as linhas de endereço do contador de passos"},
      {Small("", "  OPCODE I1 I0\n  STEP S1 S0\n  FLAGS C\n  FETCH A, A, A, A, A\n"),
       "7:3: a busca tem 5 passos; o contador STEP conta 4"},
      {"ADDRESS S0 I0 B\nMICROCODE {\n  SIGNALS W[9]\n  OPCODE I0\n  STEP S0\n  SLICE B\n  "
       "SIGNALS V[8]\n}\n",
       "6:3: a palavra de 17 bits ocupa 3 fatias de 8 bits; 1 linha em SLICE escolhe 2"},
      {"ADDRESS S0 I0\nD0 = S0\nMICROCODE {\n  SIGNALS A\n  OPCODE I0\n  STEP S0\n}\n",
       "2:1: uma descrição com MICROCODE não tem equações: os passos dão os sinais"},
      {"ADDRESS S0 I0\nDATA Q\nMICROCODE {\n  SIGNALS A\n  OPCODE I0\n  STEP S0\n}\n",
       "2:6: com MICROCODE os bits de dados são os sinais de SIGNALS; tire a linha DATA"},
      {"ADDRESS S0 I0\nMICROCODE {\n  SIGNALS A\n  OPCODE I0\n  STEP S0\n",
       "2:1: MICROCODE sem '}' que o feche"},
      {"ADDRESS S0 I0\nMICROCODE\n  SIGNALS A\n}\n",
       "3:3: esperado '{' depois de MICROCODE, não 'SIGNALS'"},
      {"ADDRESS S0 I0\nMICROCODE {\n  SIGNALS A\n  OPCODE I0\n  STEP S0\n}\nMICROCODE {\n}\n",
       "7:1: MICROCODE aparece mais de uma vez (a primeira: linha 2)"},
      {"ADDRESS S0 I0\nMICROCODE {\n  SIGNALS A {\n}\n",
       "3:13: '{' dentro de MICROCODE, que ainda não se fechou"},
      {"MICROCODE {\n  SIGNALS A\n  OPCODE I0\n  STEP S0\n}\n",
       "sem CHIP, --device ou ADDRESS o tamanho da PROM não é conhecido"},
  };
  for (const TFaultCase& c : cases) {
    const TReadResult read = ReadDescription(c.text, std::nullopt, {});
    ASSERT_FALSE(read.ok) << c.text;
    const TFault& first = read.faults.front();
    const std::string got = first.line == 0 ? first.message
                                            : std::to_string(first.line) + ":" +
                                                  std::to_string(first.column) + ": " + first.message;
    EXPECT_EQ(got, c.fault) << c.text;
  }
}

TEST(Microcode, EveryFaultyStatementIsReportedOnceInOrder) {
  const TReadResult read = ReadDescription(Small("  X 1: Q\n  Y 2: IF Z THEN A\n  Z 9: A"),
                                           std::nullopt, {});
  ASSERT_FALSE(read.ok);
  ASSERT_EQ(read.faults.size(), 3u);
  EXPECT_EQ(read.faultCount, 3u);
  EXPECT_EQ(read.faults[0].line, 8u);
  EXPECT_EQ(read.faults[1].line, 9u);
  EXPECT_EQ(read.faults[2].line, 10u);
  EXPECT_EQ(read.faults[2].message, "o opcode 9 não cabe nas 2 linhas de OPCODE");

  // A faulty SIGNALS line: the names it would have declared are no faults of their own.
  const TReadResult quiet =
      ReadDescription(Small("  SIGNALS G H[x]\n  X 1: G H=1"), std::nullopt, {});
  ASSERT_FALSE(quiet.ok);
  EXPECT_EQ(quiet.faultCount, 1u);
  const TReadResult rest = ReadDescription(Small("  SIGNALS G[2]=9\n  X 1: G=1"), std::nullopt, {});
  ASSERT_EQ(rest.faultCount, 1u);
  EXPECT_EQ(rest.faults[0].message, "o valor 9 não cabe em G, de 2 bits");
}

} // namespace
