// prombin-cli logic and equations: an image from a description or a PLA,
// faults by file, line and column, no file overwritten, and equations that
// logic turns back into the same image. espresso, when ESPRESSO names it or it
// is on the PATH, checks the PLA equations writes against the image.

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace prombin::test;

// An I/O decoder in a 512 × 8 PROM; D0 active-low.
const char* const kDecoder =
    "; an I/O decoder in a 512 x 8 PROM\n"
    "CHIP 74S474\n"
    "ADDRESS A0 A1 A2 A3 A4 A5 A6 A7 A8\n"
    "DATA nCS0 nCS1 RD WR D4 D5 D6 D7\n"
    "/nCS0 = A7 * A6 * /A5 +\n"
    "        A8 * /A7\n"
    "RD    = A0 & !A1 # A2 $ A3\n"
    "D7    = 1\n";

std::string DecoderImage(std::uint8_t fill) {
  std::string image(512, '\0');
  for (unsigned a = 0; a < 512; ++a) {
    const auto bit = [a](int i) { return (a >> i) & 1u; };
    const unsigned ncs0 = ((bit(7) & bit(6) & (1 - bit(5))) | (bit(8) & (1 - bit(7)))) ^ 1;
    const unsigned rd = ((bit(0) & (1 - bit(1))) | bit(2)) ^ bit(3);
    image[a] = static_cast<char>((fill & 0x7A) | ncs0 | rd << 2 | 0x80);
  }
  return image;
}

std::string RandomImage(std::size_t size, unsigned seed, unsigned mask = 0xFF) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(rng() & mask);
  return bytes;
}

TEST_F(CliTest, LogicWritesTheImageOfADescription) {
  WriteAll(Path("dec.txt"), kDecoder);
  for (const char* fill : {"00", "FF"}) {
    SCOPED_TRACE(fill);
    const TRun run = Run({"logic", "dec.txt", "--fill", fill, "-o", "-"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Hex(run.out), Hex(DecoderImage(fill[0] == 'F' ? 0xFF : 0x00)));
  }
  // From standard input, through a pipe, with --info.
  const TRun piped = RunPiped({"logic", "-", "--fill", "00", "--info", "-o", "out.bin"}, kDecoder);
  ASSERT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(ReadAll(Path("out.bin")), DecoderImage(0x00));
  EXPECT_EQ(piped.err.rfind("out.bin: 512 bytes (0x200), soma de 16 bits", 0), 0u) << piped.err;
  // A file that exists is never replaced.
  WriteAll(Path("taken.bin"), "keep");
  const TRun taken = Run({"logic", "dec.txt", "--fill", "00", "-o", "taken.bin"});
  EXPECT_EQ(taken.code, 3);
  EXPECT_EQ(ReadAll(Path("taken.bin")), "keep");
}

// As build writes them: srec_cat reads the HEX and S-records back to the image.
TEST_F(CliTest, LogicWritesHexAndSRecordsAtAnOffset) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
  WriteAll(Path("dec.txt"), kDecoder);
  for (const std::string format : {"ihex", "srec"}) {
    SCOPED_TRACE(format);
    const TRun run = Run({"logic", "dec.txt", "--fill", "00", "-f", format, "--offset", "0x1000",
                          "-o", "out." + format});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string command = "srec_cat \"" + Path("out." + format).string() + "\" " +
                                (format == "ihex" ? "-intel" : "-motorola") +
                                " -offset -0x1000 -o \"" + Path(format + ".bin").string() +
                                "\" -binary" + kNoOutput;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(Hex(ReadAll(Path(format + ".bin"))), Hex(DecoderImage(0x00)));
  }
}

TEST_F(CliTest, LogicTakesTheBlankFromThePartOrFill) {
  // 74S472: 512 × 8, blank 0. Every bit without an equation is 0 there.
  WriteAll(Path("dec.txt"), kDecoder);
  const TRun part = Run({"logic", "dec.txt", "--device", "74S472", "-o", "-"});
  ASSERT_EQ(part.code, 0) << part.err;
  EXPECT_EQ(Hex(part.out), Hex(DecoderImage(0x00)));
  // 74S474's blank is unknown: the bits without an equation are named.
  const TRun open = Run({"logic", "dec.txt", "-o", "out.bin"});
  EXPECT_EQ(open.code, 2);
  EXPECT_EQ(open.err.rfind("prombin-cli: os bits nCS1, WR, D4, D5, D6 não têm equação e o valor "
                           "vazio do 74S474 não é conhecido; dê --fill HH",
                           0),
            0u)
      << open.err;
  EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
  const TRun unknown = Run({"logic", "dec.txt", "--device", "82S999", "-o", "out.bin"});
  EXPECT_EQ(unknown.code, 2);
  WriteAll(Path("chip.txt"), "CHIP NOPE\nD0 = 1\n");
  const TRun chip = Run({"logic", "chip.txt", "--fill", "00", "-o", "out.bin"});
  EXPECT_EQ(chip.code, 2);
  EXPECT_EQ(chip.err.rfind("chip.txt:1:6: peça desconhecida: NOPE", 0), 0u) << chip.err;
}

TEST_F(CliTest, LogicFaultsNameFileLineAndColumnAndWriteNothing) {
  WriteAll(Path("bad.txt"), "ADDRESS A0 A1\nDATA X\nX = A0 *\n    A2\n");
  const TRun run = Run({"logic", "bad.txt", "--fill", "00", "-o", "out.bin"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "bad.txt:4:5: nome desconhecido: A2\n");
  EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
  WriteAll(Path("bad.pla"), ".i 2\n.o 1\n0? 1\n");
  const TRun pla = Run({"logic", "bad.pla", "--fill", "00", "-o", "out.bin"});
  EXPECT_EQ(pla.code, 1);
  EXPECT_EQ(pla.err, "bad.pla:3:2: entrada inválida: '?' (0, 1 ou -)\n");
  const TRun usage = Run({"logic", "bad.txt", "-o", "out.bin", "--offset", "16"});
  EXPECT_EQ(usage.code, 2);
}

// Every fault, the first 20 of them named, then how many more; nothing written.
TEST_F(CliTest, LogicListsEveryFault) {
  WriteAll(Path("three.txt"), "ADDRESS A0 A1\nDATA X Y Z\nX = A0 @ A1\nY = 2\nZ = XYZ\n");
  const TRun three = Run({"logic", "three.txt", "--fill", "00", "-o", "out.bin"});
  EXPECT_EQ(three.code, 1);
  EXPECT_EQ(three.err, "three.txt:3:8: caractere inesperado: '@'\n"
                       "three.txt:4:5: constante inválida: 2 (só 0 ou 1)\n"
                       "three.txt:5:5: nome desconhecido: XYZ\n"
                       "prombin-cli: 3 falhas; nada foi escrito\n");
  std::string many = "ADDRESS A0\n";
  for (int i = 0; i < 150; ++i) many += "D0 = A0 @\n";
  WriteAll(Path("many.txt"), many);
  const TRun run = Run({"logic", "many.txt", "--fill", "00", "-o", "out.bin"});
  EXPECT_EQ(run.code, 1);
  std::vector<std::string> shown;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) shown.push_back(line);
  ASSERT_EQ(shown.size(), 22u) << run.err;
  EXPECT_EQ(shown[0], "many.txt:2:9: caractere inesperado: '@'");
  EXPECT_EQ(shown[19], "many.txt:21:9: caractere inesperado: '@'");
  EXPECT_EQ(shown[20], "prombin-cli: e mais 130 falhas");
  EXPECT_EQ(shown[21], "prombin-cli: 150 falhas; nada foi escrito");
  EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
}

// A GAL's source read as it is: notes on standard error, the image written, exit 0.
TEST_F(CliTest, LogicNotesWhatItTookAndStillWrites) {
  WriteAll(Path("gal.pld"), "Name Sel; Device g16v8;\nPIN 2 = A; PIN 3 = !B;\n"
                            "PIN 19 = !Y; PIN 18 = Z;\nY = A & B; Z.oe = A; Z = A;\n");
  const TRun run = Run({"logic", "gal.pld", "--fill", "00", "-o", "-"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err,
            "prombin-cli: gal.pld: nota: sem DATA, as saídas seguem os pinos: DATA Z Y\n"
            "prombin-cli: gal.pld: nota: sem ADDRESS, as entradas que as equações leem seguem os "
            "pinos: ADDRESS A B\n"
            "gal.pld:4:12: nota: Z.OE fica de fora: o pino de habilitação da PROM faz "
            "esse papel\n");
  // A0 = A, A1 = B's pin (B when low); Y's pin low when A & B: at address 1 only.
  EXPECT_EQ(Hex(run.out), Hex(std::string("\x02\x01\x02\x03", 4)));
}

// --names: a side file orders the source's pins into lines; the source stays as it is.
TEST_F(CliTest, LogicTakesTheLinesFromANamesFile) {
  WriteAll(Path("gal.pld"), "Name Dec; Device g16v8;\nPIN 2 = A; PIN 3 = !B; PIN 4 = C;\n"
                            "PIN 19 = !Y; PIN 18 = Z; PIN 17 = W;\nY = A & B;\nZ = A # C;\nW = !C;\n");
  WriteAll(Path("map.txt"), "ADDRESS C B A\nDATA W Y\n");
  const TRun run = Run({"logic", "gal.pld", "--names", "map.txt", "--fill", "00", "-o", "-"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "gal.pld:5:1: nota: Z não está em DATA: sua equação fica de fora\n");
  // A0 = C, A1 = B's pin (B when low), A2 = A; D0 = W = /C; D1 = Y's pin, low when A & B.
  EXPECT_EQ(Hex(run.out), Hex(std::string("\x03\x02\x03\x02\x01\x00\x03\x02", 8)));

  struct Case {
    const char* name;
    const char* names; // the side file's text; nullptr: no such file
    int code;
    std::string err;   // a fault on standard error
  };
  const Case cases[] = {
      {"missing", nullptr, 1, "prombin-cli: none.txt: não foi possível abrir: "},
      {"a fault in its own text", "ADDRESS C B A\nDATA W Y\nY = @\n", 1,
       "none.txt:3:5: caractere inesperado: '@'\n"},
      {"a name twice", "ADDRESS C B A A\n", 1,
       "none.txt:1:15: nome declarado duas vezes: A\n"},
      {"a pin it leaves out, where the source reads it", "ADDRESS C B\n", 1,
       "gal.pld:4:5: nome desconhecido: A\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Path("none.txt"));
    if (c.names != nullptr) WriteAll(Path("none.txt"), c.names);
    const TRun faulty = Run({"logic", "gal.pld", "--names", "none.txt", "--fill", "00", "-o", "out.bin"});
    EXPECT_EQ(faulty.code, c.code);
    EXPECT_NE(faulty.err.find(c.err), std::string::npos) << faulty.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
  }
  // A PLA names its own columns; one standard input cannot hold both texts.
  WriteAll(Path("and.pla"), ".i 2\n.o 1\n11 1\n");
  EXPECT_EQ(Run({"logic", "and.pla", "--names", "map.txt", "--fill", "00", "-o", "out.bin"}).code, 2);
  EXPECT_EQ(RunPiped({"logic", "-", "--names", "-", "--fill", "00", "-o", "out.bin"}, "D0 = 1\n").code, 2);
  EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
}

// equations of a dump, read back by logic: the same bytes, in each form.
TEST_F(CliTest, EquationsReadBackToTheSameImage) {
  struct Case {
    const char* name;
    std::string image;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"decoder, with the board's names", DecoderImage(0x00), {"--names", "dec.txt"}},
      {"random, cupl", RandomImage(256, 1), {"--style", "cupl"}},
      {"random, PLA", RandomImage(256, 2), {"-f", "pla"}},
      {"4-bit part", RandomImage(256, 3, 0x0F), {"--device", "82S129"}},
      {"EPROM, 2 KiB", RandomImage(2048, 4) , {"--device", "2716", "-f", "pla"}},
      {"two bytes", std::string("\x5A\xA5", 2), {}},
  };
  WriteAll(Path("dec.txt"), kDecoder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(Path("dump.bin"), c.image);
    std::vector<std::string> args{"equations", "dump.bin"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const TRun equations = Run(args);
    ASSERT_EQ(equations.code, 0) << equations.err;
    const TRun logic = Run({"logic", "-", "-o", "-"}, equations.out);
    ASSERT_EQ(logic.code, 0) << logic.err << equations.out;
    EXPECT_EQ(logic.out, c.image) << equations.out;
  }
  // Names, polarity and marks as a reader sees them.
  WriteAll(Path("dump.bin"), DecoderImage(0x00));
  const TRun named = Run({"equations", "dump.bin", "--names", "dec.txt", "--device", "74S472"});
  ASSERT_EQ(named.code, 0) << named.err;
  EXPECT_EQ(named.out.rfind("CHIP 74S472\nADDRESS A0 A1 A2 A3 A4 A5 A6 A7 A8\n"
                            "DATA nCS0 nCS1 RD WR D4 D5 D6 D7\n\n/nCS0 = ",
                            0),
            0u)
      << named.out;
  EXPECT_NE(named.out.find("\nnCS1 = 0 ; mínimo\n"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("\nD7 = 1 ; mínimo\n"), std::string::npos) << named.out;
}

// A 4-bit part's dump with the word in both halves (replicate): the low half is the chip's.
TEST_F(CliTest, EquationsOfAFourBitPartReadTheLowHalf) {
  std::string image = RandomImage(256, 6, 0x0F);
  std::string replicated = image;
  for (char& byte : replicated) byte = static_cast<char>(byte * 0x11);
  WriteAll(Path("dump.bin"), replicated);
  const TRun equations = Run({"equations", "dump.bin", "--device", "82S129"});
  ASSERT_EQ(equations.code, 0) << equations.err;
  EXPECT_EQ(equations.err, "prombin-cli: aviso: dump.bin tem bytes com a metade alta diferente de 0; "
                           "numa peça de 4 bits só a metade baixa conta\n");
  EXPECT_NE(equations.out.find("\nDATA D0 D1 D2 D3\n"), std::string::npos) << equations.out;
  const TRun logic = Run({"logic", "-", "-o", "-"}, equations.out);
  ASSERT_EQ(logic.code, 0) << logic.err;
  EXPECT_EQ(logic.out, image);
}

TEST_F(CliTest, EquationsRefuseImagesOfNoPartsSize) {
  WriteAll(Path("odd.bin"), std::string(300, '\0'));
  const TRun odd = Run({"equations", "odd.bin"});
  EXPECT_EQ(odd.code, 1);
  EXPECT_EQ(odd.err, "prombin-cli: odd.bin: a imagem tem 300 bytes, que não é uma potência de 2 "
                     "até 1 MiB (dê --device com a peça)\n");
  WriteAll(Path("small.bin"), std::string(256, '\0'));
  EXPECT_EQ(Run({"equations", "small.bin", "--device", "2716"}).code, 1);
  EXPECT_EQ(Run({"equations", "small.bin", "-f", "abc"}).code, 2);
  EXPECT_EQ(Run({"equations", "small.bin", "--style", "abel"}).code, 2);
}

// BCD to seven segments (g..a in D0..D6) as a PLA of .type fd: codes 10-15
// open, D7 given by no column.
std::string SevenSegmentPla() {
  const char* const segments[] = {"1111110", "0110000", "1101101", "1111001", "0110011",
                                  "1011011", "1011111", "1110000", "1111111", "1111011"};
  std::string pla = ".i 4\n.o 7\n.type fd\n";
  for (unsigned a = 0; a < 16; ++a) {
    for (int i = 3; i >= 0; --i) pla += (a >> i) & 1 ? '1' : '0';
    pla += ' ' + std::string(a < 10 ? segments[a] : "-------") + '\n';
  }
  return pla + ".e\n";
}

// equations of a description or a PLA, read as logic reads it: what it prints
// gives logic's word wherever the input fixes one, and a bit the input does not
// give keeps taking the blank.
TEST_F(CliTest, EquationsOfADescriptionOrPlaLeaveItsOpenWordsFree) {
  // The image logic makes of a file, or of text on standard input ("-").
  const auto logicImage = [&](const std::string& name, const std::string& text, const char* fill) {
    const TRun logic = Run({"logic", name, "--fill", fill, "-o", "-"}, text);
    EXPECT_EQ(logic.code, 0) << logic.err << text;
    return logic.out;
  };
  WriteAll(Path("bcd.pla"), SevenSegmentPla());
  WriteAll(Path("sel.pld"), "ADDRESS A0 A1 A2\nDATA Y Z\nY = A0 * A1 + A2\nZ = /A2\n");
  // Rows 4-7 and C-F not written: open for equations, 0 in the image.
  WriteAll(Path("table.pld"), "ADDRESS A0 A1 A2 A3\nDATA D0 D1 D2\nTABLE [A3..A0] => [D2..D0] {\n"
                              "  0 => 1;\n  1 => 2;\n  2 => 4;\n  3 => 1;\n  [8..B] => 6;\n}\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* source;
    unsigned open; // addresses where the input leaves D0..D6 open
  };
  const Case cases[] = {
      {"PLA", {"equations", "bcd.pla"}, "bcd.pla", 0xFC00},
      {"PLA, cupl", {"equations", "bcd.pla", "--style", "cupl"}, "bcd.pla", 0xFC00},
      {"PLA as a PLA", {"equations", "bcd.pla", "-f", "pla"}, "bcd.pla", 0xFC00},
      {"description", {"equations", "sel.pld"}, "sel.pld", 0},
      {"description on standard input", {"equations", "-", "--from", "logic"}, "sel.pld", 0},
      {"table", {"equations", "table.pld"}, "table.pld", 0xF0F0},
      {"PLA, more open", {"equations", "bcd.pla", "--dont-care", "0-1"}, "bcd.pla", 0xFC03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = ReadAll(Path(c.source));
    const TRun equations = Run(c.args, source);
    ASSERT_EQ(equations.code, 0) << equations.err;
    EXPECT_EQ(equations.out.find("D7 ="), std::string::npos) << equations.out;
    for (const char* fill : {"00", "FF"}) {
      const std::string expected = logicImage(c.source, "", fill);
      const std::string got = logicImage("-", equations.out, fill);
      ASSERT_EQ(got.size(), expected.size()) << equations.out;
      for (std::size_t a = 0; a < got.size(); ++a) {
        const unsigned open = (c.open >> a) & 1 ? 0x7F : 0x00;
        EXPECT_EQ((got[a] ^ expected[a]) & ~open, 0) << "address " << a << "\n" << equations.out;
      }
    }
  }
  // Segment a with 12 open: two terms for its 0s; D1 of the table, 1 at 1 and 8-B.
  const TRun bcd = Run({"equations", "bcd.pla"});
  EXPECT_NE(bcd.out.find("\n/D6 = /A3 * /A2 * /A1 * A0\n    + A2 * /A1 * /A0 ; mínimo\n"),
            std::string::npos)
      << bcd.out;
  const TRun table = Run({"equations", "table.pld"});
  EXPECT_NE(table.out.find("\nD1 = A3\n   + /A1 * A0 ; mínimo\n"), std::string::npos) << table.out;
}

// --dont-care on an image: the stray 1s at 0x10-0x1F and 0x40 do not count.
TEST_F(CliTest, EquationsOfAnImageWithDontCareRanges) {
  std::string image(256, '\0');
  for (std::size_t a = 0; a < image.size(); ++a) image[a] = static_cast<char>(a >> 7);
  for (std::size_t a = 0x10; a < 0x20; a += 3) image[a] = 1;
  image[0x40] = 1;
  WriteAll(Path("dump.bin"), image);
  const TRun run = Run({"equations", "dump.bin", "--dont-care", "0x10-0x1F,64"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("\nD0 = A7 ; mínimo\n"), std::string::npos) << run.out;
  const TRun logic = Run({"logic", "-", "-o", "-"}, run.out);
  ASSERT_EQ(logic.code, 0) << logic.err;
  for (std::size_t a = 0; a < image.size(); ++a) {
    if ((a < 0x10 || a > 0x1F) && a != 0x40) {
      EXPECT_EQ(logic.out[a], image[a]) << a;
    }
  }
  struct Fault {
    const char* ranges;
    const char* message;
  };
  const Fault faults[] = {
      {"0x20-0x10", "prombin-cli: --dont-care: o intervalo 0x20-0x10 termina antes de começar\n"},
      {"0x10,", "prombin-cli: --dont-care aceita endereços e intervalos, como 0x100-0x1FF,0x300, "
                "não 0x10,\n"},
      {"0x10-", "prombin-cli: --dont-care aceita endereços e intervalos, como 0x100-0x1FF,0x300, "
                "não 0x10-\n"},
      {"0xF0-0x100", "prombin-cli: --dont-care: 0x0100 passa do fim da imagem (0x00FF)\n"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.ranges);
    const TRun bad = Run({"equations", "dump.bin", "--dont-care", f.ranges});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n') + 1), f.message);
    EXPECT_EQ(bad.out, "");
  }
}

// espresso compares the PLA equations writes with the image's minterms.
TEST_F(CliTest, EquationsPlaMatchesTheImageByEspresso) {
  const char* named = std::getenv("ESPRESSO");
  const std::string espresso = named != nullptr ? named : "espresso";
  WriteAll(Path("one.pla"), ".i 1\n.o 1\n1 1\n.e\n");
  if (std::system((espresso + " " + Path("one.pla").string() + kNoOutput).c_str()) != 0) {
    GTEST_SKIP() << "espresso is not installed (ESPRESSO names it)";
  }
  const std::string image = RandomImage(512, 5);
  WriteAll(Path("dump.bin"), image);
  const TRun pla = Run({"equations", "dump.bin", "-f", "pla"});
  ASSERT_EQ(pla.code, 0) << pla.err;
  WriteAll(Path("ours.pla"), pla.out);
  std::string minterms = ".i 9\n.o 8\n.type fr\n";
  for (unsigned a = 0; a < 512; ++a) {
    for (int i = 8; i >= 0; --i) minterms += (a >> i) & 1 ? '1' : '0';
    minterms += ' ';
    for (int b = 7; b >= 0; --b) minterms += (static_cast<unsigned char>(image[a]) >> b) & 1 ? '1' : '0';
    minterms += '\n';
  }
  WriteAll(Path("minterms.pla"), minterms + ".e\n");
  const std::string verify = espresso + " -Dverify " + Path("ours.pla").string() + " " +
                             Path("minterms.pla").string() + kNoOutput;
  EXPECT_EQ(std::system(verify.c_str()), 0);
}

} // namespace
