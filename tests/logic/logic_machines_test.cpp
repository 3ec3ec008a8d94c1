// TABLE and SEQUENCE: images against data/machines/expected.txt (worked out by
// data/machines/expected.py from the rules, not from this code), the words
// they leave open for equations, the notes they give, and their faults with
// line and column.

#include "logic/logic.h"
#include "logic/simulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace prombin::logic;

std::map<std::string, std::string> Expected() {
  std::ifstream in(std::string(PROMBIN_LOGIC_DATA) + "/machines/expected.txt");
  std::map<std::string, std::string> expected;
  std::string name, hex;
  while (in >> name >> hex) expected[name] = hex;
  return expected;
}

std::string Hex(const std::vector<std::uint8_t>& image) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : image) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

// The addresses of one bit's set, lowest first.
std::vector<unsigned> Addresses(const std::vector<std::uint64_t>& set) {
  std::vector<unsigned> addresses;
  for (std::size_t w = 0; w < set.size(); ++w) {
    for (unsigned b = 0; b < 64; ++b) {
      if ((set[w] >> b) & 1) addresses.push_back(static_cast<unsigned>(w * 64 + b));
    }
  }
  return addresses;
}

TReadResult Read(const std::string& text) {
  TReadResult read = ReadDescription(text, {}, {});
  EXPECT_TRUE(read.ok) << read.fault.line << ":" << read.fault.column << ": "
                       << read.fault.message;
  return read;
}

struct TFixture {
  const char* name;
  const char* text;
};

const TFixture kFixtures[] = {
    {"table_basic",
     "ADDRESS A0 A1 A2 A3\n"
     "TABLE [A3..A0] => [D3..D0] {\n"
     "  0 => 1;\n"
     "  1 => 2;\n"
     "  [4..7] => A;\n"
     "  [8..B] => F;\n"
     "  C => 3;\n"
     "}\n"},
    // Values line up with the names' numbers: port:40 is A6 = 1. A row that
    // repeats another's output where they meet is no conflict.
    {"table_field",
     "ADDRESS A0 A1 A2 A3 A4 A5 A6 A7\n"
     "FIELD port = [A7..A4]\n"
     "TABLE port => [D1..D0] {\n"
     "  [00..3F] => 1;\n"
     "  40 => 2;\n"
     "  [80..FF] => 3;\n"
     "  9X => 3;\n"
     "}\n"},
    {"table_inverted",
     "ADDRESS A0 A1\n"
     "DATA D0 D1\n"
     "TABLE [A1..A0] => [!D1, D0] {\n"
     "  0 => 3;\n"
     "  1 => 1;\n"
     "}\n"},
    {"counter",
     "ADDRESS EN Q0 Q1\n"
     "DATA Q0.d Q1.d Y Z\n"
     "SEQUENCE [Q1, Q0] {\n"
     "  PRESENT 0\n"
     "    IF EN NEXT 1;\n"
     "  PRESENT 1\n"
     "    IF EN NEXT 2 OUT Y;\n"
     "    DEFAULT NEXT 1;\n"
     "  PRESENT 2\n"
     "    NEXT 0;\n"
     "    OUT Z;\n"
     "}\n"},
    {"machine",
     "ADDRESS A B S0 S1 S2\n"
     "DATA S0.d S1.d S2.d Y Z W\n"
     "sequenced [S2..S0] {\n"
     "  present 0 next 1;\n"
     "  present 1\n"
     "    if A next 2;\n"
     "    if B next 4 out Y;\n"
     "    default next 1 out Z;\n"
     "  present 2\n"
     "    if A & B out Y;\n"
     "    default out !W;\n"
     "    next 3;\n"
     "  present 3\n"
     "    out !W;\n"
     "    if !A next 0;\n"
     "  present 4 default next 0 out Y;\n"
     "  present 5 out Z, Y;\n"
     "}\n"},
    // ';' ends each statement: an OUT after "IF ... NEXT s;" or "DEFAULT NEXT s;"
    // is the state's, not that transition's.
    {"bus",
     "ADDRESS REQ WAIT Q0 Q1\n"
     "DATA Q0.d Q1.d ALE RD ACK\n"
     "$define IDLE 'b'00\n$define ADDR 'b'01\n$define READ 'b'10\n$define DONE 'b'11\n"
     "SEQUENCE [Q1, Q0] {\n"
     "  PRESENT IDLE\n"
     "    IF REQ NEXT ADDR;\n"
     "    DEFAULT NEXT IDLE;\n"
     "  PRESENT ADDR\n"
     "    IF WAIT NEXT READ;\n"
     "    OUT ALE;\n"
     "    DEFAULT NEXT READ;\n"
     "  PRESENT READ\n"
     "    IF WAIT NEXT READ;\n"
     "    DEFAULT NEXT DONE;\n"
     "    OUT RD;\n"
     "  PRESENT DONE\n"
     "    NEXT IDLE;\n"
     "    OUT ACK;\n"
     "}\n"},
};

TEST(LogicMachines, ImagesAgainstTheModel) {
  const std::map<std::string, std::string> expected = Expected();
  ASSERT_EQ(expected.size(), std::size(kFixtures));
  for (const TFixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    const TReadResult read = Read(fixture.text);
    const TImageResult image = BuildImage(read.logic, 0x00);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(Hex(image.image), expected.at(fixture.name));
  }
}

// The words a TABLE or SEQUENCE does not give are open for equations (and 0
// in the image, above); the bits they do not name are not given.
TEST(LogicMachines, WordsNotGivenAreOpenForEquations) {
  const TReadResult table = Read(kFixtures[0].text);
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    const TBitFunction& bit = table.logic.bits[static_cast<std::size_t>(b)];
    ASSERT_EQ(bit.given, b < 4);
    if (b < 4) {
      EXPECT_EQ(Addresses(bit.dc), (std::vector<unsigned>{2, 3, 13, 14, 15}));
    }
  }
  const TReadResult machine = Read(kFixtures[4].text);
  std::vector<unsigned> unnamed; // state codes 6 and 7: A4 = A3 = 1
  for (unsigned a = 24; a < 32; ++a) unnamed.push_back(a);
  for (int b = 0; b < 6; ++b) {
    EXPECT_EQ(Addresses(machine.logic.bits[static_cast<std::size_t>(b)].dc), unnamed) << b;
  }
  EXPECT_FALSE(machine.logic.bits[6].given);
  // A table that gives every input leaves nothing open; in a block ';' separates rows.
  const TReadResult full = Read("ADDRESS A0\nTABLE [A0] => [D0] { 0 => 1; 1 => 0; }\n");
  EXPECT_TRUE(Addresses(full.logic.bits[0].dc).empty());
}

// What the minimiser makes of the open words: the same function on the words
// that are not open, and fewer terms where they help (one row not written
// makes D0 of the small table 1 everywhere).
TEST(LogicMachines, OpenWordsGiveTheMinimiserRoom) {
  const TReadResult small = Read("ADDRESS A0 A1\nTABLE [A1..A0] => [D0] {\n"
                                 "  0 => 1;\n  1 => 1;\n  2 => 1;\n}\n");
  const TReadResult machine = Read(kFixtures[4].text);
  for (const auto& [read, bits] : {std::pair{&small, 1}, std::pair{&machine, 6}}) {
    const int lines = read->logic.shape.addressLines;
    for (int b = 0; b < bits; ++b) {
      SCOPED_TRACE(b);
      const TBitFunction& bit = read->logic.bits[static_cast<std::size_t>(b)];
      const TCover open = Minimise(bit.on, bit.dc, lines);
      const TCover closed = Minimise(bit.on, {}, lines);
      EXPECT_LE(open.cubes.size(), closed.cubes.size());
      for (unsigned a = 0; a < (1u << lines); ++a) {
        if ((bit.dc[0] >> a) & 1) continue;
        const bool covered = std::any_of(open.cubes.begin(), open.cubes.end(),
                                         [&](const TCube& c) { return (a & c.care) == c.value; });
        EXPECT_EQ(covered, ((bit.on[0] >> a) & 1) != 0) << a;
      }
    }
  }
  const TBitFunction& d0 = small.logic.bits[0];
  EXPECT_EQ(Minimise(d0.on, d0.dc, 2).cubes, (std::vector<TCube>{{0, 0}}));
  EXPECT_EQ(Minimise(d0.on, {}, 2).cubes.size(), 2u);
}

TEST(LogicMachines, StateFieldAndNotesWithTheirLines) {
  const TReadResult counter = Read(kFixtures[3].text);
  ASSERT_TRUE(counter.logic.sequential.stateField);
  EXPECT_EQ(counter.logic.sequential.stateField->lines, (std::vector<int>{2, 1}));
  const TReadResult machine = Read(kFixtures[4].text);
  ASSERT_TRUE(machine.logic.sequential.stateField);
  EXPECT_EQ(machine.logic.sequential.stateField->name, "[S2..S0]");
  EXPECT_EQ(machine.logic.sequential.stateField->lines, (std::vector<int>{4, 3, 2}));
  struct TNote {
    std::size_t line;
    const char* message; // its start
  };
  // Names some with numbers of their own, some not: by place, with a note.
  const TReadResult places = Read("ADDRESS A0 B\nTABLE [B, A0] => [D0] {\n  2 => 1;\n}\n");
  EXPECT_EQ(BuildImage(places.logic, 0).image, (std::vector<std::uint8_t>{0, 0, 1, 0}));
  const TReadResult into = Read("ADDRESS Q0 Q1\nDATA Q0.d Q1.d\nSEQUENCE [Q1, Q0] {\n"
                                "  PRESENT 0 NEXT 3;\n  PRESENT 1 NEXT 0;\n}\n");
  const std::vector<std::pair<const TReadResult*, std::vector<TNote>>> cases = {
      {&counter,
       {{3, "o código de estado 3 não tem PRESENT: dá 0 na imagem"},
        {4, "o estado 0 não diz o próximo estado para todas as entradas"}}},
      {&machine,
       {{3, "os códigos de estado 6, 7 não têm PRESENT"},
        {7, "no estado 1, esta condição e a da linha 6 valem juntas: o próximo estado é o OU dos "
            "códigos 2 e 4"},
        {13, "o estado 3 não diz o próximo estado"},
        {17, "o estado 5 não diz o próximo estado"}}},
      {&places, {{2, "a lista [B, A0] tem nomes sem número próprio"}}},
      {&into,
       {{3, "os códigos de estado 2, 3 não têm PRESENT: dão 0 na imagem e ficam livres"},
        {4, "NEXT 3 vai para um estado sem PRESENT"}}},
  };
  for (const auto& [read, notes] : cases) {
    ASSERT_EQ(read->notes.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(read->notes[i].line, notes[i].line) << i;
      EXPECT_EQ(read->notes[i].message.substr(0, std::string(notes[i].message).size()),
                notes[i].message)
          << read->notes[i].message;
    }
  }
}

// Lists of lines past the sixth and in no order, on a part of 20 lines:
// checked address by address against a plain formula.
TEST(LogicMachines, HighLinesInAnyOrder) {
  std::string address = "ADDRESS";
  for (int i = 0; i < 20; ++i) {
    address += i == 7 ? " Q0" : i == 18 ? " Q1" : " A" + std::to_string(i);
  }
  // Names without numbers: the leftmost weighs most.
  std::string named = address;
  for (const auto& [from, to] : {std::pair{"A19", "HI"}, {"A12", "MID"}, {"A0 ", "LO "}}) {
    named.replace(named.find(from), 3, to);
  }
  const std::string table = named + "\nTABLE [HI, LO, MID] => [D2, D0] {\n"
                                      "  [1..2] => 1;\n  5 => 4;\n  7 => 5;\n}\n";
  const std::string machine = address + "\nDATA Q0.d Q1.d T\nSEQUENCE [Q1, Q0] {\n"
                                        "  PRESENT 0 IF A0 NEXT 1;\n"
                                        "  PRESENT 1 IF A19 NEXT 3 OUT T;\n    DEFAULT NEXT 0;\n"
                                        "  PRESENT 3 NEXT 2;\n  PRESENT 2 OUT T;\n    NEXT 0;\n}\n";
  // Lines past the sixth only: a word's 64 addresses share their input.
  const std::string high = named + "\nTABLE [MID, HI] => [D1] {\n  1 => 2;\n  2 => 2;\n}\n";
  const TImageResult tableImage = BuildImage(Read(table).logic, 0x00);
  const TImageResult highImage = BuildImage(Read(high).logic, 0x00);
  ASSERT_TRUE(highImage.ok);
  const TImageResult machineImage = BuildImage(Read(machine).logic, 0x00);
  ASSERT_TRUE(tableImage.ok && machineImage.ok);
  ASSERT_EQ(tableImage.image.size(), std::size_t{1} << 20);
  const auto bit = [](unsigned a, int i) { return (a >> i) & 1; };
  for (unsigned a = 0; a < (1u << 20); ++a) {
    const unsigned in = bit(a, 19) << 2 | bit(a, 0) << 1 | bit(a, 12);
    // The values line up with D2 and D0 by their numbers.
    ASSERT_EQ(tableImage.image[a], in == 1 || in == 2 ? 1 : in == 5 ? 4 : in == 7 ? 5 : 0) << a;
    ASSERT_EQ(highImage.image[a], (bit(a, 12) ^ bit(a, 19)) << 1) << a;
    const unsigned state = bit(a, 18) << 1 | bit(a, 7);
    unsigned next = 0, t = 0;
    if (state == 0) next = bit(a, 0);
    if (state == 1) next = bit(a, 19) ? 3 : 0, t = bit(a, 19);
    if (state == 3) next = 2;
    if (state == 2) t = 1;
    ASSERT_EQ(machineImage.image[a], next | t << 2) << a;
  }
}

// CUPL sources as written: ';' between statements, PIN declarations giving
// the lines (active-low pins at their level), $DEFINE'd state names, 'b'
// values, no ';' after a block's '}'.
TEST(LogicMachines, CuplSources) {
  const TReadResult machine = Read("Name     Seq;\nDevice   g16v8;\n"
                                   "PIN 1 = clk;  PIN 2 = go;\nPIN [14..15] = [Q0..1];\n"
                                   "PIN 16 = busy;\n$define S0 'b'00\n$define S1 'b'01\n"
                                   "$define S2 'b'10\n"
                                   "sequenced [Q1, Q0] {\n"
                                   "  present S0 if go next S1;\n"
                                   "  present S1 next S2 out busy;\n"
                                   "  present S2 next S0; out busy;\n"
                                   "}\n"
                                   "PIN 17 = done; done = Q1 & !Q0;\n");
  // A0 go, A1 Q0, A2 Q1; D0 Q0, D1 Q1, D2 busy, D3 done.
  EXPECT_EQ(BuildImage(machine.logic, 0).image,
            (std::vector<std::uint8_t>{0x00, 0x01, 0x06, 0x06, 0x0C, 0x0C, 0x00, 0x00}));
  // The state lines' registers, for the simulator: D0 loads A1, D1 loads A2.
  ASSERT_EQ(machine.logic.sequential.registers.size(), 2u);
  for (const TRegister& reg : machine.logic.sequential.registers) {
    EXPECT_EQ(reg.stateLine, reg.dataBit + 1) << reg.name;
  }
  EXPECT_TRUE(std::any_of(machine.notes.begin(), machine.notes.end(), [](const TFault& note) {
    return note.line == 10 && note.message.rfind("o estado S0 não diz o próximo estado", 0) == 0;
  }));
  const TReadResult table = Read("Name T;\nPIN 2 = !sel;\nPIN 3 = a;\nPIN 12 = !y;\nPIN 13 = z;\n"
                                 "TABLE [sel, a] => [y, z] {\n  'b'10 => 'b'11;  'b'11 => 'b'01;\n}\n");
  // A0 sel (true when low), A1 a; D0 y (low when true), D1 z. Inputs no row gives: y, z false.
  EXPECT_EQ(BuildImage(table.logic, 0).image, (std::vector<std::uint8_t>{0x02, 0x01, 0x03, 0x01}));
}

// The machine as the board runs it: the simulator reads its state field and
// registers (the counter fixture: EN held high counts 0, 1, 2, 0).
TEST(LogicMachines, RunsOnTheSimulator) {
  const TReadResult read = Read(kFixtures[3].text);
  TSimulator board(read.logic, BuildImage(read.logic, 0x00).image);
  board.Reset();
  board.SetInput(0, TLevel::lvHigh);
  std::vector<std::uint64_t> codes;
  std::vector<TLevel> z;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(board.StateCode());
    codes.push_back(*board.StateCode());
    z.push_back(board.Data(3));
    board.Clock();
  }
  EXPECT_EQ(codes, (std::vector<std::uint64_t>{0, 1, 2, 0}));
  EXPECT_EQ(z, (std::vector<TLevel>{TLevel::lvLow, TLevel::lvLow, TLevel::lvHigh, TLevel::lvLow}));
  // OUT on a transition through a ".d" line: its register holds it in the next state.
  const TReadResult registered = Read("ADDRESS EN Q0 Q1 R\nDATA Q0.d Q1.d R.d\n"
                                      "SEQUENCE [Q1, Q0] {\n  PRESENT 0 IF EN NEXT 1 OUT R;\n"
                                      "  PRESENT 1 NEXT 0;\n}\n");
  TSimulator next(registered.logic, BuildImage(registered.logic, 0x00).image);
  next.Reset();
  next.SetInput(0, TLevel::lvHigh);
  std::vector<TLevel> r;
  for (int i = 0; i < 3; ++i) {
    r.push_back(next.Line(3));
    next.Clock();
  }
  EXPECT_EQ(r, (std::vector<TLevel>{TLevel::lvLow, TLevel::lvHigh, TLevel::lvLow}));
}

struct TFaultCase {
  std::string text;
  std::size_t line;
  std::size_t column;
  const char* message; // its start
};

TEST(LogicMachines, FaultsWithTheirLines) {
  const std::string table = "ADDRESS A0 A1\nTABLE [A1..A0] => [D1..D0] {\n";
  const std::string machine = "ADDRESS EN Q0 Q1\nDATA Q0.d Q1.d Y\nSEQUENCE [Q1, Q0] {\n";
  const TFaultCase cases[] = {
      {table + "  0 => 1;\n  [0..1] => 2;\n}\n", 4, 3,
       "a entrada 0 já tem outra saída na linha 3"},
      {table + "  X => 1;\n  3 => 1;\n  2 => 0;\n}\n", 5, 3,
       "a entrada 2 já tem outra saída na linha 3"},
      {table + "  0 => X;\n}\n", 3, 8, "uma saída não aceita X: X"},
      {table + "  [3..1] => 1;\n}\n", 3, 4, "intervalo ao contrário: 3 é maior que 1"},
      // An end with X digits runs to its lowest value (low) or highest (high).
      {table + "  ['b'1X..'b'01] => 1;\n}\n", 3, 4, "intervalo ao contrário: 'b'1X é maior que 'b'01"},
      // The faulty row gives nothing the next could conflict with.
      {table + "  4 => 1;\n  0 => 0;\n}\n", 3, 3, "o valor 4 não cabe em [A1..A0], de 2 bits"},
      {table + "  G => 1;\n}\n", 3, 3, "valor inválido: G"},
      {table + "  1 => 1\n", 2, 1, "TABLE sem '}' que a feche"},
      {"ADDRESS A0 A4 A5\nFIELD port = [A5, A4]\nTABLE port => [D0] {\n  1 => 1;\n}\n", 4, 3,
       "o valor 1 não cabe em port (cada nome leva o bit do seu número: A4 é o bit 4)"},
      // A range's high end may run past the lowest line, its low end may not.
      {"ADDRESS A0 A4 A5\nFIELD port = [A5, A4]\nTABLE port => [D0] {\n  [00..2F] => 1;\n"
       "  [01..3F] => 1;\n}\n", 5, 4, "o valor 01 não cabe em port"},
      {"ADDRESS A0 A1\nTABLE [A1, B] => [D0] {\n}\n", 2, 12, "nome desconhecido: B"},
      {"ADDRESS A0 A1\nTABLE [D0] => [D1] {\n}\n", 2, 8, "D0 é um bit de dados"},
      {"ADDRESS A0 A1\nTABLE [A0] => [A1] {\n}\n", 2, 16, "A1 é uma linha de endereço"},
      {"ADDRESS A0 A1\nTABLE [A0, A0] => [D1] {\n}\n", 2, 12, "linha repetida em [A0, A0]"},
      {"ADDRESS A0 A1\nTABLE [A0] [D1] {\n}\n", 2, 12, "esperado '=>', não '['"},
      {"ADDRESS A0 A1\nD0 = A1\nTABLE [A0] => [D1, D0] {\n}\n", 3, 20,
       "segunda equação para D0"},
      {machine + "  PRESENT 0 NEXT 1;\n  PRESENT 1 NEXT 0;\n  PRESENT 0 NEXT 0;\n}\n", 6, 11,
       "o estado 0 já tem PRESENT na linha 4"},
      {machine + "  PRESENT 0\n    NEXT 1;\n    IF EN NEXT 2;\n}\n", 6, 5,
       "no estado 0, NEXT sem condição não se junta a IF ... NEXT"},
      {machine + "  PRESENT 0\n    DEFAULT NEXT 1;\n    DEFAULT NEXT 2;\n}\n", 6, 5,
       "segundo DEFAULT NEXT no estado 0"},
      {machine + "  PRESENT 0\n    NEXT 1 OUT Q0;\n}\n", 5, 16,
       "Q0 é um bit do estado: o seu valor vem do NEXT"},
      {machine + "  PRESENT 0\n    OUT Y;\n  PRESENT 1\n    OUT !Y;\n}\n", 7, 10,
       "Y aparece em OUT com '!' e sem ele"},
      {machine + "  PRESENT 0\n    OUT EN;\n}\n", 5, 9, "EN é uma linha de endereço"},
      {machine + "  PRESENT 4 NEXT 0;\n}\n", 4, 11, "o valor 4 não cabe em [Q1, Q0], de 2 bits"},
      {machine + "  PRESENT X NEXT 0;\n}\n", 4, 11, "um código de estado não aceita X: X"},
      {machine + "  NEXT 1;\n}\n", 4, 3, "esperado PRESENT, não 'NEXT'"},
      {machine + "  PRESENT 0 IF FOO NEXT 1;\n}\n", 4, 16, "nome desconhecido: FOO"},
      {machine + "  PRESENT 0 IF EN PRESENT 1;\n}\n", 4, 19, "esperado NEXT, não 'PRESENT'"},
      // CUPL: the faulty statement's block is passed over whole, its other ';' too.
      {"Name X;\nADDRESS EN Q0 Q1;\nPIN 2 = EN;\nPIN [14..15] = [Q0..1];\nsequenced [Q1, Q0] {\n"
       "  present 0 if EN present 1;\n  present 1 next 0;\n}\n", 6, 19,
       "esperado NEXT, não 'present'"},
      {"ADDRESS EN Q0 Q1\nDATA Q0.d Y\nSEQUENCE [Q1, Q0] {\n}\n", 3, 11, "falta Q1.d em DATA"},
      {"ADDRESS EN Q0 Q1\nDATA Q0.d Q1.d\nSEQUENCEJK [Q1, Q0] {\n}\n", 3, 1,
       "SEQUENCEJK: uma PROM alimenta registradores D"},
      {"ADDRESS EN Q0 Q1\nDATA Q0.d Q1.d\nsequencet [Q1, Q0] {\n}\n", 3, 1,
       "sequencet: uma PROM alimenta registradores D"},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TReadResult read = ReadDescription(c.text, {}, {});
    ASSERT_FALSE(read.ok);
    EXPECT_EQ(std::pair(read.fault.line, read.fault.column), std::pair(c.line, c.column));
    EXPECT_EQ(read.fault.message.substr(0, std::string(c.message).size()), c.message)
        << read.fault.message;
    EXPECT_EQ(read.faults.size(), 1u) << read.faults.back().message;
  }
}

} // namespace
