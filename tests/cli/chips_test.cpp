// prombin-cli on the device catalogue and the HEX and S-record readers:
// devices, --device, convert and input formats. srec_cat writes the HEX and
// S-record inputs and reads our output back.

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace prombin::test;

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(rng());
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct DeviceCase {
  const char* name;
  std::vector<std::string> options;
  std::size_t size;
  const char* head; // the first bytes
  char fill;        // every byte after them
};

// Four values (target 8, replicate: 16 bytes) padded to the part.
TEST_F(CliTest, BuildDeviceTakesSizeAndBlankFromThePart) {
  const DeviceCase cases[] = {
      {"4-bit part, blank 0, maker's name", {"--device", "N82S129N"}, 256,
       "11 AA 22 BB 33 CC 44 DD", '\x00'},
      {"mode is kept", {"--device", "82s129", "-m", "zero"}, 256, "01 0A 02 0B 03 0C 04 0D",
       '\x00'},
      {"-t 4 overrides", {"--device", "82S129", "-t", "4"}, 256, "1A 2B 3C 4D", '\x00'},
      {"EPROM, blank FF", {"--device", "27C256-15"}, 32768, "11 AA 22 BB 33 CC 44 DD", '\xFF'},
      {"--fill overrides", {"--device", "82S123", "--fill", "5A"}, 32, "11 AA 22 BB 33 CC 44 DD",
       '\x5A'},
      {"--size overrides", {"--device", "27C256", "--size", "1K"}, 1024, "11 AA 22 BB 33 CC 44 DD",
       '\xFF'},
      {"unknown blank with --fill", {"--device", "TBP24S10N", "--fill", "00"}, 256,
       "11 AA 22 BB 33 CC 44 DD", '\x00'},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"build", "-o", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const TRun run = Run(args, "1A2B3C4D\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.out.size(), c.size);
    const std::size_t head = (std::string(c.head).size() + 1) / 3;
    EXPECT_EQ(Hex(run.out.substr(0, head)), c.head);
    EXPECT_EQ(run.out.substr(head), std::string(c.size - head, c.fill));
  }
}

TEST_F(CliTest, BuildDeviceRefusesAnImageLargerThanThePart) {
  // 5 values: 40 bytes, the 82S123 holds 32.
  std::string values;
  for (int i = 0; i < 5; ++i) values += "1A2B3C4D\n";
  const TRun run = Run({"build", "--device", "82S123", "-o", "out.bin"}, values);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "prombin-cli: a imagem tem 40 bytes, mais que os 32 bytes do 82S123; nada "
                     "foi escrito\n");
  EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
}

struct UsageCase {
  std::vector<std::string> args;
  const char* message;
};

TEST_F(CliTest, PartsThatCannotBeUsedAreUsageErrors) {
  const UsageCase cases[] = {
      {{"build", "--device", "82S192", "-o", "x.bin"},
       "peça desconhecida: 82S192; as mais próximas: 82S129, 82S191, 82S190"},
      {{"build", "--device", "QQQQQQQQQQQQ", "-o", "x.bin"},
       "peça desconhecida: QQQQQQQQQQQQ; a lista: prombin-cli devices"},
      {{"build", "--device", "TBP24S10", "-o", "x.bin"},
       "o valor vazio do TBP24S10 não é conhecido (nenhuma fonte o confirma); dê --fill HH"},
      {{"convert", "in.bin", "-f", "bin", "--device", "82S135", "-o", "x.bin"},
       "o valor vazio do 82S135 não é conhecido"},
      {{"verify", "--device", "74S387", "--against", "in.bin"},
       "o valor vazio do 74S387 não é conhecido"},
      {{"dump", "--from", "hex", "in.bin"}, "--from aceita bin, ihex ou srec, não hex"},
  };
  WriteAll(Path("in.bin"), "ab");
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.message);
    const TRun run = Run(c.args, "1A2B3C4D\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(Has(run.err, std::string("prombin-cli: ") + c.message)) << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("x.bin")));
  }
}

TEST_F(CliTest, DevicesListsEveryPartOrThoseWithTheText) {
  const TRun all = Run({"devices"});
  ASSERT_EQ(all.code, 0) << all.err;
  const std::vector<std::string> lines = Lines(all.out);
  EXPECT_GE(lines.size(), 70u);
  EXPECT_TRUE(Has(all.out, "27256 27C256")) << all.out;

  struct Row {
    const char* text;
    std::vector<std::string> starts; // each listed line, by its names and numbers
  };
  const Row rows[] = {
      {"82s12", {"82S123 82S23             32 × 8      32 bytes      vazio 00 ",
                 "82S129 82S126            256 × 4     256 bytes     vazio 00 "}},
      {"tbp24s10", {"TBP24S10                 256 × 4     256 bytes     vazio desconhecido"}},
      {"27C256", {"27256 27C256             32768 × 8   32768 bytes   vazio FF "}},
      {"27C080", {"27C080 27C801            1048576 × 8 1048576 bytes vazio FF "}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const TRun run = Run({"devices", row.text});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> found = Lines(run.out);
    ASSERT_EQ(found.size(), row.starts.size()) << run.out;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].substr(0, row.starts[i].size()), row.starts[i]);
      EXPECT_GT(found[i].size(), row.starts[i].size() + 5) << "no source: " << found[i];
    }
  }
  // In every row the columns start at the same character ("×" is two bytes):
  // the words at 25, the bytes at 37, the blank at 51, each after a space.
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::string row; // one char a character: UTF-8's continuation bytes left out
    for (const char c : line) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) row += c;
    }
    ASSERT_GT(row.size(), 57u);
    EXPECT_EQ(row.substr(24, 2).front(), ' ');
    EXPECT_NE(row[25], ' ');
    EXPECT_EQ(row[36], ' ');
    EXPECT_NE(row[37], ' ');
    EXPECT_EQ(row.substr(50, 7), " vazio ");
  }
  const TRun none = Run({"devices", "82S1299"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_TRUE(Has(none.err, "nenhuma peça tem \"82S1299\" no nome; os nomes mais próximos: 82S129"))
      << none.err;
}

TEST_F(CliTest, DevicesPldListsPalsAndGalsThatDeviceRefuses) {
  const TRun all = Run({"devices", "--pld"});
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(Lines(all.out).size(), 13u) << all.out;
  const TRun gal = Run({"devices", "--pld", "atf16"});
  ASSERT_EQ(gal.code, 0) << gal.err;
  EXPECT_EQ(Lines(gal.out).size(), 1u) << gal.out;
  EXPECT_TRUE(gal.out.starts_with("GAL16V8      20 pinos 10 entradas 8 saídas  2194 fusíveis  também "))
      << gal.out;
  EXPECT_TRUE(Has(Run({"devices", "--pld", "20R4"}).out, "PAL20R4      24 pinos ? entradas  ? saídas "));
  // A PLD's name is none of the memories'; a PLD has no image to pad.
  const TRun memory = Run({"devices", "gal16v8"});
  EXPECT_EQ(memory.code, 1);
  EXPECT_TRUE(Has(memory.err, "há PAL ou GAL com ele: prombin-cli devices --pld gal16v8"))
      << memory.err;
  const TRun device = Run({"build", "--device", "GAL16V8D-15LP", "-o", "x.bin"}, "1A2B3C4D\n");
  EXPECT_EQ(device.code, 2);
  EXPECT_TRUE(Has(device.err, "prombin-cli: GAL16V8D é uma PAL/GAL (20 pinos, 2194 fusíveis)"))
      << device.err;
  EXPECT_TRUE(Has(device.err, "prombin-cli jed escreve o de um GAL")) << device.err;
  EXPECT_FALSE(std::filesystem::exists(Path("x.bin")));
  EXPECT_EQ(Run({"devices", "--pld", "82S129"}).code, 1);
}

struct VerifyCase {
  const char* name;
  std::string readBack;
  int code;
  std::string report;
};

// 82S129 from one value, -m zero: 01 0A 02 0B 03 0C 04 0D, then 248 blank bytes.
TEST_F(CliTest, VerifyDeviceComparesThePartsBitsAndChecksTheRestIsBlank) {
  const std::string image("\x01\x0A\x02\x0B\x03\x0C\x04\x0D", 8);
  const std::string blank(248, '\0');
  std::string highF = image + blank;
  for (char& byte : highF) byte = static_cast<char>(byte | 0xF0);
  std::string dirty = image + blank;
  dirty[0x80] = 0x01;
  dirty[0x81] = 0x02;
  dirty[0xFF] = static_cast<char>(0x30); // high bits only: blank for a 4-bit part
  std::string lowDiffers = image + blank;
  lowDiffers[1] = 0x0B;
  const VerifyCase cases[] = {
      {"as written", image + blank, 0, "chip.bin: igual à imagem (256 bytes)\n"},
      {"high nibble F", highF, 0, "chip.bin: igual à imagem (256 bytes)\n"},
      {"not blank past the image", dirty, 5,
       "bytes 0x0080–0x0081: não estão em branco\n"
       "chip.bin: difere da imagem (1 faixa fora de branco)\n"},
      {"a low nibble differs", lowDiffers, 5,
       "item 1 (bytes 0x0000–0x0007): esperado 010A020B030C040D, lido 010B020B030C040D\n"
       "chip.bin: difere da imagem (1 item diferente)\n"},
      {"only the image read", image, 5,
       "tamanho diferente: esperados 256 bytes, lidos 8\n"
       "chip.bin: difere da imagem (tamanho diferente)\n"},
  };
  for (const VerifyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Path("chip.bin"));
    WriteAll(Path("chip.bin"), c.readBack);
    const TRun run =
        Run({"verify", "--device", "82S129", "-m", "zero", "--against", "chip.bin"}, "1A2B3C4D\n");
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out, c.report);
  }
}

// A read-back as HEX: its gaps are the part's blank, and it starts at address 0.
TEST_F(CliTest, VerifyReadsAHexReadBack) {
  WriteAll(Path("chip.hex"), ":08000000010A020B030C040DC0\n:00000001FF\n");
  const TRun run =
      Run({"verify", "--device", "82S129", "-m", "zero", "--against", "chip.hex"}, "1A2B3C4D\n");
  EXPECT_EQ(run.code, 5) << run.err;
  EXPECT_EQ(run.out, "tamanho diferente: esperados 256 bytes, lidos 8\n"
                     "chip.hex: difere da imagem (tamanho diferente)\n");
  WriteAll(Path("full.hex"), ":08000000010A020B030C040DC0\n:0100FF000000\n:00000001FF\n");
  const TRun full =
      Run({"verify", "--device", "82S129", "-m", "zero", "--against", "full.hex"}, "1A2B3C4D\n");
  EXPECT_EQ(full.code, 0) << full.err;
  EXPECT_EQ(full.out, "full.hex: igual à imagem (256 bytes)\n");
}

TEST_F(CliTest, DumpAndInfoReadHexAndSRecordsAsTheirImage) {
  const std::string image("\x11\xAA\x22\xBB\x33\xCC\x44\xDD", 8);
  WriteAll(Path("a.bin"), image);
  WriteAll(Path("a.hex"), ":0400100011AA22BB54\n:0400140033CC44DDC8\n:00000001FF\n");
  WriteAll(Path("a.s19"), "S0030000FC\nS107001011AA22BB50\nS107001433CC44DDC4\nS9030000FC\n");
  const std::string facts = ": 8 bytes (0x8), soma de 16 bits 0x03B8, soma de 32 bits "
                            "0x000003B8, CRC-32 0x";
  const TRun info = Run({"info", "a.bin", "a.hex", "a.s19"});
  ASSERT_EQ(info.code, 0) << info.err;
  const std::vector<std::string> lines = Lines(info.out);
  ASSERT_EQ(lines.size(), 3u) << info.out;
  EXPECT_EQ(lines[0].substr(0, 5 + facts.size()), "a.bin" + facts);
  EXPECT_EQ(lines[1].substr(0, 5 + facts.size()), "a.hex" + facts);
  EXPECT_EQ(lines[1].substr(lines[0].size()), "; Intel HEX, endereços 0x0010–0x0017");
  EXPECT_EQ(lines[2].substr(lines[0].size()), "; S-record, endereços 0x0010–0x0017");
  for (const char* file : {"a.bin", "a.hex", "a.s19"}) {
    SCOPED_TRACE(file);
    const TRun dump = Run({"dump", file});
    EXPECT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out, "11AA22BB33CC44DD\n");
  }
}

// Content decides the format; --from overrides it either way.
TEST_F(CliTest, FromOverridesTheFormatTheContentSuggests) {
  WriteAll(Path("colon.bin"), ":0123456");
  const TRun guessed = Run({"dump", "colon.bin"});
  EXPECT_EQ(guessed.code, 1);
  EXPECT_EQ(guessed.err.rfind("colon.bin:1: ", 0), 0u) << guessed.err;
  const TRun raw = Run({"dump", "--from", "bin", "colon.bin"});
  EXPECT_EQ(raw.code, 0) << raw.err;
  EXPECT_EQ(raw.out, "3A30313233343536\n");
  WriteAll(Path("a.hex"), ":0400100011AA22BB54\n:00000001FF\n");
  const TRun wrong = Run({"info", "--from", "srec", "a.hex"});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_EQ(wrong.err.rfind("a.hex:1: ", 0), 0u) << wrong.err;
}

TEST_F(CliTest, ConvertFaults) {
  WriteAll(Path("gap.hex"), ":0100000011EE\n:0100100022CD\n:00000001FF\n");
  WriteAll(Path("far.hex"), ":0100000011EE\n:02000004FFFFFC\n:01FF000022DE\n:00000001FF\n");
  WriteAll(Path("exists.bin"), "old");
  const UsageCase cases[] = {
      {{"convert", "gap.hex", "-f", "bin", "-o", "x.bin"},
       "prombin-cli: gap.hex: sem dados em 0x0001–0x000F: uma lacuna pede um valor de preenchimento (--fill "
       "HH ou --device CHIP dão esse valor)\n"},
      {{"convert", "gap.hex", "-f", "bin", "--offset", "1", "--fill", "FF", "-o", "x.bin"},
       "gap.hex:1: "},
      {{"convert", "far.hex", "-f", "bin", "--fill", "FF", "-o", "x.bin"},
       "prombin-cli: far.hex: os dados ocupam 0x00000000–0xFFFFFF00 (4294967041 bytes), mais que o "
       "limite de 256 MiB\n"},
      {{"convert", "gap.hex", "-f", "bin", "--device", "82S123", "--size", "8", "-o", "x.bin"},
       "prombin-cli: a imagem tem 17 bytes, mais que os 8 bytes de --size; nada foi escrito\n"},
      {{"convert", "gap.hex", "-f", "bin", "--fill", "FF", "-o", "exists.bin"},
       "prombin-cli: exists.bin: este arquivo já existe"},
  };
  const int codes[] = {1, 1, 1, 1, 3};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].message);
    TProcessIo io{dir_, {}, false, {}, {}};
#if !defined(_WIN32) && !defined(PROMBIN_SANITIZED)
    io.addressLimit = std::size_t{1} << 30; // 4 GiB of image would not fit
#endif
    const TRun run = RunProgram(PROMBIN_CLI_PATH, cases[i].args, io);
    EXPECT_EQ(run.code, codes[i]);
    // Each message starts its line: a place in a file as FILE:LINE, any other after the name.
    EXPECT_TRUE(Has("\n" + run.err, std::string("\n") + cases[i].message)) << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("x.bin")));
  }
  EXPECT_EQ(ReadAll(Path("exists.bin")), "old");
}

struct ConvertCase {
  const char* name;
  const char* srecIn;            // srec_cat's format of the input; "" for a .BIN
  std::vector<std::string> args; // after "convert in -o out"
  const char* readBack;          // srec_cat's format of our output; "" for a .BIN
  std::uint32_t offset;          // of our output
};

// srec_cat writes the input from pieces of a random image and reads our output
// back; both must be the image, gaps filled.
TEST_F(CliTest, ConvertRoundTripsThroughSrecCat) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
  // Two pieces at 0x100 and 0x1F0F0 (a gap, across 64 KiB).
  const std::string a = RandomBytes(0x1000, 1);
  const std::string b = RandomBytes(0x123, 2);
  WriteAll(Path("a.bin"), a);
  WriteAll(Path("b.bin"), b);
  std::string gapped = a + std::string(0x1F0F0 - 0x1100, '\xA5') + b;
  std::string whole = a;
  const ConvertCase cases[] = {
      {"HEX to BIN, gap filled", "-intel", {"-f", "bin", "--fill", "A5"}, "", 0x100},
      {"SREC to HEX, gap filled", "-motorola", {"-f", "ihex", "--fill", "A5"}, "-intel", 0x100},
      {"HEX to SREC by --device", "-intel", {"-f", "srec", "--device", "27C010", "--fill", "A5",
                                             "--offset", "0x100"}, "-motorola", 0x100},
      {"BIN to HEX at an offset", "", {"-f", "ihex", "--offset", "0xFFF8"}, "-intel", 0xFFF8},
      {"BIN to SREC", "", {"-f", "srec"}, "-motorola", 0},
  };
  int n = 0;
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = "in" + std::to_string(n);
    const std::string out = "out" + std::to_string(n++);
    const bool fromBin = std::string(c.srecIn).empty();
    std::string image = fromBin ? whole : gapped;
    if (fromBin) {
      WriteAll(Path(in), whole);
    } else {
      const std::string write = "srec_cat \"" + Path("a.bin").string() +
                                "\" -binary -offset 0x100 \"" + Path("b.bin").string() +
                                "\" -binary -offset 0x1F0F0 -o \"" + Path(in).string() + "\" " +
                                c.srecIn + " -obs 32" + kNoOutput;
      ASSERT_EQ(std::system(write.c_str()), 0) << write;
    }
    std::vector<std::string> args{"convert", in, "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TRun run = Run(args);
    ASSERT_EQ(run.code, 0) << run.err;
    if (std::string(c.name).find("--device") != std::string::npos) image.resize(131072, '\xA5');
    std::string back = ReadAll(Path(out));
    if (!std::string(c.readBack).empty()) {
      const std::string read = "srec_cat \"" + Path(out).string() + "\" " + c.readBack +
                               " -offset -" + std::to_string(c.offset) + " -o \"" +
                               Path(out + ".bin").string() + "\" -binary" + kNoOutput;
      ASSERT_EQ(std::system(read.c_str()), 0) << read;
      back = ReadAll(Path(out + ".bin"));
    }
    EXPECT_EQ(back.size(), image.size());
    EXPECT_TRUE(back == image);
  }
}

} // namespace
