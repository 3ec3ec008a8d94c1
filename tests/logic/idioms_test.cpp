// What real PAL and GAL sources write, read with its meaning, left with a
// note, or refused with one fault at its place. Each fixture written for
// these tests, each image worked out by hand from the construct's rules.

#include "logic/logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace prombin::logic;

std::optional<TChipShape> NoCatalogue(std::string_view) { return std::nullopt; }

std::string Messages(const std::vector<TFault>& list) {
  std::string text;
  for (const TFault& item : list) {
    text += std::to_string(item.line) + ":" + std::to_string(item.column) + ": " + item.message + "\n";
  }
  return text;
}

struct TImageCase {
  const char* text;
  std::vector<std::uint8_t> image; // fill 00
};

void ExpectImages(const std::vector<TImageCase>& cases) {
  for (const TImageCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, &NoCatalogue);
    ASSERT_TRUE(read.ok) << Messages(read.faults);
    EXPECT_EQ(BuildImage(read.logic, 0x00).image, c.image);
  }
}

struct TFaultCase {
  const char* text;
  const char* faults; // every fault, "LINE:COLUMN: message\n" each
};

void ExpectFaults(const std::vector<TFaultCase>& cases) {
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, &NoCatalogue);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(Messages(read.faults), c.faults);
  }
}

// A range over a field whose bit numbers leave a gap holds only the values the
// field can take: over [A2, A0] (bits 2 and 0), [1..4] is 1 and 4, never 0 or
// 5. By address A2 A1 A0: f = 1 at 001 and 011, f = 4 at 100 and 110.
TEST(LogicIdioms, RangesOverAFieldWithAGap) {
  const std::vector<std::uint8_t> oneAndFour{0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x01, 0x00};
  ExpectImages({
      {"ADDRESS A0 A1 A2\nFIELD f = [A2, A0]\nD0 = f:[1..4]\n", oneAndFour},
      {"ADDRESS A0 A1 A2\nFIELD f = [A2, A0]\nD0 = f:1 + f:4\n", oneAndFour},
      {"ADDRESS A0 A1 A2\nTABLE [A2, A0] => D0 { [1..4] => 1; }\n", oneAndFour},
      // Without a gap every value between the ends: 1, 2, 3, 4.
      {"ADDRESS A0 A1 A2\nFIELD f = [A2..A0]\nD0 = f:[1..4]\n",
       {0x00, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00}},
      // The README's form, lines A13 A14 A15: page is 2000 where A13 alone of
      // the two is set, 8000 where A15 alone is, A000 with both.
      {"ADDRESS A13 A14 A15\nFIELD page = [A15, A13]\nD0 = page:[2000..8000]\n", oneAndFour},
      {"ADDRESS A13 A14 A15\nFIELD page = [A15, A13]\nD0 = page:[0..2000]\n",
       {0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00}},
      // A high end's 1s below the field still run to the end of a block.
      {"ADDRESS A13 A14 A15\nFIELD page = [A15, A13]\nD0 = page:[2000..9FFF]\n", oneAndFour},
  });
}

// Names are checked before a product that contradicts itself is dropped: the
// image would be right whatever they mean, but a typo goes unnoticed.
TEST(LogicIdioms, NamesInAProductThatContradictsItselfAreChecked) {
  ExpectFaults({
      {"ADDRESS A0 A1\nD0 = QZW99 * A0 * /A0 + A1\n", "2:6: nome desconhecido: QZW99\n"},
      {"ADDRESS A0 A1\nD0 = A1 + A0 * QZW99 * /A0\n", "2:16: nome desconhecido: QZW99\n"},
      {"ADDRESS A0 A1\nDATA D0 D1\nD0 = D1 * A0 * /A0 + A1\nD1 = A0\n",
       "3:6: D1 é um bit de dados, não uma linha de endereço (numa PROM as saídas não voltam às "
       "entradas)\n"},
      {"Name T; PIN 1 = A; PIN 19 = Y;\nY = A & !A & QZW99 # A;\n", "2:14: nome desconhecido: QZW99\n"},
  });
  // Names it knows: the product gives nothing, the rest is read.
  ExpectImages({{"ADDRESS A0 A1\nD0 = A1 * A0 * /A0 + A1\n", {0x00, 0x00, 0x01, 0x01}}});
}

// The truth table's filter names a register's data line as its column does.
TEST(LogicIdioms, AFilterNamesADotDColumn) {
  TNames names;
  names.address = {"ST1", "n17"};
  names.data = {"ST1.d", "Y"};
  // Rows (ST1 bit 0, n17 bit 1) 0..3 with D0 = ST1.d set at 1 and 2.
  const std::vector<std::uint8_t> image{0x00, 0x01, 0x01, 0x02};
  const TFilterResult filter = CompileFilter("ST1.d * /n17", names);
  ASSERT_TRUE(filter.ok) << filter.fault.message;
  EXPECT_EQ(filter.filter.Rows(image), std::vector<std::uint64_t>{0x2});
  // The present state beside it is the address line.
  EXPECT_EQ(CompileFilter("ST1 * /ST1.d", names).filter.Rows(image), std::vector<std::uint64_t>{0x8});
  const TFilterResult unknown = CompileFilter("Y.d + ST1", names);
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(std::pair(unknown.fault.column, unknown.fault.message),
            std::pair(std::size_t{1}, std::string("nome desconhecido: Y.d")));
}

// State machines as CUPL writes them: over a FIELD of the register lines,
// whose .d data lines take the next state. s0 s1 car on A0..A2, s0.d on D0:
// state 0 goes to 1 (D0 set), state 1 to 0, 2 and 3 have no PRESENT (0).
TEST(LogicIdioms, StateMachinesOverAFieldOfRegisterLines) {
  const std::vector<std::uint8_t> toggles{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  ExpectImages({
      {"ADDRESS s0 s1 car\nDATA s0.d s1.d busy\nFIELD st = [s1..0]\n"
       "SEQUENCE st { PRESENT 0 NEXT 1; PRESENT 1 NEXT 0; }\n",
       toggles},
      {"ADDRESS s0 s1 car\nDATA s0.d s1.d busy\nSEQUENCE [s1, s0] { PRESENT 0 NEXT 1; PRESENT 1 NEXT 0; }\n",
       toggles},
      // A .d line no equation gives takes the blank bit, as any data bit: busy = car on D2.
      {"ADDRESS s0 s1 car\nDATA s0.d s1.d busy\nbusy = car\n",
       {0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x04, 0x04}},
  });
  // Its own text names the lines of its dump (equations --names, the window's Ctrl+Shift+E).
  const TNamesResult names = ReadNames(
      "ADDRESS s0 s1 car\nDATA s0.d s1.d busy\nFIELD st = [s1..0]\n"
      "SEQUENCE st { PRESENT 0 NEXT 1; PRESENT 1 NEXT 0; }\n");
  ASSERT_TRUE(names.ok) << names.fault.message;
  EXPECT_EQ(names.names.address, (std::vector<std::string>{"s0", "s1", "car"}));
  EXPECT_EQ(names.names.data, (std::vector<std::string>{"s0.d", "s1.d", "busy"}));
  ASSERT_EQ(names.names.fields.size(), 1u);
  EXPECT_EQ(names.names.fields[0].lines, (std::vector<int>{1, 0}));
  // A plain name in both lists with no equation to drive it is still two lines.
  const TReadResult twice = ReadDescription("ADDRESS s0 car\nDATA s0\n", {}, &NoCatalogue);
  EXPECT_EQ(Messages(twice.faults), "2:6: nome declarado duas vezes: s0\n");
}

// The lines a source's pins give, as notes: a registered output is DATA Q.d,
// so the two lines pasted as a side file read the same image. EN on A0, Q on
// A1 (its present state, after the inputs); Q.d = Q $ EN: 00 01 01 00.
TEST(LogicIdioms, TheMappingNoteOfARegisteredOutputPastesBack) {
  const char* source = "Name Cnt; PIN 1 = CLK; PIN 2 = EN; PIN 14 = Q;\nQ.d = Q $ EN;\n";
  const TReadResult read = ReadDescription(source, {}, &NoCatalogue);
  ASSERT_TRUE(read.ok) << Messages(read.faults);
  EXPECT_EQ(Messages(read.notes),
            "0:0: sem DATA, as saídas seguem os pinos: DATA Q.d\n"
            "0:0: sem ADDRESS, as entradas que as equações leem seguem os pinos: ADDRESS EN Q\n");
  const std::vector<std::uint8_t> image{0x00, 0x01, 0x01, 0x00};
  EXPECT_EQ(BuildImage(read.logic, 0x00).image, image);
  const TNamesResult pasted = ReadNames("ADDRESS EN Q\nDATA Q.d\n");
  ASSERT_TRUE(pasted.ok) << pasted.fault.message;
  const TReadResult again = ReadDescription(source, {}, &NoCatalogue, &pasted.names);
  ASSERT_TRUE(again.ok) << Messages(again.faults);
  EXPECT_TRUE(again.notes.empty()) << Messages(again.notes);
  EXPECT_EQ(BuildImage(again.logic, 0x00).image, image);
}

// CUPL's based numbers as a bit's value: 'b'0, 'B'1, 'h'1. Y = !A on D0 (its
// pin comes first), X = A on D1; X.SP is left with a note.
TEST(LogicIdioms, BasedConstantsInAnEquation) {
  ExpectImages({
      {"Name T; PIN 1 = A; PIN 18 = Y; PIN 19 = X;\nX = A # 'b'0;\nX.SP = 'b'0;\n"
       "Y = 'h'1 & !A # 'B'0 & 'd'1;\n",
       {0x01, 0x02}},
  });
  ExpectFaults({
      {"Name T; PIN 1 = A; PIN 18 = Y; PIN 19 = X;\nY = A;\nX = A & 'h'F;\n",
       "3:9: constante inválida: 'h'F (uma expressão só aceita 0 ou 1)\n"},
      {"Name T; PIN 1 = A; PIN 18 = Y; PIN 19 = X;\nY = A;\nX = 'b'X;\n",
       "3:5: constante inválida: 'b'X (uma expressão só aceita 0 ou 1)\n"},
  });
}

// GALasm's own examples write a comment, or free text, after the GAL and the signature.
// X = A, Y = B on lines A B: 00 01 02 03.
TEST(LogicIdioms, GalasmFirstLinesWithCommentsOrText) {
  const char* rest = "A B C NC NC NC NC NC NC GND\nNC NC X Y NC NC NC NC NC VCC\nX = A\nY = B\n";
  for (const char* first : {"GAL16V8    ; this is the GAL type\nCounter    ; the signature\n",
                            "GAL16V8 a decoder, rev 2\nCounter board 3\n"}) {
    ExpectImages({{(std::string(first) + rest).c_str(), {0x00, 0x01, 0x02, 0x03}}});
  }
}

// A text that does not read says which language it was taken for, and why.
TEST(LogicIdioms, AFaultyTextSaysWhichLanguageItWasTakenFor) {
  struct TCase {
    const char* text;
    const char* note;
  };
  const TCase cases[] = {
      {"GAL16V8\nSIG\nA B\n", "o texto foi lido como GALasm: a linha 1 nomeia o GAL"},
      {"/* a\n b */\nName X;\nPIN 1 = A;\nY = Q;\n",
       "o texto foi lido como CUPL pela linha 3 (um cabeçalho que termina em ';', um PIN n = ...)"},
      {"GAL16V8 = X\nSIG\n",
       "o texto foi lido como descrição do prombin, não como GALasm: no GALasm a primeira linha "
       "traz o GAL e depois só um comentário ou texto livre, nunca '='"},
      {"Name X\nY = A\n",
       "o texto foi lido como descrição do prombin, não como CUPL: nenhuma linha do cabeçalho do "
       "CUPL termina em ';', nem há PIN n = ..."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, &NoCatalogue);
    ASSERT_FALSE(read.ok);
    ASSERT_FALSE(read.notes.empty());
    EXPECT_EQ(Messages({read.notes.front()}), std::string("0:0: ") + c.note + "\n");
  }
  // A description's faults need no such word.
  EXPECT_TRUE(ReadDescription("ADDRESS A\nD0 = Q\n", {}, &NoCatalogue).notes.empty());
}

// "f:[v]" is the value v; a range's end with X digits runs to its lowest
// value (low end) or its highest (high end), as a number with X is a range.
TEST(LogicIdioms, OneValueInBracketsAndXInARangesEnds) {
  ExpectImages({
      // f = 2 at address 2 (D0), f = 3 at 3 (D1).
      {"ADDRESS A0 A1\nFIELD f = [A1..0]\nD0 = f:[2]\nD1 = f:'b'[11]\n", {0x00, 0x00, 0x01, 0x02}},
      // [1XXX..2XXX] is 1000..2FFF: f = 1 and 2 (D0); [0XXX..0XXX] is f = 0 (D1).
      {"ADDRESS A12 A13\nFIELD f = [A13..A12]\nD0 = f:[1XXX..2XXX]\nD1 = f:[0XXX..0XXX]\n",
       {0x02, 0x01, 0x01, 0x00}},
      // In a TABLE too: [00XX..02XX] over [A9..A8] is 0000..02FF, the values 0, 1, 2.
      {"ADDRESS A8 A9\nTABLE [A9..A8] => D0 { [00XX..02XX] => 1; }\n", {0x01, 0x01, 0x01, 0x00}},
  });
}

// CUPL's MIN (a minimisation level) is read and left with a note at its place.
TEST(LogicIdioms, MinIsLeftWithANote) {
  const TReadResult read = ReadDescription(
      "Name T; PIN 1 = A; PIN 19 = X; PIN 18 = Y;\nMIN X = 4; MIN [X, Y].d = 0;\nX = A; Y = !A;\n",
      {}, &NoCatalogue);
  ASSERT_TRUE(read.ok) << Messages(read.faults);
  EXPECT_EQ(BuildImage(read.logic, 0x00).image, (std::vector<std::uint8_t>{0x01, 0x02}));
  EXPECT_NE(Messages(read.notes).find(
                "2:1: MIN X fica de fora: uma PROM guarda cada palavra, nada nela se minimiza\n"
                "2:12: MIN [X, Y].d fica de fora: uma PROM guarda cada palavra, nada nela se minimiza\n"),
            std::string::npos)
      << Messages(read.notes);
  ExpectFaults({{"Name T; PIN 1 = A; PIN 19 = X;\nMIN X = 9;\nX = A;\n",
                 "2:7: esperado MIN X = nível (0 a 4)\n"}});
}

// What a PROM's reading has no form for is refused with one fault that names
// it; what it has no use for is left with a note.
TEST(LogicIdioms, StatementsWithoutAFormHereAreNamed) {
  const std::string pins = "Name T; PIN 1 = A; PIN 2 = B; PIN 19 = X; PIN 18 = Y;\nY = B;\n";
  ExpectFaults({
      {"Name T; PIN = A; PIN 19 = X; PIN 2 = B;\nX = B;\n",
       "1:9: PIN sem número (a escolha do ajustador): dê o número do pino\n"},
      {(pins + "CONDITION { IF A OUT X; }\n").c_str(),
       "3:1: CONDITION não é lido: escreva cada saída como equação (NOME = ...)\n"},
      {(pins + "APPEND X = A;\nX = B;\n").c_str(),
       "3:1: APPEND não é lido: junte os termos na equação do nome (NOME = ... # ...)\n"},
      {(pins + "FUNCTION f(a) { f = a; }\n").c_str(),
       "3:1: FUNCTION não é lido: escreva a expressão onde ela é usada\n"},
  });
  const TReadResult property =
      ReadDescription(pins + "property ATMEL { JTAG = OFF };\nX = A;\n", {}, &NoCatalogue);
  ASSERT_TRUE(property.ok) << Messages(property.faults);
  EXPECT_NE(Messages(property.notes)
                .find("3:1: property fica de fora: é do ajustador do CPLD, uma PROM não o usa\n"),
            std::string::npos)
      << Messages(property.notes);
}

// A $DEFINE of a list or a range stands for it wherever a list or a value may
// stand, in blocks too; in MICROCODE every $DEFINEd name stands for its value.
TEST(LogicIdioms, DefinesOfListsAndRangesAndInsideBlocks) {
  ExpectImages({
      // Lines A12 A13. P: f in 0000..1FFF (f = 0 or 1000: addresses 0, 1); Q: A13 alone
      // (address 2); R, a TABLE over the list: ROM's values again. 05 05 02 00.
      {"$DEFINE ROM [0000..1FFF]\n$DEFINE BUS [A13..A12]\n$DEFINE ONE 1\nADDRESS A12 A13\n"
       "DATA P Q R\nFIELD f = BUS\nP = f:ROM\nQ = BUS:2000\nTABLE BUS => R { ROM => ONE; }\n",
       {0x05, 0x05, 0x02, 0x00}},
      // SIGNALS A B: A bit 1, B bit 0; step = S1 S0, op = I1 I0. Step 0 of every opcode
      // asserts A (02); LD, opcode LOAD = 1, asserts B at its step 1 (address 5).
      {"ADDRESS S0 S1 I0 I1\nFIELD step = [S1..S0]\nFIELD op = [I1..I0]\n$DEFINE LOAD 1\n"
       "MICROCODE {\n  SIGNALS A B\n  OPCODE op\n  STEP step\n  FETCH A\n  NOP 0:\n  LD LOAD: B\n}\n",
       {0x02, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
        0x00}},
  });
  // A use before the $DEFINE is the name itself.
  ExpectFaults({{"ADDRESS A12 A13\nFIELD f = [A13..A12]\nD0 = f:ROM\n$DEFINE ROM [0000..1FFF]\n",
                 "3:6: valor inválido para o campo f: ROM (dígitos hexadecimais, X para os que não "
                 "importam)\n"}});
}

// $INCLUDE: the file takes the line's place; faults in it carry its name and
// its own lines. The files here are a table; finding them by path is the
// caller's (prombin-cli's and the window's tests do it on disk).
TEST(LogicIdioms, IncludedFilesAndTheirFaults) {
  std::map<std::string, std::string> files;
  TIncludes includes;
  includes.file = "main.pld";
  includes.read = [&](const std::string& from, const std::string& name) {
    TIncludedFile file;
    file.path = name;
    const auto found = files.find(name);
    if (found == files.end()) {
      file.error = "não existe (de " + from + ")";
      return file;
    }
    file.ok = true;
    file.text = found->second;
    return file;
  };
  const auto read = [&](const std::string& text, const TIncludes* with) {
    return ReadDescription(text, {}, &NoCatalogue, nullptr, with);
  };
  const std::string main = "Name T;\nPIN 1 = A; PIN 2 = B;\n$INCLUDE outs.h\nX = A & B;\n";
  files["outs.h"] = "PIN 19 = X;\nPIN 18 = Y;\n$include \"more.h\";\n";
  // Y = A # B on D0 (pin 18 first), X = A & B on D1.
  files["more.h"] = "Y = A # B;\n";
  const TReadResult whole = read(main, &includes);
  ASSERT_TRUE(whole.ok) << Messages(whole.faults);
  EXPECT_EQ(BuildImage(whole.logic, 0x00).image, (std::vector<std::uint8_t>{0x00, 0x01, 0x01, 0x03}));

  struct TCase {
    const char* more;   // more.h
    const char* fault;  // the first fault, "FILE:LINE:COLUMN: message" (FILE empty: main.pld)
  };
  const TCase cases[] = {
      {"\n\nY = A # Q;\n", "more.h:3:9: nome desconhecido: Q"},
      {"$INCLUDE outs.h\n", "more.h:1:1: $INCLUDE em laço: main.pld → outs.h → more.h → outs.h"},
      {"$INCLUDE gone.h\n", "more.h:1:1: $INCLUDE gone.h: não existe (de more.h)"},
      {"$INCLUDE\n", "more.h:1:1: falta o nome do arquivo depois de $INCLUDE"},
      // In a comment it is no $INCLUDE.
      {"/*\n$INCLUDE gone.h */\n// $INCLUDE gone.h\nY = Q;\n", "more.h:4:5: nome desconhecido: Q"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.more);
    files["more.h"] = c.more;
    const TReadResult faulty = read(main, &includes);
    ASSERT_FALSE(faulty.ok);
    EXPECT_EQ(faulty.fault.file + ":" + Messages({faulty.fault}), std::string(c.fault) + "\n");
  }
  // Bounded: files inside files (main.pld's outs.h is the first of 8), and the size of the whole.
  for (int i = 0; i < 12; ++i) files["d" + std::to_string(i)] = "$INCLUDE d" + std::to_string(i + 1) + "\n";
  files["more.h"] = "$INCLUDE d0\n";
  EXPECT_EQ(read(main, &includes).fault.message,
            "$INCLUDE d6: arquivos incluídos uns nos outros demais (mais de 8)");
  files["more.h"] = std::string(std::size_t{16} << 20, ' ');
  files["outs.h"] = "$INCLUDE more.h\n";
  EXPECT_EQ(read(main, &includes).fault.message,
            "$INCLUDE more.h: o texto com os arquivos incluídos passa de 16 MiB");
  // A text with no file of its own has no folder to find them in.
  const TReadResult alone = read(main, nullptr);
  ASSERT_FALSE(alone.ok);
  EXPECT_EQ(Messages({alone.fault}),
            "3:1: $INCLUDE outs.h: o texto não tem nome de arquivo, e o arquivo se acha a partir "
            "dele (salve o texto num arquivo)\n");
}

// PINNODE and NODE: a buried node is an intermediate, or with .d a register,
// which takes lines after the pins'.
TEST(LogicIdioms, BuriedNodesAreIntermediatesOrRegisters) {
  // DATA X N.d, ADDRESS A N: N.d = A, X = N (its present state): 00 02 01 03.
  const TReadResult reg = ReadDescription(
      "Name T; PIN 1 = A; PIN 19 = X;\nPINNODE 30 = N;\nN.d = A;\nX = N;\n", {}, &NoCatalogue);
  ASSERT_TRUE(reg.ok) << Messages(reg.faults);
  EXPECT_EQ(reg.logic.names.data[1], "N.d");
  EXPECT_EQ(reg.logic.names.address, (std::vector<std::string>{"A", "N"}));
  EXPECT_EQ(BuildImage(reg.logic, 0x00).image, (std::vector<std::uint8_t>{0x00, 0x02, 0x01, 0x03}));
  // X = M = !A: 01 00, M no line of its own.
  ExpectImages({{"Name T; PIN 1 = A; PIN 19 = X;\nNODE M;\nM = !A;\nX = M;\n", {0x01, 0x00}},
                {"Name T; PIN 1 = A; PIN 19 = X;\nPINNODE [25..26] = [M, K];\nM = !A;\nK = M;\nX = K;\n",
                 {0x01, 0x00}}});
}

// A FIELD may list names no pin declares (FIELD address = [A15..0] over pins
// A15..A12): fine where a value leaves their bits open, a fault naming the
// name where it needs one. Lines A15 A14 A13 A12 on A0..A3 (pins 1 to 4).
TEST(LogicIdioms, AFieldWithNamesNoPinDeclares) {
  const std::string pins = "Name T; PIN [1..4] = [A15..A12]; PIN 19 = X;\nFIELD address = [A15..0];\n";
  std::vector<std::uint8_t> a15(16), a15NotA14(16);
  for (std::size_t a = 0; a < 16; ++a) {
    a15[a] = (a & 1) != 0 && (a >> 1) == 0; // 8000..8FFF: A15 alone
    a15NotA14[a] = (a & 3) == 1;            // 8000..BFFF: A15 and not A14
  }
  ExpectImages({{(pins + "X = address:[8000..8FFF];\n").c_str(), a15},
                {(pins + "X = address:8XXX;\n").c_str(), a15},
                {(pins + "X = address:[8000..BFFF];\n").c_str(), a15NotA14}});
  const std::string why = " não é linha da PROM (nenhum pino o declara): o valor de address precisa "
                          "deixá-lo livre (X nesse bit, ou um intervalo que o cubra inteiro)\n";
  ExpectFaults({{(pins + "X = address:8000;\n").c_str(), ("3:5: A11" + why).c_str()},
                {(pins + "X = address:[8800..8FFF];\n").c_str(), ("3:5: A11" + why).c_str()},
                {(pins + "X = address:[8000..8FF0];\n").c_str(), ("3:5: A11" + why).c_str()}});
  // Where names carry no numbers a missing line's bit is unknown: still a fault.
  ExpectFaults({{"Name T; PIN 1 = A; PIN 19 = X;\nFIELD f = [A, B];\nX = f:[0..3];\n",
                 "2:15: nome desconhecido: B\n"}});
}

// A text saved as UTF-16 (BOM first) reads as its UTF-8, with a note; its
// places count characters as ever. D0 = A0 * A1 over A0 A1: 00 00 00 01.
TEST(LogicIdioms, Utf16TextReadsWithANote) {
  const auto utf16 = [](const std::string& ascii, bool little) {
    std::string wide = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) {
      wide += little ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return wide;
  };
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little);
    const TReadResult read = ReadDescription(utf16("ADDRESS A0 A1\nD0 = A0 * A1\n", little), {}, &NoCatalogue);
    ASSERT_TRUE(read.ok) << Messages(read.faults);
    EXPECT_EQ(BuildImage(read.logic, 0x00).image, (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(Messages(read.notes), "0:0: o texto está em UTF-16: lido como UTF-8\n");
    EXPECT_EQ(Messages(ReadDescription(utf16("ADDRESS A0\nD0 = Q\n", little), {}, &NoCatalogue).faults),
              "2:6: nome desconhecido: Q\n");
  }
  // An odd byte count, or a surrogate alone: one fault that says what the text is.
  for (const std::string& text : {std::string("\xFF\xFE" "A", 3), std::string("\xFF\xFE\x00\xD8", 4)}) {
    EXPECT_EQ(Messages(ReadDescription(text, {}, &NoCatalogue).faults),
              "0:0: o texto está em UTF-16 (seu BOM o diz), mas não é UTF-16 válido\n");
  }
}

// CUPL's list equations: each name its own of the right side's, or each the
// whole expression. Pins give DATA Y X (pin 18 first) over lines A B.
TEST(LogicIdioms, ListEquations) {
  const std::string pins = "Name T; PIN 1 = A; PIN 2 = B; PIN 19 = X; PIN 18 = Y;\n";
  ExpectImages({
      // X = A, Y = !B, by address BA: 00: Y 01; 01: X Y 03; 10: 00; 11: X 02.
      {(pins + "[X, Y] = [A, !B];\n").c_str(), {0x01, 0x03, 0x00, 0x02}},
      // Both A & B: 03 at address 3 only.
      {(pins + "[X, Y] = A & B;\n").c_str(), {0x00, 0x00, 0x00, 0x03}},
  });
  // Registered: X.d = A, Y.d = B; lines A B (the registers read by nothing).
  const TReadResult reg = ReadDescription(pins + "[X, Y].d = [A, B];\n", {}, &NoCatalogue);
  ASSERT_TRUE(reg.ok) << Messages(reg.faults);
  EXPECT_EQ(reg.logic.names.data[0], "Y.d");
  EXPECT_EQ(BuildImage(reg.logic, 0x00).image, (std::vector<std::uint8_t>{0x00, 0x02, 0x01, 0x03}));
  ExpectFaults({{(pins + "Y = A;\n[X, Y] = [A];\n").c_str(), "3:10: 2 nomes à esquerda e 1 à direita\n"}});
}

// PALASM 4: its header lines passed over, PIN n NAME with its storage word,
// EQUATIONS, and SIMULATION left with a note. DATA Q.d X (pins 14, 19),
// ADDRESS A B Q: X = A * /B, Q.d = A + Q.
TEST(LogicIdioms, Palasm4Sources) {
  const TReadResult read = ReadDescription(
      "TITLE    decoder\nPATTERN  dec1\nREVISION 1.0\nAUTHOR   me\nCOMPANY  x\nDATE     1/1/90\n"
      "CHIP  decoder  PAL16R4\n; pins\nPIN  1  CLK   COMBINATORIAL\nPIN  2  A   COMBINATORIAL ; in\n"
      "PIN  3  B   COMBINATORIAL\nPIN 19  X   COMBINATORIAL\nPIN 14  Q   REGISTERED\nEQUATIONS\n"
      "X = A * /B\nQ := A + Q\nSIMULATION\nSETF A /B\nCHECK X\n",
      {}, &NoCatalogue);
  ASSERT_TRUE(read.ok) << Messages(read.faults);
  EXPECT_EQ(read.logic.names.address, (std::vector<std::string>{"A", "B", "Q"}));
  EXPECT_EQ(BuildImage(read.logic, 0x00).image,
            (std::vector<std::uint8_t>{0x00, 0x03, 0x00, 0x01, 0x01, 0x03, 0x01, 0x01}));
  EXPECT_NE(Messages(read.notes).find(
                "17:1: SIMULATION fica de fora: os vetores de teste são os de simulate\n"),
            std::string::npos)
      << Messages(read.notes);
  // Without TITLE or PATTERN first, DATE is no header here: a bit so named.
  ExpectFaults({{"ADDRESS A\nDATE x\n", "2:6: esperado '=' depois de DATE, não 'x'\n"}});
}

} // namespace
