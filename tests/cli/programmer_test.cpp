// What a PROM programmer needs from prombin-cli: HEX and S-records (read back
// by srecord's srec_cat, an independent reader), the device's size, checksums,
// verify, and bounded inputs.

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace prombin::test;

// Random bytes, a whole number of 8-byte items.
std::string RandomImage(std::size_t size, unsigned seed) {
  // The standard fixes mt19937's output, so a given size and seed yield the same bytes on every
  // platform and a failing case can be repeated; the cast keeps the low eight bits of each number.
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(rng());
  return bytes;
}

// The image as 16-digit items, one per line.
std::string ItemLines(const std::string& image) {
  std::string text;
  const std::string hex = Hex(image);
  // A step of 24 characters covers eight bytes, each two digits and a space in Hex's text. The min
  // stops the last step at the end of the text, which may lack a final space. An empty image gives
  // no lines at all.
  for (std::size_t at = 0; at < hex.size(); at += 8 * 3) {
    for (std::size_t i = at; i < std::min(at + 8 * 3, hex.size()); ++i) {
      if (hex[i] != ' ') text += hex[i];
    }
    text += '\n';
  }
  return text;
}

// Each record as its length or type: "10/00" for 16 data bytes in Intel HEX,
// "S1/13" for an S1 record of 0x13 bytes.
std::string RecordKinds(const std::string& text) {
  std::string kinds;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // getline drops the LF and leaves the CR, so a line that does not end in CR was not closed by
    // CR LF. The message is returned in place of the kinds and so appears in the caller's failed
    // comparison.
    if (line.empty() || line.back() != '\r') return "line without CR LF: " + line;
    if (!kinds.empty()) kinds += ' ';
    // Intel HEX puts the data length right after the colon and the type after the four address
    // digits (":10 0000 00"). An S-record starts with its type, then a count that covers address,
    // data and checksum: 2 + 16 + 1 = 0x13 for a full S1.
    kinds += line[0] == ':' ? line.substr(1, 2) + "/" + line.substr(7, 2)
                            : line.substr(0, 2) + "/" + line.substr(2, 2);
  }
  return kinds;
}

// The size is that of the finished image, padding included, and the offset is the address of its
// first byte.
struct FormatCase {
  const char* format;
  std::size_t size;
  std::uint32_t offset;
};

// Our .BIN, and srec_cat's reading of our HEX or S-records, give the bytes the
// values stand for, at the sizes where records and address bits change.
TEST_F(CliTest, SrecCatReadsOurHexAndSRecordsBackToTheImage) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
  // From address 0, 65536 bytes end at 0xFFFF, the last that 16 bits can hold, and 65537 need one
  // address more. Sizes 1, 65535 and 65537 are not whole items and so also go through the padding;
  // size 1 has no values at all, only fill.
  const std::size_t sizes[] = {1, 16, 65535, 65536, 65537, (std::size_t{3} << 20) + 8};
  std::vector<FormatCase> cases;
  for (const std::size_t size : sizes) {
    cases.push_back({"ihex", size, 0});
    cases.push_back({"srec", size, 0});
  }
  cases.push_back({"ihex", 65537, 0x1FFF8}); // crosses 64 KiB boundaries off a record start
  cases.push_back({"srec", 256, 0xFFFFFF00}); // S3, up to the last address
  // The last byte lies at 0xFFF8 + 0xFFFF = 0x1FFF7, so the record type cannot be chosen from the
  // start address alone.
  cases.push_back({"srec", 65536, 0xFFF8});   // S2 by the highest address
  for (const FormatCase& c : cases) {
    // Size and offset are part of the name because the cases share one folder: the values, the
    // .bin, the records and the .back file are all named from it.
    const std::string name = std::string(c.format) + "-" + std::to_string(c.size) + "-" +
                             std::to_string(c.offset);
    SCOPED_TRACE(name);
    // Values for whole items; the rest padded with --size and --fill.
    std::string image = RandomImage(c.size / 8 * 8, static_cast<unsigned>(c.size));
    WriteAll(Path(name + ".txt"), ItemLines(image));
    std::vector<std::string> args{"build", name + ".txt"};
    // The expected image gets the same padding as the tool is asked for: size 65537 gives 65536
    // random bytes, then one 0x5A.
    if (image.size() != c.size) {
      args.insert(args.end(), {"--size", std::to_string(c.size), "--fill", "5A"});
      image.resize(c.size, '\x5A');
    }
    // Copied before the format options are added, since --offset is refused unless -f is ihex or
    // srec.
    std::vector<std::string> binArgs = args;
    binArgs.insert(binArgs.end(), {"-o", name + ".bin"});
    ASSERT_EQ(Run(binArgs).code, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print two binary images of up to 3
    // MiB.
    EXPECT_TRUE(ReadAll(Path(name + ".bin")) == image);

    args.insert(args.end(), {"-f", c.format, "--offset", std::to_string(c.offset), "-o", name});
    const TRun built = Run(args);
    ASSERT_EQ(built.code, 0) << built.err;
    // The negative offset moves the first byte back to address 0, where a binary file begins.
    // Without it the .back file would start with a gap as long as the offset, nearly 4 GiB for the
    // case at 0xFFFFFF00.
    const std::string command = "srec_cat \"" + Path(name).string() + "\" " +
                                (std::string(c.format) == "ihex" ? "-intel" : "-motorola") +
                                " -offset -" + std::to_string(c.offset) + " -o \"" +
                                Path(name + ".back").string() + "\" -binary" + kNoOutput;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(ReadAll(Path(name + ".back")) == image);
  }
}

// Checks the record layout itself, which a successful reading by srec_cat does not pin down: the
// address width chosen, the split at 64 KiB, and the header, count and end records.
TEST_F(CliTest, RecordsFollowTheAddressTheyHold) {
  struct Row {
    const char* format;
    const char* offset;
    std::size_t size;
    const char* kinds;
  };
  // The 24 bytes make one full record of 16 and one of 8. The S-record type follows the highest
  // address: from 0xFFF0 the last byte is at 0x10007, so S2 is used throughout, with 3 + 16 + 1 =
  // 0x14 as count and S8 at the end. In Intel HEX from 0xFFF8, 8 bytes reach 0xFFFF, a 02/04
  // record sets the upper address bits, and the other 16 follow.
  const Row rows[] = {
      {"srec", "0", 24, "S0/03 S1/13 S1/0B S5/03 S9/03"},
      {"srec", "0xFFE8", 24, "S0/03 S1/13 S1/0B S5/03 S9/03"}, // ends at 0xFFFF
      {"srec", "0xFFF0", 24, "S0/03 S2/14 S2/0C S5/03 S8/04"},
      {"srec", "16777200", 24, "S0/03 S3/15 S3/0D S5/03 S7/05"}, // 0xFFFFF0, decimal
      {"ihex", "0", 24, "10/00 08/00 00/01"},
      {"ihex", "0xFFF8", 24, "08/00 02/04 10/00 00/01"}, // a record stops at 64 KiB
      {"ihex", "0x10000", 8, "02/04 08/00 00/01"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.format) + " at " + row.offset);
    // The offset goes in as written in the row, so hexadecimal and decimal spellings are both
    // parsed by the tool.
    const TRun run = Run({"build", "-f", row.format, "--offset", row.offset, "-o", "-"},
                         ItemLines(RandomImage(row.size, 1)));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(RecordKinds(run.out), row.kinds);
  }
}

TEST_F(CliTest, SizePadsWithTheFillAndRefusesALargerImage) {
  // What 1A2B3C4D becomes in the default 8-byte items: each digit fills both halves of a byte, 1
  // giving 11 and A giving AA.
  const std::string item = "\x11\xAA\x22\xBB\x33\xCC\x44\xDD";
  struct Row {
    const char* name;
    std::vector<std::string> options;
    // Number of values sent; 0 leaves standard input empty, so the image is fill alone.
    std::size_t items;
    int code;
    std::string bytes; // what follows the items
    std::string err;
  };
  // The byte counts follow from 8 bytes an item: 1k leaves 1024 - 8 = 1016 bytes of fill, and two
  // items make the 16 bytes refused for a size of 8. From 0xFFFFFFF8 only 8 bytes fit below the
  // end of the 32-bit addresses, so 16 are too many.
  const Row rows[] = {
      {"padded with FF", {"--size", "16", "--fill", "FF"}, 1, 0, std::string(8, '\xFF'), ""},
      {"exactly the size", {"--size", "8", "--fill", "00"}, 1, 0, "", ""},
      {"K is 1024, fill in lower case", {"--size", "1k", "--fill", "a5"}, 1, 0,
       std::string(1016, '\xA5'), ""},
      {"nothing but fill", {"--size", "2", "--fill", "00"}, 0, 0, std::string(2, '\0'), ""},
      {"larger than the device", {"--size", "8", "--fill", "00"}, 2, 1, "",
       "prombin-cli: a imagem tem 16 bytes, mais que os 8 bytes de --size; nada foi escrito\n"},
      {"past the last address", {"-f", "ihex", "--offset", "0xFFFFFFF8"}, 2, 1, "",
       "prombin-cli: a imagem, de 16 bytes a partir de 0xFFFFFFF8, passa do endereço "
       "0xFFFFFFFF; nada foi escrito\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args{"build", "-o", "out.bin"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    std::string values;
    for (std::size_t i = 0; i < row.items; ++i) values += "1A2B3C4D\n";
    const TRun run = Run(args, values);
    EXPECT_EQ(run.code, row.code);
    EXPECT_EQ(run.err, row.err);
    // A refused build must leave no file, and there is then nothing to compare.
    if (row.code != 0) {
      EXPECT_FALSE(fs::exists(Path("out.bin")));
      continue;
    }
    std::string expected;
    for (std::size_t i = 0; i < row.items; ++i) expected += item;
    EXPECT_EQ(Hex(ReadAll(Path("out.bin"))), Hex(expected + row.bytes));
    // The rows share out.bin; one left here would make the later refused rows fail their check
    // that no file exists.
    fs::remove(Path("out.bin"));
  }
}

TEST_F(CliTest, SizeWithoutFillSaysWhyTheToolNeverGuesses) {
  const TRun run = Run({"build", "--size", "32K", "-o", "out.bin"}, "1A2B3C4D\n");
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err,
            "prombin-cli: --size precisa de --fill HH, o valor de um byte vazio do chip (00 na "
            "maioria das PROMs bipolares, FF nas EPROMs): completar com o valor errado queima "
            "numa PROM bipolar fusíveis que não voltam atrás, por isso o prombin-cli nunca "
            "adivinha\nPara ver o uso: prombin-cli --help\n");
  EXPECT_FALSE(fs::exists(Path("out.bin")));
}

// Each case must end with code 2 and an empty standard output, though valid values wait on
// standard input. The last case names no values file, so the values would come from standard
// input, which --against - also claims.
TEST_F(CliTest, WrongNewOptionsAreUsageErrors) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"build", "--fill", "FF", "-o", "-"}, "--fill só vale com --size"},
      {{"build", "--size", "0", "--fill", "00", "-o", "-"}, "--size aceita"},
      {{"build", "--size", "257M", "--fill", "00", "-o", "-"}, "--size aceita"},
      {{"build", "--size", "12X", "--fill", "00", "-o", "-"}, "--size aceita"},
      {{"build", "--size", "8", "--fill", "F", "-o", "-"}, "--fill aceita"},
      {{"build", "--size", "8", "--fill", "GG", "-o", "-"}, "--fill aceita"},
      {{"build", "-f", "hex", "-o", "-"}, "-f aceita bin, ihex ou srec, não hex"},
      {{"build", "--offset", "16", "-o", "-"}, "--offset só vale com -f ihex ou -f srec"},
      {{"build", "-f", "srec", "--offset", "0x100000000", "-o", "-"}, "--offset aceita"},
      {{"build", "-f", "srec", "--offset", "-1", "-o", "-"}, "--offset aceita"},
      {{"verify", "a.txt"}, "falta a opção --against"},
      {{"verify", "--against", "a.bin", "-t", "2"}, "-t aceita 4 ou 8, não 2"},
      {{"verify", "--against", "-"}, "--against - e os valores não podem vir ambos"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const TRun run = Run(args, "1A2B3C4D\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    // rfind from position 0 can match only at the start, so this tests a prefix; the rest of the
    // message is left open.
    EXPECT_EQ(run.err.rfind("prombin-cli: " + message, 0), 0u) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(CliTest, InfoShowsSizeSumsAndCrc) {
  WriteAll(Path("empty.bin"), "");
  WriteAll(Path("check.bin"), "123456789");
  // The length is given because the third byte is NUL, where a plain C string would end after two
  // bytes.
  WriteAll(Path("ff.bin"), std::string("\xFF\xFF\x00\x01", 4));
  const TRun run = Run({"info", "empty.bin", "check.bin", "-", "ff.bin"}, std::string(258, '\xFF'));
  EXPECT_EQ(run.code, 0) << run.err;
  // The lines keep the order of the arguments, with standard input in its place. The digits 0x31
  // to 0x39 add up to 477 = 0x01DD, and 258 x 255 = 65790 = 0x100FE, of which the 16-bit sum keeps
  // 0x00FE.
  EXPECT_EQ(run.out,
            "empty.bin: 0 bytes (0x0), soma de 16 bits 0x0000, soma de 32 bits 0x00000000, "
            "CRC-32 0x00000000\n"
            "check.bin: 9 bytes (0x9), soma de 16 bits 0x01DD, soma de 32 bits 0x000001DD, "
            "CRC-32 0xCBF43926\n"
            "-: 258 bytes (0x102), soma de 16 bits 0x00FE, soma de 32 bits 0x000100FE, "
            "CRC-32 0xAB6DC091\n" // 258 x FF: the 16-bit sum wraps; CRC from Python's zlib
            "ff.bin: 4 bytes (0x4), soma de 16 bits 0x01FF, soma de 32 bits 0x000001FF, "
            "CRC-32 0x36DEDD96\n");
  EXPECT_EQ(run.err, "");

  // Standard input when no file is named; a missing file is told, the others still shown.
  EXPECT_EQ(Run({"info"}, "123456789").out.find("-: 9 bytes"), 0u);
  const TRun missing = Run({"info", "nope.bin", "check.bin"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out.rfind("check.bin: 9 bytes", 0), 0u);
  EXPECT_EQ(missing.err,
            "prombin-cli: nope.bin: não foi possível abrir: arquivo ou pasta não encontrado\n");
}

// The figures describe the image and not the file written, so bin and ihex must report the same 8
// bytes, sums and CRC.
TEST_F(CliTest, BuildInfoTellsTheImageOnStandardError) {
  for (const std::string format : {"bin", "ihex"}) {
    SCOPED_TRACE(format);
    const std::string name = "out." + format;
    const TRun run = Run({"build", "--info", "-f", format, "-o", name}, "1A2B3C4D\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    // 11 AA 22 BB 33 CC 44 DD; the CRC from Python's zlib.crc32.
    EXPECT_EQ(run.err, name + ": 8 bytes (0x8), soma de 16 bits 0x03B8, soma de 32 bits "
                              "0x000003B8, CRC-32 0x0DC7E3C7\n");
  }
}

TEST_F(CliTest, VerifyComparesTheReadBackItemByItem) {
  const std::string item = "\x11\xAA\x22\xBB\x33\xCC\x44\xDD";
  const std::string image = item + item + item;
  std::string oneOff = image;
  // Byte 9 is the second byte of item 2, which covers bytes 8 to 15.
  oneOff[9] = '\xAB';
  // Twenty bytes end halfway through item 3, and byte 18 is the third of the four left. The report
  // must therefore show just bytes 0x0010 to 0x0013 of that item, and the size difference as well.
  std::string shortOff = image.substr(0, 20);
  shortOff[18] = '\x00';
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::string readBack;
    int code;
    std::string out;
  };
  const Row rows[] = {
      {"equal", {}, image, 0, "rb.bin: igual à imagem (24 bytes)\n"},
      {"one byte off", {}, oneOff, 5,
       "item 2 (bytes 0x0008–0x000F): esperado 11AA22BB33CC44DD, lido 11AB22BB33CC44DD\n"
       "rb.bin: difere da imagem (1 item diferente)\n"},
      {"one byte off, 4-bit items", {"-t", "4"}, "\x1A\x2B\x3C\x4D\x1A\x2B\x3C\x4D\x1A\x2B\x3C\x4E", 5,
       "item 3 (bytes 0x0008–0x000B): esperado 1A2B3C4D, lido 1A2B3C4E\n"
       "rb.bin: difere da imagem (1 item diferente)\n"},
      {"shorter", {}, image.substr(0, 16), 5,
       "tamanho diferente: esperados 24 bytes, lidos 16\n"
       "rb.bin: difere da imagem (tamanho diferente)\n"},
      {"shorter, in an item that differs", {}, shortOff, 5,
       "item 3 (bytes 0x0010–0x0013): esperado 11AA22BB, lido 11AA00BB\n"
       "tamanho diferente: esperados 24 bytes, lidos 20\n"
       "rb.bin: difere da imagem (1 item diferente, tamanho diferente)\n"},
      {"longer", {}, image + std::string(8, '\xFF'), 5,
       "tamanho diferente: esperados 24 bytes, lidos 32\n"
       "rb.bin: difere da imagem (tamanho diferente)\n"},
      {"longer by the blank the device was padded with", {"--size", "32", "--fill", "FF"},
       image + std::string(8, '\xFF'), 0, "rb.bin: igual à imagem (32 bytes)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteAll(Path("rb.bin"), row.readBack);
    std::vector<std::string> args{"verify", "--against", "rb.bin"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const TRun run = Run(args, "1A2B3C4D\n1A2B3C4D\n1A2B3C4D\n");
    EXPECT_EQ(run.code, row.code) << run.err;
    EXPECT_EQ(run.out, row.out);
    // A difference is a result and not an error: the report goes to standard output and only the
    // exit code 5 marks it.
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliTest, VerifyListsTheFirstTwentyDifferences) {
  WriteAll(Path("blank.bin"), std::string(25 * 4, '\0'));
  std::string values;
  for (int i = 0; i < 25; ++i) values += "FFFFFFFF\n";
  const TRun run = Run({"verify", "-t", "4", "--against", "blank.bin", "-"}, values);
  EXPECT_EQ(run.code, 5);
  std::istringstream lines(run.out);
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) shown.push_back(line);
  // Twenty items, the line for the remaining five and the summary make 22. ASSERT ends the test
  // here on another count, before the fixed indexes below could read past the vector.
  ASSERT_EQ(shown.size(), 22u) << run.out;
  EXPECT_EQ(shown[0], "item 1 (bytes 0x0000–0x0003): esperado FFFFFFFF, lido 00000000");
  // Item 20 starts at 19 x 4 = 76 = 0x4C.
  EXPECT_EQ(shown[19].rfind("item 20 (bytes 0x004C–0x004F)", 0), 0u);
  EXPECT_EQ(shown[20], "e mais 5 itens diferentes");
  EXPECT_EQ(shown[21], "blank.bin: difere da imagem (25 itens diferentes)");

  const TRun missing = Run({"verify", "--against", "nope.bin"}, "1A2B3C4D\n");
  // A file that cannot be opened gives 1, which keeps it apart from the 5 of a chip that differs.
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err,
            "prombin-cli: nope.bin: não foi possível abrir: arquivo ou pasta não encontrado\n");
}

TEST_F(CliTest, HelpNamesExitCodeFiveAndTheInputLimit) {
  const TRun help = Run({"--help"});
  EXPECT_NE(help.out.find("5  verify: a imagem e o arquivo lido diferem"), std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("256 MiB"), std::string::npos) << help.out;
  const TRun build = Run({"build", "--help"});
  for (const char* option : {"-f,--format bin|ihex|srec", "--size N", "--fill HH", "--info"}) {
    EXPECT_NE(build.out.find(option), std::string::npos) << option;
  }
}

// A regular file past the limit is refused before it is read; a stream
// without end is cut at the limit.
TEST_F(CliTest, InputsPastTheLimitAreRefused) {
  {
    // Only creates the file, since resize_file needs an existing one; the block closes it before
    // the size is changed.
    std::ofstream sparse(Path("huge.bin"), std::ios::binary);
  }
  // One byte over the limit. Where the file system supports sparse files, the length takes up
  // almost no disk space.
  fs::resize_file(Path("huge.bin"), (std::uintmax_t{256} << 20) + 1);
  // The name is kept apart from the arguments because the message must name the input at fault,
  // which for verify is not the last argument.
  std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"huge.bin", {"build", "-o", "out.bin", "huge.bin"}},
      {"huge.bin", {"dump", "huge.bin"}},
      {"huge.bin", {"info", "huge.bin"}},
      {"huge.bin", {"verify", "--against", "huge.bin", "values.txt"}},
  };
  if (fs::exists("/dev/zero")) { // not on Windows
    cases.push_back({"/dev/zero", {"build", "-o", "-", "/dev/zero"}});
    cases.push_back({"/dev/zero", {"dump", "/dev/zero"}});
  }
  // Verify needs readable values, so that huge.bin is the only input it can refuse.
  WriteAll(Path("values.txt"), "1A2B3C4D\n");
  for (const auto& [name, args] : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const TRun run = Run(args);
    EXPECT_EQ(run.code, 1);
    // For the build to standard output this also shows that nothing was written before the input
    // was refused.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "prombin-cli: " + name + ": passa de 256 MiB, o limite de cada entrada\n");
  }
  EXPECT_FALSE(fs::exists(Path("out.bin")));
}

#if !defined(_WIN32) && !defined(PROMBIN_SANITIZED)
// Memory that runs out before the limit (here an address-space limit of 200 MB,
// which the sanitizers' own mappings would not fit in) is told, not an abort.
TEST_F(CliTest, MemoryRunningOutIsToldNotAnAbort) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dump", "/dev/zero"}, {"build", "-o", "-", "/dev/zero"}}) {
    SCOPED_TRACE(args[0]);
    // The values follow the order of TProcessIo's members: folder, no input, no pipe, standard
    // output caught as usual, and the limit. 200,000,000 bytes are fewer than the 268,435,456 of
    // the input limit, so memory must give out first.
    const TRun run = RunProgram(PROMBIN_CLI_PATH, args, {dir_, {}, false, {}, 200'000'000});
    // An abort would come back as 134, 128 plus SIGABRT's 6.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "prombin-cli: memória insuficiente; nada foi escrito\n");
  }
}
#endif

} // namespace
