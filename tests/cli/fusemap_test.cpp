// prombin-cli info, equations and logic of a .jed: what a fuse map holds, its
// equations read back by logic to the same image, the image itself worked out
// by hand, and the faults that name their numbers.

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace prombin::test;

// A fuse written as 1 connects nothing, so a row of 32 ones is a product term with no input in it
// yet.
std::string Ones(int n) { return std::string(static_cast<std::size_t>(n), '1'); }

// GAL16V8 simple (SYN 2192 = 1, AC0 2193 = 0). Pin 19 (OLMC 0, rows 0-7, XOR
// 2048 = 1: active high) = SEL * /EN: row 0 connects column 0 (pin 2) and 5
// (NOT pin 3). Pin 18 (OLMC 1, rows 8-15, XOR 2049 = 0: active low) = SEL + pin
// 4 (column 8). AC1 2120.. = 00111111: OLMCs 2-7 are inputs. Rows not listed: F0,
// never true.
std::string Map16V8(const std::string& checksum = "") {
  // Rows of one output are ORed and the connections inside a row are ANDed. That is why SEL + pin
  // 4 takes two rows with one 0 each, while SEL * /EN takes one row with two.
  std::string row0 = Ones(32), row8 = Ones(32), row9 = Ones(32);
  row0[0] = row0[5] = row8[0] = row9[8] = '0';
  // An L field's address is the row times 32: row 8 starts at 256, row 9 at 288, so a term moved
  // to another row needs a new address too. The last field, two fuses at 2192, ends the map at the
  // 2194 that QF declares. checksum is a whole field with its own '*', or empty for a map that
  // carries none; it must come before the closing 03.
  return "\x02prombin test\n*QF2194*\nF0*\nNOTE PINS SEL:2 EN:3 ROMCS:19*\n"
         "L0000 " +
         row0 + "*\nL0256 " + row8 + "*\nL0288 " + row9 +
         "*\n"
         "L2048 10000000*\nL2120 00111111*\nL2128 " +
         Ones(64) + "*\nL2192 10*\n" + checksum + "\x03";
}

// A0 SEL, A1 EN, A2 pin 4; D0 pin 18 = NOT (SEL + pin 4), D1 pin 19 = SEL AND NOT EN.
const std::string kImage = std::string("\x01\x02\x01\x00\x00\x02\x00\x00", 8);

// A suite name of its own lets a test filter pick these tests apart from the plain CliTest ones.
class FusemapCliTest : public CliTest {};

// The sum 1234 is wrong on purpose. It costs only a note on standard error: the exit code stays 0
// and the pins are still listed.
TEST_F(FusemapCliTest, InfoTellsPartModeChecksumsAndEveryPinsRole) {
  WriteAll(Path("a.jed"), Map16V8("C1234*\n"));
  TRun run = Run({"info", "a.jed"});
  EXPECT_EQ(run.code, 0) << run.err;
  // Pin 4 shows no name because the NOTE field gives it none, and pin 5 is unused because no row
  // connects it. The checksum line is cut before the computed value, so no second number has to be
  // kept in step with the map.
  for (const char* line : {"a.jed: GAL16V8, modo simples, 2194 fusíveis\n",
                           "  soma dos fusíveis: 1234 errada: o arquivo diz 1234, o cálculo dá ",
                           "  pino  2 SEL: entrada\n", "  pino  4 entrada\n", "  pino  5 sem uso\n",
                           "  pino 10 GND\n", "  pino 18 saída combinacional, ativa em baixo\n",
                           "  pino 19 ROMCS: saída combinacional, ativa em alto\n"}) {
    // A search for each piece leaves the order of the lines and the remaining pins unchecked.
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  EXPECT_NE(run.err.find("nota: soma dos fusíveis errada"), std::string::npos) << run.err;
}

TEST_F(FusemapCliTest, LogicGivesTheImageAndEquationsReadBackToIt) {
  WriteAll(Path("a.jed"), Map16V8());
  TRun run = Run({"logic", "a.jed", "-o", "a.bin"});
  ASSERT_EQ(run.code, 0) << run.err;
  // At address 1 only SEL is high: D0 = NOT 1 = 0 and D1 = 1 AND NOT 0 = 1, which gives 02. At
  // address 4 only pin 4 is high: D0 falls to 0 and D1 stays 0, which gives 00.
  EXPECT_EQ(Hex(ReadAll(Path("a.bin"))), Hex(kImage));
  // With no --names, address and data lines are dealt out by rising pin number, and the note tells
  // which pin each line got.
  EXPECT_NE(run.err.find("A0:2 A1:3 A2:4 D0:18 D1:19"), std::string::npos) << run.err;
  for (const char* style : {"galasm", "cupl"}) {
    TRun eq = Run({"equations", "a.jed", "--style", style});
    ASSERT_EQ(eq.code, 0) << eq.err;
    EXPECT_NE(eq.out.find("ROMCS"), std::string::npos) << eq.out;
    WriteAll(Path(std::string(style) + ".pld"), eq.out);
    // The equations drive two outputs only, so --fill 00 settles D2 to D7 at the zeros kImage has
    // there. The map itself was read without --fill, which logic refuses for a .jed.
    TRun back =
        Run({"logic", std::string(style) + ".pld", "--fill", "00", "-o", std::string(style) + ".bin"});
    ASSERT_EQ(back.code, 0) << back.err << eq.out;
    EXPECT_EQ(Hex(ReadAll(Path(std::string(style) + ".bin"))), Hex(kImage)) << eq.out;
  }
}

// New names go to the pins by position: S, E, X to pins 2, 3, 4 and LO, HI to pins 18, 19.
TEST_F(FusemapCliTest, EquationsNamesRenameInputsAndOutputsInPinOrder) {
  WriteAll(Path("a.jed"), Map16V8());
  WriteAll(Path("names.txt"), "ADDRESS S E X\nDATA LO HI\n");
  TRun eq = Run({"equations", "a.jed", "--names", "names.txt"});
  ASSERT_EQ(eq.code, 0) << eq.err;
  // The two rows are pins 1 to 10 and 11 to 20, ten names each; a pin outside the names file
  // prints as NC, or as its supply.
  EXPECT_NE(eq.out.find("NC S E X NC NC NC NC NC GND\nNC NC NC NC NC NC NC LO HI VCC\n"), std::string::npos)
      << eq.out;
  // The term of row 0 under its new names, on the active-high pin 19.
  EXPECT_NE(eq.out.find("HI = S * /E\n"), std::string::npos) << eq.out;
  WriteAll(Path("n.pld"), eq.out);
  TRun back = Run({"logic", "n.pld", "--fill", "00", "-o", "n.bin"});
  ASSERT_EQ(back.code, 0) << back.err;
  EXPECT_EQ(Hex(ReadAll(Path("n.bin"))), Hex(kImage));
}

TEST_F(FusemapCliTest, VerifyComparesAPalReadAsARomWithItsMap) {
  WriteAll(Path("a.jed"), Map16V8());
  // Read as a ROM: the bits no output drives float; only D0 and D1 count.
  std::string read = kImage;
  // Setting the six upper bits stands for the floating lines, so 02 is read as FE. The comparison
  // must mask them, or all eight bytes would differ.
  for (char& c : read) c = static_cast<char>(c | 0xFC);
  WriteAll(Path("read.bin"), read);
  TRun same = Run({"verify", "a.jed", "--against", "read.bin"});
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_NE(same.out.find("read.bin: igual à imagem (8 bytes)"), std::string::npos) << same.out;
  // Address 5 reads FE, and clearing D1 makes it FC. The report counts items from 1 but bytes from
  // 0, hence item 6 at 0x0005, and it prints the byte as read, with the floating bits still in it.
  read[5] = static_cast<char>(read[5] ^ 0x02);
  WriteAll(Path("bad.bin"), read);
  TRun differs = Run({"verify", "a.jed", "--against", "bad.bin"});
  // A mismatch has its own exit code, 5, apart from 1 for a bad input and 2 for bad usage.
  EXPECT_EQ(differs.code, 5);
  EXPECT_NE(differs.out.find("item 6 (bytes 0x0005–0x0005): esperado 02, lido FC"), std::string::npos)
      << differs.out;
}

// Here the names must match pins the map already has: those of its NOTE field, or I4 for the
// unnamed pin 4. Pin 18 is left out of DATA, so its equation plays no part in the image.
TEST_F(FusemapCliTest, NamesChooseTheLinesOfTheImage) {
  WriteAll(Path("a.jed"), Map16V8());
  WriteAll(Path("lines.txt"), "ADDRESS EN SEL I4\nDATA ROMCS\n");
  TRun run = Run({"logic", "a.jed", "--names", "lines.txt", "-o", "a.bin"});
  ASSERT_EQ(run.code, 0) << run.err;
  // D0 = SEL AND NOT EN, SEL now A1 and EN A0: addresses 2 and 6.
  EXPECT_EQ(Hex(ReadAll(Path("a.bin"))), Hex(std::string("\x00\x00\x01\x00\x00\x00\x01\x00", 8)));
  WriteAll(Path("bad.txt"), "ADDRESS NOPE\n");
  TRun bad = Run({"logic", "a.jed", "--names", "bad.txt", "-o", "b.bin"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("NOPE não é o nome de um pino"), std::string::npos) << bad.err;
}

TEST_F(FusemapCliTest, OptionsThatDoNotApplyAreRefusedNotDropped) {
  WriteAll(Path("a.jed"), Map16V8());
  WriteAll(Path("a.bin"), std::string(8, '\0'));
  // Each row pairs an input with an option meant for another kind of input. Each needs at least
  // three arguments, since the failure message prints args[2].
  for (const std::vector<std::string>& args : {std::vector<std::string>{"equations", "a.jed", "-f", "pla"},
                                               {"equations", "a.jed", "--device", "82S129"},
                                               {"logic", "a.jed", "--fill", "00", "-o", "x.bin"},
                                               {"equations", "a.bin", "--part", "GAL16V8"},
                                               {"info", "a.bin", "--part", "GAL16V8"}}) {
    TRun run = Run(args);
    EXPECT_EQ(run.code, 2) << args[0] << " " << args[2] << ": " << run.err;
    EXPECT_NE(run.err.find("vale"), std::string::npos) << run.err;
  }
  // Only the logic row names an output file; the refusal has to come before it is created.
  EXPECT_FALSE(std::filesystem::exists(Path("x.bin")));
}

// F0 clears the mode fuses along with the rest, and a map of zeros sums to 0000, so the checksum
// is right while the mode is not. The facts go to standard output before the exit code 1.
TEST_F(FusemapCliTest, InfoOfAMapWithNoModeStillTellsItsFacts) {
  // GAL16V8 with SYN (2192) and AC0 (2193) both 0.
  WriteAll(Path("z.jed"), "\x02x*QF2194*F0*C0000*\x03");
  TRun run = Run({"info", "z.jed"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("z.jed: GAL16V8, 2194 fusíveis\n  soma dos fusíveis: 0000 certa\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.err.find("z.jed: modo inválido: SYN=0 e AC0=0"), std::string::npos) << run.err;
}

TEST_F(FusemapCliTest, APal2048MapAsksWhichPart) {
  WriteAll(Path("p.jed"), "\x02x*QF2048*F0*\x03");
  TRun run = Run({"info", "p.jed"});
  // Four parts share this fuse count, so the user must choose: a usage fault, 2, and not a damaged
  // file, 1.
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("QF2048 serve a PAL16L8, PAL16R4, PAL16R6 e PAL16R8: diga qual com --part"),
            std::string::npos)
      << run.err;
  TRun part = Run({"info", "p.jed", "--part", "PAL16R8"});
  EXPECT_EQ(part.code, 0) << part.err;
  EXPECT_NE(part.out.find("pino  1 relógio"), std::string::npos) << part.out;
  EXPECT_NE(part.out.find("pino 11 /OE das saídas registradas"), std::string::npos) << part.out;
}

TEST_F(FusemapCliTest, ARegisteredOrDamagedMapWritesNoImage) {
  // PAL16R8: every output registered, so no PROM image.
  WriteAll(Path("r.jed"), "\x02x*QF2048*F1*\x03");
  // With --part the map itself is accepted, so the refusal comes from its registers: a PROM image
  // has no place for stored state.
  TRun reg = Run({"logic", "r.jed", "--part", "PAL16R8", "-o", "r.bin"});
  EXPECT_EQ(reg.code, 1);
  EXPECT_NE(reg.err.find("é registrado"), std::string::npos) << reg.err;
  WriteAll(Path("cut.jed"), "\x02x*QF2194*L0000 0101");
  TRun cut = Run({"logic", "cut.jed", "-o", "c.bin"});
  EXPECT_EQ(cut.code, 1);
  // Column 11 is where the L field begins, not where the text stops: the 02 byte counts as column
  // 1, and "x*QF2194*" fills columns 2 to 10.
  EXPECT_NE(cut.err.find("cut.jed:1:11: campo L sem '*' no fim: arquivo truncado"), std::string::npos)
      << cut.err;
  EXPECT_FALSE(std::filesystem::exists(Path("r.bin")));
  EXPECT_FALSE(std::filesystem::exists(Path("c.bin")));
}

} // namespace
