// PAL and GAL sources read as they are: CUPL (headers, PIN, ';' ending
// statements, $DEFINE, base prefixes), GALasm (device, signature, pin rows,
// DESCRIPTION), PALASM (its CHIP title, ":="). Small sources written for these
// tests; each image worked out from the source's meaning alone, by hand.

#include "logic/logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace prombin::logic;

// P8: 3 address lines, 8 bits, blank 00.
std::optional<TChipShape> Catalogue(std::string_view part) {
  if (part == "P8") return TChipShape{"P8", 3, 8, 0x00};
  return std::nullopt;
}

std::string Messages(const std::vector<TFault>& list) {
  std::string text;
  for (const TFault& item : list) {
    text += std::to_string(item.line) + ":" + std::to_string(item.column) + ": " + item.message + "\n";
  }
  return text;
}

struct TSourceCase {
  const char* name;
  const char* text;
  std::vector<std::string> address; // the lines' names, A0 first
  std::vector<std::string> data;    // D0 first, those named
  std::vector<std::uint8_t> image;  // fill 00 for bits no equation gives
  std::vector<const char*> notes;   // each note's message, in order
};

const char* kCuplDecoder = R"(Name     Decoder ;
PartNo   00 ;
Date     15/12/25 ;
Revision 01 ;
Designer Someone ;
Company  None ;
Assembly None ;
Location  ;
Device   g16v8 ;

/* inputs */
PIN [2..5] = [A15..A12] ;
PIN 6 = !MREQ ;
PIN 7 = CLK ;
/* outputs: active low */
PIN 19 = !ROMCS ;
PIN 18 = !RAMCS ;

field addr = [A15..A12] ;
ROMCS = MREQ & addr:[0000..3FFF] ;
RAMCS = MREQ & addr:[8000..FFFF] ; // upper half
)";

const char* kGalasm = R"(GAL16V8
DECODE
A    B    C    NC   NC   NC   NC   NC   NC   GND
NC   /K   NC   Y1   Y2   Y3   NC   NC   NC   VCC

Y1 = A * B + /C
/Y2 = A * /K    ; K is active low: /K is its pin high
Y3.T = B
Y3.E = C

DESCRIPTION
free text, not read: A = B
)";

const char* kPalasm = R"(CHIP count PAL16R4
ADDRESS Q1 Q0 CLR
DATA Q0.d Q1.d
Q0 := /Q0 * /CLR
Q1 := (Q1 $ Q0) * /CLR
)";

const char* kIntermediates = R"(Name X; PIN [1..3] = [A, B, C];
PIN 19 = Y;
T1 = A & B; T2 = T1 # C;
Y = !T2;
)";

const char* kSections = R"(header:
Name Misc; Device virtual;
pld:
pin 1 = A; PIN 2 = B; Pin 3 = C;
PIN 19 = Y; PIN 18 = Z; PIN 17 = W;
Y = A &
    B # GND; Z = A # B & VCC;
W.oe = C; W = [A, B]:'b'10;
simulator:
ORDER: A, B, Y;
VECTORS:
00 L
)";

TEST(LogicSources, ReadAsTheyAre) {
  const TSourceCase cases[] = {
      // A0..A3 = A15..A12, A4 the pin of MREQ (true when low); CLK no equation reads.
      {"CUPL decoder", kCuplDecoder,
       {"A15", "A14", "A13", "A12", "MREQ"},
       {"RAMCS", "ROMCS"},
       {0x01, 0x02, 0x03, 0x02, 0x01, 0x02, 0x03, 0x02, 0x01, 0x02, 0x03, 0x02, 0x01, 0x02, 0x03,
        0x02, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03,
        0x03, 0x03},
       {"sem DATA, as saídas seguem os pinos: DATA RAMCS ROMCS",
        "sem ADDRESS, as entradas que as equações leem seguem os pinos: ADDRESS A15 A14 A13 A12 "
        "MREQ"}},
      {"GALasm", kGalasm,
       {"A", "B", "C", "K"},
       {"Y1", "Y2", "Y3"},
       {0x03, 0x03, 0x07, 0x07, 0x02, 0x02, 0x06, 0x07, 0x03, 0x01, 0x07, 0x05, 0x02, 0x00, 0x06,
        0x05},
       {"sem DATA, as saídas seguem os pinos: DATA Y1 Y2 Y3",
        "sem ADDRESS, as entradas que as equações leem seguem os pinos: ADDRESS A B C K",
        "Y3.E fica de fora: o pino de habilitação da PROM faz esse papel"}},
      // Q0 and Q1 feed registers read back on A1 and A0.
      {"PALASM", kPalasm,
       {"Q1", "Q0", "CLR"},
       {"Q0.d", "Q1.d"},
       {0x01, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00},
       {}},
      {"intermediate names substituted", kIntermediates,
       {"A", "B", "C"},
       {"Y"},
       {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00},
       {"sem DATA, as saídas seguem os pinos: DATA Y",
        "sem ADDRESS, as entradas que as equações leem seguem os pinos: ADDRESS A B C"}},
      // Y reads the output X on a second line: read again from Y, its '+' line
      // is a continuation, not GALasm's signature line.
      {"GALasm, an output read on a continuation line",
       "GAL16V8\nT\nA B C D E F G H I GND\nNC NC NC NC NC NC X Y NC VCC\nX = A * B\nY = X\n  + C\n",
       {"A", "B", "C"},
       {"X", "Y"},
       {0x00, 0x00, 0x00, 0x03, 0x02, 0x02, 0x02, 0x03},
       {"sem DATA, as saídas seguem os pinos: DATA X Y",
        "sem ADDRESS, as entradas que as equações leem seguem os pinos: ADDRESS A B C"}},
      // W = A & !B; Y = A & B; Z = A # B.
      {"sections, several statements a line", kSections,
       {"A", "B"},
       {"W", "Z", "Y"},
       {0x00, 0x03, 0x02, 0x06},
       {"sem DATA, as saídas seguem os pinos: DATA W Z Y",
        "sem ADDRESS, as entradas que as equações leem seguem os pinos: ADDRESS A B",
        "W.OE fica de fora: o pino de habilitação da PROM faz esse papel"}},
  };
  for (const TSourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TReadResult read = ReadDescription(c.text, {}, &Catalogue);
    ASSERT_TRUE(read.ok) << Messages(read.faults);
    EXPECT_EQ(read.logic.names.address, c.address);
    for (std::size_t bit = 0; bit < c.data.size(); ++bit) {
      EXPECT_EQ(read.logic.names.data[bit], c.data[bit]) << bit;
    }
    const TImageResult image = BuildImage(read.logic, 0x00);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.image, c.image);
    ASSERT_EQ(read.notes.size(), c.notes.size()) << Messages(read.notes);
    for (std::size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(read.notes[i].message, c.notes[i]);
  }
}

// What the board around the PROM holds: registers (a .d line, its present
// state on an address line), their reset and the state codes' names.
TEST(LogicSources, RegistersResetAndStateNames) {
  const TReadResult read = ReadDescription(R"(Name Counter; Device virtual;
PIN 1 = CLK; PIN 2 = !RST; PIN 3 = EN;
PIN [14..15] = [Q0..1];
$define S0 'b'00
$define S3 'b'11
FIELD state = [Q1..0];
Q0.d = !Q0 & EN # Q0 & !EN;
Q1.d = (Q1 $ (Q0 & EN));
state.ar = RST;
)", {}, &Catalogue);
  ASSERT_TRUE(read.ok) << Messages(read.faults);
  // The registered outputs read back come after the inputs; CLK and RST are no PROM lines.
  EXPECT_EQ(read.logic.names.address, (std::vector<std::string>{"EN", "Q0", "Q1"}));
  const TImageResult image = BuildImage(read.logic, 0x00);
  EXPECT_EQ(image.image, (std::vector<std::uint8_t>{0x00, 0x01, 0x01, 0x02, 0x02, 0x03, 0x03, 0x00}));
  const TSequential& sequential = read.logic.sequential;
  ASSERT_EQ(sequential.registers.size(), 2u);
  EXPECT_EQ(sequential.registers[0].dataBit, 0);
  EXPECT_EQ(sequential.registers[0].stateLine, 1);
  EXPECT_EQ(sequential.registers[0].name, "Q0");
  EXPECT_EQ(sequential.registers[1].stateLine, 2);
  EXPECT_EQ(sequential.resetInput, "RST");
  EXPECT_TRUE(sequential.resetActiveLow); // RST's pin is active-low
  EXPECT_EQ(sequential.stateNames, (std::vector<std::pair<std::string, std::uint64_t>>{{"S0", 0}, {"S3", 3}}));
  // A register no address line reads, used as an input.
  const TReadResult unread = ReadDescription(
      "ADDRESS A\nDATA Q.d Y\nQ.d = A\nY = Q\n", {}, &Catalogue);
  ASSERT_FALSE(unread.ok);
  EXPECT_EQ(unread.fault.message.rfind("Q é a saída de um registrador que nenhuma linha", 0), 0u);
}

struct TFaultCase {
  const char* text;
  std::size_t line;
  std::size_t column;
  const char* message; // its start
};

TEST(LogicSources, FaultsWithTheirPlace) {
  const TFaultCase cases[] = {
      {"Name X; PIN [1..3] = [A, B, C];\nPIN 19 = Y;\nT1 = T2 & A; T2 = T1 # B;\nY = T1;\n", 3, 19,
       "as equações se usam em laço: T1 → T2 → T1"},
      {"Name X; PIN 2 = A; PIN [18..19] = [Z, Y];\nY.T = A; Z = A;\n", 2, 1,
       "Y.T: flip-flop que não é D; uma PROM alimenta registradores D"},
      {"Name X; PIN 2 = A; PIN [18..19] = [Y, Z];\nT = A & Q;\nY = T; Z = !T;\n", 2, 9,
       "nome desconhecido: Q"}, // once, though two equations use T
      {"ADDRESS A\nDATA Q.d\nQ = A\n", 3, 1, "Q.d em DATA pede um registrador: Q.d = ..."},
      {"GAL16V8\nSIG\nA B\n", 3, 4, "esperado o nome do pino 3 do GAL16V8, não o fim do texto"},
      {"Name X;\nPIN [2..3] = [A, B, C];\n", 2, 5, "2 pinos e 3 nomes"},
      {"Name X;\nPIN 2 = A; PIN 2 = B;\n", 2, 16, "pino 2 declarado duas vezes"},
      // $include is read (idioms_test.cpp); the rest of CUPL's preprocessor is not.
      {"Name X; PIN 2 = A; PIN 19 = Y;\n$ifdef other\nY = A;\n", 2, 1,
       "diretiva não aceita: $ifdef"},
      {"Name X; PIN 2 = A; PIN [18..19] = [Z, Y];\nY = A\nY = !A; Z = A;\n", 3, 1,
       "esperado ';', não 'Y'"},
      {"$define X 1 + 2\nADDRESS A\nD0 = A\n", 1, 11, "o valor de $DEFINE precisa ser um nome ou um número"},
      {"ADDRESS A0 A1\nFIELD f = [A1..0]\nD0 = f:'b'2\n", 3, 6, "valor inválido para o campo f: 'b'2"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, &Catalogue);
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(read.faults.size(), 1u) << Messages(read.faults);
    EXPECT_EQ(std::pair(read.fault.line, read.fault.column), std::pair(c.line, c.column));
    EXPECT_EQ(read.fault.message.substr(0, std::string(c.message).size()), c.message)
        << read.fault.message;
  }
}

// Outside CUPL ';' starts a comment: a statement after it is not read, and said.
TEST(LogicSources, SemicolonsByTheTextsKind) {
  const TReadResult plain = ReadDescription("ADDRESS A0 A1\nD0 = A0 & A1; D1 = A1\n", {}, &Catalogue);
  ASSERT_TRUE(plain.ok);
  ASSERT_EQ(plain.notes.size(), 1u);
  EXPECT_EQ(Messages(plain.notes),
            "2:13: o ';' começa um comentário (o texto não é CUPL): D1 = A1 não é lido\n");
  EXPECT_FALSE(plain.logic.bits[1].given);
  // A comment that reads as none is no note; equations prints such comments.
  EXPECT_TRUE(ReadDescription("ADDRESS A0\nD0 = A0 ; mínimo\nD1 = A0 ; 8000-87FF\n", {}, &Catalogue)
                  .notes.empty());
  // With a CUPL header, both statements.
  const TReadResult cupl =
      ReadDescription("Name T;\nADDRESS A0 A1;\nD0 = A0 & A1; D1 = A1;\n", {}, &Catalogue);
  ASSERT_TRUE(cupl.ok) << Messages(cupl.faults);
  EXPECT_TRUE(cupl.notes.empty());
  EXPECT_TRUE(cupl.logic.bits[1].given);
}

// A ';' comment alone on its line is one outside CUPL, inside a block too, and no note.
TEST(LogicSources, ACommentAloneOnItsLineIsNoStatement) {
  const TReadResult read = ReadDescription(
      "ADDRESS A0 A1\n; D1 = A0 is wired by hand\n  ; D1 = A1\nTABLE [A1, A0] => [D0] {\n"
      "  ; 3 => 0\n  0 => 1\n}\n", {}, &Catalogue);
  ASSERT_TRUE(read.ok) << Messages(read.faults);
  EXPECT_TRUE(read.notes.empty()) << Messages(read.notes);
  EXPECT_FALSE(read.logic.bits[1].given);
}

// A side file's names (--names) in place of the source's: an output it leaves out, a note.
TEST(LogicSources, NamesFromASideFile) {
  const TNamesResult names = ReadNames("ADDRESS B A\nDATA Z\n");
  ASSERT_TRUE(names.ok);
  const TReadResult read = ReadDescription(
      "Name X; PIN [2..3] = [A, B];\nPIN [18..19] = [Y, Z];\nY = A & B; Z = A & !B;\n", {},
      &Catalogue, &names.names);
  ASSERT_TRUE(read.ok) << Messages(read.faults);
  EXPECT_EQ(read.logic.names.address, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(Messages(read.notes), "3:1: Y não está em DATA: sua equação fica de fora\n");
  EXPECT_EQ(BuildImage(read.logic, 0x00).image, (std::vector<std::uint8_t>{0, 0, 1, 0}));
}

// A Device the catalogue knows is the part, as a CHIP line; one it does not is left.
TEST(LogicSources, ADeviceTheCatalogueKnows) {
  const TReadResult read = ReadDescription("Name X; Device P8;\nPIN 2 = A;\nPIN 19 = Y;\nY = !A;\n",
                                           {}, &Catalogue);
  ASSERT_TRUE(read.ok) << Messages(read.faults);
  EXPECT_EQ(read.logic.shape.part, "P8");
  ASSERT_TRUE(read.chipLine);
  EXPECT_EQ(read.chipLine->part, "P8");
  // P8's blank (00) for the bits no equation gives; A1 and A2 keep their names.
  EXPECT_EQ(BuildImage(read.logic, {}).image,
            (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_FALSE(ReadDescription(kCuplDecoder, {}, &Catalogue).chipLine); // g16v8
}

} // namespace
