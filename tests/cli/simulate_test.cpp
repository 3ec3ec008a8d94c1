// prombin-cli simulate: vectors against a description's image or a chip read
// back (raw or HEX), each failing signal with its file, line and vector, the
// count, and the exit codes: 0 all pass, 5 any fails, 1 a faulty file, 2 usage.

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace prombin::test;

// The language page's chip selects: an 82S123 (32 x 8, blank 00) whose A0..A4 see A11..A15.
const char* const kSelects =
    "CHIP 82S123\n"
    "ADDRESS A11 A12 A13 A14 A15\n"
    "DATA nROM nRAM nIO nVIA D4 D5 D6 D7\n"
    "FIELD page = [A15..A11]\n"
    "/nROM = A15 * A14\n"
    "/nRAM = /A15\n"
    "/nIO  = page:8000\n"
    "/nVIA = page:[8800..9FFF]\n";

// Worked out by hand from the equations: RAM below 8000, I/O at 8000, the VIA
// from 8800 to 9FFF, ROM from C000. The page's value meets A15..A11 as the
// description's does: '8800' sets A15 and A11.
const char* const kSelectsVectors =
    "Name selects; Device 82S123;\n"
    "ORDER: page, %2, nROM, nRAM, nIO, nVIA;\n"
    "VECTORS:\n"
    "'0000'  H L H H\n"
    "'8000'  H H L H\n"
    "'8800'  H H H L\n"
    "'9800'  H H H L\n"
    "'A000'  H H H H\n"
    "'C000'  L H H H\n"
    "'F800'  L H H H\n";

// The image of kSelects, byte by byte from the same table.
std::string SelectsImage() {
  std::string image(32, '\0');
  for (unsigned page = 0; page < 32; ++page) {
    const bool rom = page >= 0x18;
    const bool ram = page < 0x10;
    const bool io = page == 0x10;
    const bool via = page >= 0x11 && page <= 0x13;
    image[page] = static_cast<char>((rom ? 0 : 1) | (ram ? 0 : 2) | (io ? 0 : 4) | (via ? 0 : 8));
  }
  return image;
}

TEST_F(CliTest, SimulatePassesAVectorFileWorkedOutByHand) {
  WriteAll(Path("selects.txt"), kSelects);
  WriteAll(Path("selects.si"), kSelectsVectors);
  const TRun run = Run({"simulate", "selects.txt", "selects.si"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "7 vetores, 0 falhas\n");
  EXPECT_EQ(run.err, "");
  // The vectors through standard input, the description from a file.
  const TRun piped = RunPiped({"simulate", "selects.txt", "-"}, kSelectsVectors);
  EXPECT_EQ(piped.code, 0) << piped.err;
}

TEST_F(CliTest, SimulateNamesEachFailingVectorAndSignal) {
  WriteAll(Path("selects.txt"), kSelects);
  std::string vectors = kSelectsVectors;
  vectors.replace(vectors.find("'9800'  H H H L"), 15, "'9000'  H H L H"); // the VIA's page, not the I/O's
  WriteAll(Path("wrong.si"), vectors);
  const TRun run = Run({"simulate", "selects.txt", "wrong.si"});
  EXPECT_EQ(run.code, 5) << run.err;
  EXPECT_EQ(run.out,
            "wrong.si:7: vetor 4: nIO esperado L, obtido H\n"
            "wrong.si:7: vetor 4: nVIA esperado H, obtido L\n"
            "7 vetores, 1 falha\n");
}

// A chip read back: one bit of the I/O page burnt wrong, found by the vectors,
// raw and as Intel HEX alike.
TEST_F(CliTest, SimulateRunsAReadBackImage) {
  WriteAll(Path("selects.txt"), kSelects);
  WriteAll(Path("selects.si"), kSelectsVectors);
  std::string image = SelectsImage();
  WriteAll(Path("good.bin"), image);
  const TRun good = Run({"simulate", "selects.txt", "selects.si", "--image", "good.bin"});
  EXPECT_EQ(good.code, 0) << good.out << good.err;
  image[0x10] = static_cast<char>(image[0x10] | 4);
  WriteAll(Path("bad.bin"), image);
  const TRun hex = Run({"convert", "bad.bin", "-f", "ihex", "-o", "bad.hex"});
  ASSERT_EQ(hex.code, 0) << hex.err;
  for (const std::string name : {"bad.bin", "bad.hex"}) {
    SCOPED_TRACE(name);
    const TRun bad = Run({"simulate", "selects.txt", "selects.si", "--image", name});
    EXPECT_EQ(bad.code, 5) << bad.err;
    EXPECT_EQ(bad.out, "selects.si:5: vetor 2: nIO esperado L, obtido H\n7 vetores, 1 falha\n");
  }
  WriteAll(Path("short.bin"), image.substr(0, 16));
  const TRun wrongSize = Run({"simulate", "selects.txt", "selects.si", "--image", "short.bin"});
  EXPECT_EQ(wrongSize.code, 1);
  EXPECT_EQ(wrongSize.err, "prombin-cli: short.bin: 16 bytes; o 82S123 tem 32 palavras\n");
}

// A two-bit counter in an 82S129 (256 x 4) beside a 74x175: Q0 and Q1 come
// back on A1 and A2, CARRY is a registered output, RST clears the register.
// A3..A7 are not driven by the vectors: the words do not depend on them.
const char* const kCounter =
    "CHIP 82S129\n"
    "ADDRESS EN Q0 Q1\n"
    "DATA Q0.d Q1.d TOP CARRY.d\n"
    "Q0.d = Q0 $ EN\n"
    "Q1.d = Q1 $ Q0 * EN\n"
    "TOP = Q0 * Q1\n"
    "CARRY.d = Q0 * Q1 * EN\n"
    "Q0.ar = RST\n";

// By hand: unknown until the reset; then 1 2 3 0 with EN, CARRY loaded on the
// clock that leaves 3; 1 2 after the repeat; held without EN.
const char* const kCounterVectors =
    "Name counter; Device 82S129;\n"
    "FIELD count = [Q1..0];\n"
    "ORDER: CLK, RST, EN, %1, count, TOP, CARRY;\n"
    "VECTORS:\n"
    "0 0 0 \"X\" X X\n"
    "0 1 0 \"0\" L L\n"
    "C 0 1 \"1\" L L\n"
    "C 0 1 \"2\" L L\n"
    "C 0 1 \"3\" H L\n"
    "C 0 1 \"0\" L H\n"
    "$REPEAT 2;\n"
    "C 0 1 \"*\" * *\n"
    "C 0 0 \"2\" L L\n";

TEST_F(CliTest, SimulateRunsRegistersFromTheirDLines) {
  WriteAll(Path("counter.pld"), kCounter);
  WriteAll(Path("counter.si"), kCounterVectors);
  const TRun run = Run({"simulate", "counter.pld", "counter.si"});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "9 vetores, 0 falhas\n");
  // The same vectors find a register bit burnt wrong in the chip read back:
  // from state 1 with EN the PROM gives 3 instead of 2. Wrong in one word
  // only, the next state depends on A3..A7, which no vector drives: unknown.
  const TRun image = Run({"logic", "counter.pld", "-o", "counter.bin"});
  ASSERT_EQ(image.code, 0) << image.err;
  std::string bytes = ReadAll(Path("counter.bin"));
  ASSERT_EQ(bytes.size(), 256u);
  const auto wrongAt = [&](std::size_t address) {
    bytes[address] = static_cast<char>(bytes[address] | 1); // EN, Q0: Q0.d should be 0
  };
  const auto firstLine = [&] {
    WriteAll(Path("read.bin"), bytes);
    const TRun wrong = Run({"simulate", "counter.pld", "counter.si", "--image", "read.bin"});
    EXPECT_EQ(wrong.code, 5) << wrong.err;
    return wrong.out.substr(0, wrong.out.find('\n') + 1);
  };
  wrongAt(0b011);
  EXPECT_EQ(firstLine(), "counter.si:8: vetor 4: count esperado \"2\", obtido \"X\"\n");
  for (std::size_t page = 1; page < 32; ++page) wrongAt(page << 3 | 0b011);
  EXPECT_EQ(firstLine(), "counter.si:8: vetor 4: count esperado \"2\", obtido \"3\"\n");
}

// A CUPL source as written: pins, a field, .d equations and .ar; CLK and RST
// are signals of the board, not lines of the PROM.
TEST_F(CliTest, SimulateRunsACuplSource) {
  WriteAll(Path("blink.pld"),
           "Name Blink; Device virtual;\n"
           "PIN 1 = CLK; PIN 2 = RST; PIN 3 = GO;\n"
           "PIN [14..15] = [S0..1];\n"
           "PIN 16 = LAMP;\n"
           "FIELD st = [S1..0];\n"
           "S0.d = GO & !S0;\n"
           "S1.d = GO & (S1 $ S0);\n"
           "LAMP = S1;\n"
           "st.ar = RST;\n");
  WriteAll(Path("blink.si"),
           "Name Blink; Device virtual;\n"
           "ORDER: CLK, RST, GO, %1, st, LAMP;\n"
           "VECTORS:\n"
           "0 1 0 \"0\" L\n"
           "C 0 1 \"1\" L\n"
           "C 0 1 \"2\" H\n"
           "C 0 1 \"3\" H\n"
           "C 0 1 \"0\" L\n"
           "C 0 0 \"0\" L\n"
           "$WHILE st # '2' :\n"
           "C 0 1 \"*\" *\n"
           "$ENDW;\n"
           "0 0 0 \"2\" H\n");
  const TRun run = Run({"simulate", "blink.pld", "blink.si"});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "9 vetores, 0 falhas\n");
}

TEST_F(CliTest, SimulateExitCodes) {
  WriteAll(Path("selects.txt"), kSelects);
  WriteAll(Path("selects.si"), kSelectsVectors);
  WriteAll(Path("bad.txt"), "ADDRESS A0\nD0 = Q\n");
  WriteAll(Path("bad.si"), "ORDER: page, nROM;\nVECTORS:\n'00' H\n'00' Q\n");
  WriteAll(Path("unknown.si"), "ORDER: page, nCS;\nVECTORS:\n'00' H\n");
  WriteAll(Path("wide.si"), "ORDER: page;\nVECTORS:\n'8400'\n");
  struct TCase {
    std::vector<std::string> args;
    int code;
    const char* err; // the start of standard error
  };
  const TCase cases[] = {
      {{"simulate", "selects.txt", "bad.si"}, 1, "bad.si:4:6: valor inválido: 'Q'"},
      {{"simulate", "bad.txt", "selects.si"}, 1, "bad.txt:2:6: nome desconhecido: Q"},
      {{"simulate", "selects.txt", "unknown.si"}, 1,
       "unknown.si:1:14: nome desconhecido: nCS (a descrição não tem registradores"},
      {{"simulate", "selects.txt", "wide.si"}, 1,
       "wide.si:3:1: o valor '8400' tem um 1 onde page não tem linha (bits 15, 14, 13, 12, 11)"},
      {{"simulate", "selects.txt", "absent.si"}, 1, "prombin-cli: absent.si"},
      {{"simulate", "selects.txt"}, 2, "prombin-cli: "},
      {{"simulate", "selects.txt", "selects.si", "--device", "82S999"}, 2, "prombin-cli: peça desconhecida: 82S999"},
      {{"simulate", "-", "-"}, 2, "prombin-cli: a descrição e os vetores não podem vir ambos da entrada padrão"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    const TRun run = Run(c.args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

} // namespace
