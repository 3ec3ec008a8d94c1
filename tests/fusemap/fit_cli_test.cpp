// prombin-cli jed as a user drives it: a file never replaced, standard output,
// the exit code of a design that does not fit, an image's pins named.

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace prombin::test;

// The second pin line counts up from pin 11, so Y, eighth in it, sits on pin 18 and X on pin 19,
// as the NOTE PINS check expects.
const char* kDesign = "GAL16V8\nT\nA B C D E F G H I GND\nNC NC NC NC NC NC NC Y X VCC\n"
                      "X = A * /B\nY = C + D\n";

class JedCliTest : public CliTest {};

TEST_F(JedCliTest, WritesOnceNeverOverAFileAndTheSameBytesToStandardOutput) {
  WriteAll(Path("t.pld"), kDesign);
  TRun run = Run({"jed", "t.pld", "--part", "GAL16V8", "-o", "t.jed"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The sum is 2 terms though Y = C + D is written with two: Y fits in one as its complement, /Y =
  // /C * /D, and X takes one. The 16 is the 8 rows of each of the two output pins.
  EXPECT_NE(run.err.find("GAL16V8, modo simples: 2 saídas, 2 de 16 termos"), std::string::npos) << run.err;
  const std::string written = ReadAll(Path("t.jed"));
  // STX, the byte that opens a JEDEC transmission.
  EXPECT_EQ(written.substr(0, 1), "\x02");
  EXPECT_NE(written.find("NOTE PINS A:1 B:2 C:3 D:4 Y:18 X:19*\r\n"), std::string::npos);
  WriteAll(Path("t.pld"), std::string(kDesign) + "\n"); // same design: the file must still stay
  run = Run({"jed", "t.pld", "--part", "GAL16V8", "-o", "t.jed"});
  // Exit code 3 is the refusal to replace an existing file; the comparison below shows that its
  // bytes were left alone.
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_EQ(ReadAll(Path("t.jed")), written);
  run = Run({"jed", "t.pld", "--part", "GAL16V8", "-o", "-"});
  EXPECT_EQ(run.code, 0) << run.err;
  // t.pld has gained a blank line since the file was written, so equality also shows that the map
  // does not depend on it.
  EXPECT_EQ(run.out, written);
}

TEST_F(JedCliTest, DoesNotFitWritesNothingWithItsOwnExitCode) {
  WriteAll(Path("t.pld"), "GAL16V8\nT\nA B C D E F G H I GND\nNC NC NC NC NC NC NC NC RAMCS VCC\n"
                          "RAMCS = /A*/B*/C*/D + A*B*/C*/D + A*/B*C*/D + /A*B*C*/D + A*/B*/C*D + "
                          "/A*B*/C*D + /A*/B*C*D + A*B*C*D + E*F*G*H*I\n");
  const TRun run = Run({"jed", "t.pld", "--part", "GAL16V8", "-o", "t.jed"});
  EXPECT_EQ(run.code, 6);
  EXPECT_NE(run.err.find("pino 19 (RAMCS): 9 termos, o GAL16V8 no modo simples tem 8 nesse pino"),
            std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nada foi escrito"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Path("t.jed")));
  const TRun help = Run({"jed", "--help"});
  // Ties the help text to the code returned above: changing one without the other fails here.
  EXPECT_NE(help.out.find("6  jed: o projeto não cabe no GAL"), std::string::npos) << help.out;
}

TEST_F(JedCliTest, PromImageWithItsDeviceNamesAddressAndDataPins) {
  // A 256 x 4 decoder: D0 low below 0x40, D1 low from 0xF0, D2 D3 high.
  std::string image(256, '\x0F');
  // Below 0x40 both A7 and A6 are 0, so D0 low is the single term /A7 * /A6, while D0 high would
  // take two (A6 + A7). Hence "ativa baixa, 1 de 8 termos" below.
  for (int a = 0; a < 0x40; ++a) image[static_cast<std::size_t>(a)] = '\x0E';
  for (int a = 0xF0; a < 0x100; ++a) image[static_cast<std::size_t>(a)] = '\x0D';
  WriteAll(Path("d.bin"), image);
  const TRun run = Run({"jed", "d.bin", "--device", "82S129", "--part", "GAL16V8", "--prom-layout",
                        "--info", "-o", "d.jed"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The image depends on A4 to A7 alone; A0 to A3 are listed because --prom-layout gives every
  // address line its pin.
  EXPECT_NE(ReadAll(Path("d.jed")).find("NOTE PINS A0:2 A1:3 A2:4 A3:5 A4:6 A5:7 A6:8 A7:9 "
                                        "D3:16 D2:17 D1:18 D0:19*"),
            std::string::npos);
  EXPECT_NE(run.err.find("pino 19 D0: saída, ativa baixa, 1 de 8 termos"), std::string::npos) << run.err;
}

TEST_F(JedCliTest, UsageFaultsAreSaid) {
  // The design itself is valid, so each case can fail only by its arguments.
  WriteAll(Path("t.pld"), kDesign);
  struct TCase {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"jed", "t.pld", "-o", "t.jed"}, "falta --part"},
      {{"jed", "t.pld", "--part", "PAL16L8", "-o", "t.jed"}, "não é um GAL: PAL16L8"},
      {{"jed", "t.pld", "--part", "GAL16V8", "--pins", "X=19", "-o", "t.jed"}, "--pins aceita NOME:PINO"},
      {{"jed", "t.pld", "--part", "GAL16V8", "--signature", "123456789", "-o", "t.jed"}, "cabem 8"},
  };
  for (const TCase& c : cases) {
    const TRun run = Run(c.args);
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // All four cases name the same output, so one check after the loop covers them.
  EXPECT_FALSE(std::filesystem::exists(Path("t.jed")));
}

} // namespace

namespace {

using namespace prombin::test;

// A two-stage shift: each clock moves D into Q0 and the old Q0 into Q1, which is written inverted
// on both sides. Z is combinational and follows the new register values.
const char* kShift = "GAL16V8\nSHIFT\nCLK D B C E F G H I GND\n/OE NC NC NC NC NC Z Q1 Q0 VCC\n"
                     "Q0.R = D\n/Q1.R = /Q0\nZ = Q0 * Q1 + B\n";
// Q1 is X in the first vector because Q0 is unknown before the first clock, and Z with it. The
// second clocks in D = 0: Q1 takes the old Q0 (H), Q0 goes L, and Z = 0 * 1 + 0 = L. The third
// gets Z high from B alone, the fifth from Q0 * Q1.
const char* kShiftVectors = "ORDER: CLK, D, B, Q1, Q0, Z;\nVECTORS:\n"
                            "C 1 0 X H X\nC 0 0 H L L\nC 0 1 L L H\nC 1 0 L H L\nC 1 0 H H H\n";

class JedVectorsTest : public CliTest {};

TEST_F(JedVectorsTest, CuplVectorsBecomeVFieldsThatSimulateRunsFromTheMapAlone) {
  WriteAll(Path("s.pld"), kShift);
  WriteAll(Path("s.si"), kShiftVectors);
  TRun run = Run({"jed", "s.pld", "--part", "GAL16V8", "--vectors", "s.si", "-o", "s.jed"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string map = ReadAll(Path("s.jed"));
  // Pin 1 clocked, 2 D, 3 B, 10 and 20 power, 11 /OE low, 17 Z, 18 Q1, 19 Q0.
  EXPECT_NE(map.find("QV5*\r\n"), std::string::npos);
  // A V field has one character per pin, 1 to 20, so the columns leave the order of ORDER: the
  // second vector's Q1 Q0 Z = H L L becomes LHL on pins 17 to 19. /OE is not in ORDER, yet is
  // driven 0, which enables the registered outputs.
  EXPECT_NE(map.find("V0001 C10XXXXXXN0XXXXXXXHN*\r\nV0002 C00XXXXXXN0XXXXXLHLN*\r\n"), std::string::npos) << map;
  run = Run({"simulate", "s.jed"});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "5 vetores, 0 falhas\n");
  run = Run({"simulate", "s.jed", "s.si"});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  // One expectation turned: the map's own vectors catch it.
  std::string wrong = map;
  // Both strings are 26 characters long and differ only at pin 19, Q0, so the fuses stay as they
  // were and only the expectation changes.
  wrong.replace(wrong.find("V0002 C00XXXXXXN0XXXXXLHLN"), 26, "V0002 C00XXXXXXN0XXXXXLHHN");
  WriteAll(Path("w.jed"), wrong);
  run = Run({"simulate", "w.jed"});
  EXPECT_EQ(run.code, 5);
  EXPECT_NE(run.out.find("vetor 2: Q0 esperado H, obtido L"), std::string::npos) << run.out;
}

TEST_F(JedVectorsTest, VectorsThatFailOrPreloadWriteNothing) {
  WriteAll(Path("s.pld"), kShift);
  // Clocking D = 1 must leave Q0 high, so expecting L contradicts the design.
  WriteAll(Path("bad.si"), "ORDER: CLK, D, B, Q1, Q0, Z;\nVECTORS:\nC 1 0 X L X\n");
  TRun run = Run({"jed", "s.pld", "--part", "GAL16V8", "--vectors", "bad.si", "-o", "s.jed"});
  EXPECT_EQ(run.code, 5);
  EXPECT_NE(run.err.find("bad.si:3: vetor 1: Q0 esperado L, obtido H"), std::string::npos) << run.err;
  WriteAll(Path("p.si"), "ORDER: CLK, D, B, Q1, Q0, Z;\nVECTORS:\nP 0 0 0 1 X\n");
  run = Run({"jed", "s.pld", "--part", "GAL16V8", "--vectors", "p.si", "-o", "s.jed"});
  // Code 1, not 5: the vector is not simulated and found wrong, it cannot be written as a V field
  // at all.
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("p.si:3: P (carga dos registradores) não tem forma num campo V"), std::string::npos) << run.err;
  // Both runs above were to write s.jed, so this covers the failed vector and the preload.
  EXPECT_FALSE(std::filesystem::exists(Path("s.jed")));
  // Unlike a map with V fields, a source brings no vectors of its own, so leaving out the argument
  // is a usage fault.
  run = Run({"simulate", "s.pld"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("falta a opção VETORES"), std::string::npos) << run.err;
}

} // namespace
