// The HEX and S-record readers: files srecord's srec_cat wrote read back to
// the image it was given, our writers' files read back, faulty files named by
// line and cause, and ranges past the limit refused without the memory.

#include "formats/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace {

using namespace prombin;
using namespace prombin::formats;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TBinImage RandomImage(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  TBinImage image(size);
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(rng());
  return image;
}

TReadOptions Options(std::optional<std::uint32_t> offset, std::optional<std::uint8_t> fill) {
  TReadOptions options;
  options.offset = offset;
  options.fill = fill;
  return options;
}

// A record with its checksum: Intel HEX with mark ':', S-records with "S" and a digit.
std::string Record(const std::string& mark, const std::vector<std::uint8_t>& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  unsigned sum = 0;
  std::string text = mark;
  for (const std::uint8_t byte : bytes) {
    sum += byte;
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  const auto check = static_cast<std::uint8_t>(mark == ":" ? -sum : ~sum);
  return text + kHex[check >> 4] + kHex[check & 0xF] + "\n";
}

std::string HexData(std::uint16_t address, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()),
                                  static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address), 0};
  bytes.insert(bytes.end(), data.begin(), data.end());
  return Record(":", bytes);
}

std::string HexUpper(std::uint16_t upper) {
  return Record(":", {2, 0, 0, 4, static_cast<std::uint8_t>(upper >> 8),
                      static_cast<std::uint8_t>(upper)});
}

const std::string kHexEnd = ":00000001FF\n";

std::string S1(std::uint16_t address, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size() + 3),
                                  static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address)};
  bytes.insert(bytes.end(), data.begin(), data.end());
  return Record("S1", bytes);
}

std::string S3(std::uint32_t address, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size() + 5)};
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<std::uint8_t>(address >> shift));
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  return Record("S3", bytes);
}

#ifdef _WIN32
constexpr const char* kNoOutput = " >NUL 2>&1";
#else
constexpr const char* kNoOutput = " >/dev/null 2>&1";
#endif

bool HaveSrecCat() {
  return std::system((std::string("srec_cat -version") + kNoOutput).c_str()) == 0;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SrecCatFiles : public testing::Test {
protected:
  void SetUp() override {
    if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
    dir_ = fs::temp_directory_path() /
           ("prombin-formats-test-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // srec_cat's text for image at base, without the bytes in [gapFirst, gapEnd).
  std::string Written(const TBinImage& image, std::uint32_t base, const std::string& output,
                      std::uint32_t gapFirst = 0, std::uint32_t gapEnd = 0) {
    WriteFile(dir_ / "in.bin", std::string(image.begin(), image.end()));
    std::string command = "srec_cat \"" + (dir_ / "in.bin").string() + "\" -binary -offset " +
                          std::to_string(base);
    if (gapEnd != 0) {
      command += " -exclude " + std::to_string(gapFirst) + " " + std::to_string(gapEnd);
    }
    command += " -o \"" + (dir_ / "out.txt").string() + "\" " + output + kNoOutput;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(dir_ / "out.txt");
  }

  fs::path dir_;
};

// Data lines in a random order; the first line (header or address) and the
// end stay where they are.
std::string Shuffled(const std::string& text, const std::string& keepLast) {
  std::vector<std::string> lines;
  std::string last;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at + 1);
    at = end + 1;
    if (line.starts_with(keepLast)) {
      last += line;
    } else {
      lines.push_back(line);
    }
  }
  std::shuffle(lines.begin() + 1, lines.end(), std::mt19937(7));
  std::string shuffled;
  for (const std::string& line : lines) shuffled += line;
  return shuffled + last;
}

TEST_F(SrecCatFiles, ReadBackToTheImageItWasGiven) {
  struct Case {
    const char* name;
    const char* output; // srec_cat's output options
    std::size_t size;
    std::uint32_t base;
    bool gap;      // a stretch left out, filled with 0x5A
    bool shuffled; // data records in a random order
  };
  const Case cases[] = {
      {"HEX 16-byte records, type 04", "-intel -obs 16", 70000, 0, false, false},
      {"HEX 32-byte records, type 04, gap", "-intel -obs 32", 70000, 0x3FFF0, true, false},
      {"HEX 255-byte records", "-intel -obs 255", 5000, 0x100, false, false},
      {"HEX type 02 segments", "-intel -address-length=3 -obs 32", 150000, 0x1FFF0, false, false},
      {"HEX type 02 segments, gap", "-intel -address-length=3 -obs 255", 70000, 0xF000, true,
       false},
      {"HEX without address records, shuffled", "-intel -address-length=2 -obs 16", 60000, 0,
       false, true},
      {"S1 16-byte records", "-motorola -address-length=2 -obs 16", 4000, 0, false, false},
      {"S1 252-byte records, gap", "-motorola -address-length=2 -obs 252", 60000, 0x10, true,
       false},
      {"S2 32-byte records", "-motorola -address-length=3 -obs 32", 100000, 0x10000, false,
       false},
      {"S3 250-byte records, shuffled", "-motorola -address-length=4 -obs 250", 300000,
       0xFFF00000, false, true},
      {"S3 gap, shuffled", "-motorola -address-length=4 -obs 16", 20000, 0x12345, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBinImage image = RandomImage(c.size, static_cast<unsigned>(c.size + c.base));
    const std::uint32_t gapFirst = c.base + static_cast<std::uint32_t>(c.size / 3);
    const std::uint32_t gapEnd = c.gap ? gapFirst + 1000 : 0;
    std::string text = Written(image, c.base, c.output, gapFirst, gapEnd);
    const bool hex = std::string(c.output).starts_with("-intel");
    if (c.shuffled) text = Shuffled(text, hex ? ":00000001" : "S5");
    const auto read = [&](const TReadOptions& options) {
      return hex ? ReadIntelHex(Bytes(text), options) : ReadSRecords(Bytes(text), options);
    };

    if (c.gap) {
      const TReadResult unfilled = read(Options({}, {}));
      EXPECT_FALSE(unfilled.ok);
      EXPECT_EQ(unfilled.line, 0U);
      char range[40];
      const int digits = gapEnd - 1 <= 0xFFFF ? 4 : 8; // as wide as the higher end needs
      std::snprintf(range, sizeof range, "0x%0*X–0x%0*X", digits, gapFirst, digits, gapEnd - 1);
      EXPECT_EQ(unfilled.error, std::string("sem dados em ") + range +
                                    ": uma lacuna pede um valor de preenchimento");
      std::fill(image.begin() + (gapFirst - c.base), image.begin() + (gapEnd - c.base), 0x5A);
    }
    const TReadResult result = read(Options({}, 0x5A));
    ASSERT_TRUE(result.ok) << result.line << ": " << result.error;
    EXPECT_EQ(result.start, c.base);
    EXPECT_TRUE(result.image == image);
  }
}

// Intel's segments wrap a record's offset within 64 KiB; srec_cat reads it so.
TEST_F(SrecCatFiles, SegmentRecordsWrapAsSrecCatReadsThem) {
  std::vector<std::uint8_t> data(32);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  const std::string text =
      Record(":", {2, 0, 0, 2, 0x10, 0x00}) + HexData(0xFFF0, data) + kHexEnd;
  WriteFile(dir_ / "wrap.hex", text);
  const std::string command = "srec_cat \"" + (dir_ / "wrap.hex").string() +
                              "\" -intel -offset -0x10000 -fill 0xEE 0 0x10000 -o \"" +
                              (dir_ / "wrap.bin").string() + "\" -binary" + kNoOutput;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string expected = ReadFile(dir_ / "wrap.bin");

  const TReadResult result = ReadIntelHex(Bytes(text), Options(0x10000, 0xEE));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.start, 0x10000U);
  EXPECT_EQ(std::string(result.image.begin(), result.image.end()), expected);
  EXPECT_EQ(result.image.size(), 0x10000U);
  EXPECT_EQ(result.image[0], 17);
  EXPECT_EQ(result.image[0xFFF0], 1);
}

TEST(Formats, WhatTheWritersWriteTheReadersReadBack) {
  struct Case {
    std::size_t size;
    std::uint32_t offset;
  };
  const Case cases[] = {{1, 0},           {16, 0},           {17, 0xFFF8},
                        {65536 + 5, 0x1FFF8}, {300, 0xFFFFFF00 - 44}, {256, 0xFFFFFF00},
                        {100, 0xFFFF}};
  for (const Case& c : cases) {
    const TBinImage image = RandomImage(c.size, static_cast<unsigned>(c.size));
    const TBinImage hex = IntelHex(image, c.offset);
    const TBinImage srec = SRecords(image, c.offset);
    for (const auto& [name, result] :
         {std::pair{"HEX", ReadIntelHex(hex, {})}, std::pair{"S-records", ReadSRecords(srec, {})},
          std::pair{"HEX with offset", ReadImage(hex, TFormat::fmIntelHex, Options(c.offset, {}))},
          std::pair{"S-records with offset",
                    ReadImage(srec, TFormat::fmSRecord, Options(c.offset, {}))}}) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(c.size) + " bytes at " +
                   std::to_string(c.offset));
      ASSERT_TRUE(result.ok) << result.line << ": " << result.error;
      EXPECT_EQ(result.start, c.offset);
      EXPECT_TRUE(result.image == image);
    }
    EXPECT_EQ(ReadSRecords(srec, {}).entry, 0U); // the S9, S8 or S7 says 0
  }
  // Nothing in the file: an empty image, from the offset.
  for (const TBinImage& empty : {IntelHex({}, 0), SRecords({}, 0)}) {
    const TReadResult result = ReadImage(empty, DetectFormat(empty), Options(0x100, {}));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.image.empty());
    EXPECT_EQ(result.start, 0x100U);
  }
}

// Written a piece at a time, the text is the whole text, cut between records.
TEST(Formats, PiecesJoinIntoTheWholeText) {
  const std::pair<std::size_t, std::uint32_t> cases[] = {
      {0, 0}, {1, 0xFFFF}, {23'000, 0}, {3 * 65536 + 5, 0xFFF8}, {70'000, 0xFFFF0000}};
  for (const auto& [size, offset] : cases) {
    const TBinImage image = RandomImage(size, static_cast<unsigned>(size));
    for (const TRecordKind kind : {TRecordKind::rkIntelHex, TRecordKind::rkSRecords}) {
      SCOPED_TRACE(std::to_string(size) + " bytes at " + std::to_string(offset) +
                   (kind == TRecordKind::rkIntelHex ? ", HEX" : ", S-records"));
      TRecordPieces pieces(kind, image, offset);
      TBinImage joined;
      std::size_t count = 0;
      for (std::span<const std::uint8_t> piece = pieces.Next(); !piece.empty();
           piece = pieces.Next(), ++count) {
        ASSERT_LE(piece.size(), TRecordPieces::kPiece);
        ASSERT_GE(piece.size(), 2u);
        EXPECT_EQ(piece[piece.size() - 2], '\r'); // whole records only
        EXPECT_EQ(piece.back(), '\n');
        joined.insert(joined.end(), piece.begin(), piece.end());
      }
      EXPECT_TRUE(pieces.Next().empty());
      const TBinImage whole =
          kind == TRecordKind::rkIntelHex ? IntelHex(image, offset) : SRecords(image, offset);
      EXPECT_TRUE(joined == whole);
      EXPECT_GT(count, 0u); // even an empty image has its end record
    }
  }
}

struct Fault {
  const char* name;
  bool hex;
  std::string text;
  std::size_t line;
  std::string error;
  TReadOptions options = {};
};

TEST(Formats, FaultsNameTheLineAndTheCause) {
  const std::string data = HexData(0x0000, {1, 2, 3, 4});
  const Fault faults[] = {
      {"bad checksum", true, ":0400000001020304F1\n" + kHexEnd, 1,
       "soma de verificação errada: o registro traz 0xF1, a conta dá 0xF2"},
      {"not hex", true, data + ":04001000010G0304E2\n" + kHexEnd, 2, "não é hex: 'G' na coluna 13"},
      {"not hex, a control byte, after blanks", true, "  :04\x01" "0000\n", 1,
       "não é hex: o byte 0x01 na coluna 6"},
      {"short record", true, ":00000001\n", 1, "registro curto: 9 caracteres, o mínimo é 11"},
      {"short for its length", true, ":0400000001020304\n", 1,
       "registro curto: 17 caracteres, e o comprimento 0x04 pede 19"},
      {"long for its length", true, ":030000000102030400\n", 1,
       "registro longo: 19 caracteres, e o comprimento 0x03 pede 17"},
      {"unknown type", true, data + Record(":", {0, 0, 0, 6}) + kHexEnd, 2,
       "tipo de registro desconhecido: 06"},
      {"address record of 3 bytes", true, Record(":", {3, 0, 0, 4, 0, 1, 2}) + kHexEnd, 1,
       "registro de tipo 04 com 3 bytes de dados; deve ter 2"},
      {"no mark", true, data + "0400000001020304F2\n", 2, "a linha não começa com ':'"},
      {"past 0xFFFFFFFF", true,
       HexUpper(0xFFFF) + HexData(0xFFF0, std::vector<std::uint8_t>(17)) + kHexEnd, 2,
       "os dados passam do endereço 0xFFFFFFFF"},
      {"below the offset", true, HexData(0x200, {1}) + HexData(0x0FF, {1}) + kHexEnd, 2,
       "dados em 0x00FF, abaixo do início 0x0100", Options(0x100, 0)},
      {"after the end", true, data + kHexEnd + "\n" + data, 4, "texto depois do registro de fim"},
      {"no end", true, data, 0,
       "falta o registro de fim (:00000001FF); o arquivo pode estar incompleto"},
      {"one address, two bytes", true,
       HexData(0x10, {1, 2, 3}) + HexData(0x0, {9}) + HexData(0x11, {2, 4}) + kHexEnd, 3,
       "o endereço 0x0012 já tem 0x03 de outro registro; este dá 0x04", Options({}, 0)},
      {"gap", true, HexData(0x10, {1}) + HexData(0x20, {2}) + kHexEnd, 0,
       "sem dados em 0x0011–0x001F: uma lacuna pede um valor de preenchimento"},
      {"gap below the first record, from the offset", true, HexData(0x10, {1}) + kHexEnd, 0,
       "sem dados em 0x0000–0x000F: uma lacuna pede um valor de preenchimento", Options(0, {})},
      {"gap between records out of order", true,
       HexData(0x20, {2}) + HexData(0x10, {1}) + HexData(0x11, {1}) + kHexEnd, 0,
       "sem dados em 0x0012–0x001F: uma lacuna pede um valor de preenchimento"},
      {"S bad checksum", false, "S1070000010203040F\n", 1,
       "soma de verificação errada: o registro traz 0x0F, a conta dá 0xEE"},
      {"S4 is reserved", false, S1(0, {1}) + "S403000000FC\n", 2,
       "tipo de registro desconhecido: S4"},
      {"not an S-record", false, S1(0, {1}) + ":00000001FF\n", 2, "a linha não começa com 'S'"},
      {"S and no digit", false, "SX\n", 1, "tipo de registro desconhecido: SX"},
      {"S3 short", false, "S3040000FB\n", 1, "registro curto: 10 caracteres, o mínimo é 14"},
      {"S3 past 0xFFFFFFFF", false, S3(0xFFFFFFFE, {1, 2, 3}), 1,
       "os dados passam do endereço 0xFFFFFFFF"},
      {"count does not match", false, S1(0, {1}) + S1(1, {2}) + Record("S5", {3, 0, 3}), 3,
       "o registro S5 conta 3 registros de dados, mas há 2 antes dele"},
      {"S9 with data", false, S1(0, {1}) + Record("S9", {4, 0, 0, 7}), 2,
       "registro S9 com 1 byte de dados; não deve ter nenhum"},
      {"after the termination", false, S1(0, {1}) + Record("S9", {3, 0, 0}) + S1(1, {2}), 3,
       "texto depois do registro de fim"},
      {"S one address, two bytes", false, S1(0, {1, 2}) + S1(1, {3}), 2,
       "o endereço 0x0001 já tem 0x02 de outro registro; este dá 0x03"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    const TReadResult result = fault.hex ? ReadIntelHex(Bytes(fault.text), fault.options)
                                         : ReadSRecords(Bytes(fault.text), fault.options);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.image.empty());
    EXPECT_EQ(result.line, fault.line);
    EXPECT_EQ(result.error, fault.error);
  }
}

// What people and other tools leave in files that are nonetheless sound.
TEST(Formats, SoundFilesInTheirUsualForms) {
  const std::string data = HexData(0x0000, {1, 2, 3, 4});
  struct Sound {
    const char* name;
    bool hex;
    std::string text;
    TBinImage image;
    std::uint32_t start = 0;
  };
  const Sound cases[] = {
      {"CR LF, blank lines and blanks around records", true,
       "\r\n \t:0400000001020304F2\r\n\r\n  \r\n:00000001FF \r\n", {1, 2, 3, 4}},
      {"byte order mark, lower case, Ctrl-Z, no last line end", true,
       "\xEF\xBB\xBF:0400000001020304f2\n:00000001ff\n\x1A", {1, 2, 3, 4}},
      {"same bytes twice", true, data + HexData(0x0002, {3, 4, 5}) + data + kHexEnd,
       {1, 2, 3, 4, 5}},
      {"records without data, start addresses", true,
       Record(":", {0, 0, 0x10, 0}) + Record(":", {4, 0, 0, 5, 0, 0, 1, 0}) +
           Record(":", {4, 0, 0, 3, 0, 1, 0, 2}) + HexData(0x8, {7}) + kHexEnd,
       {7}, 8},
      {"extended linear address", true, HexUpper(0x1234) + HexData(0xFFFF, {1, 2}) + kHexEnd,
       {1, 2}, 0x1234FFFF},
      {"S-records without header, count or termination", false, S1(0x10, {1, 2}) + S1(0x12, {3}),
       {1, 2, 3}, 0x10},
      {"S-records out of order, CR LF", false,
       "S00600004844521B\r\n" + S1(0x12, {3}) + S1(0x10, {1, 2}) + Record("S5", {3, 0, 2}) +
           Record("S9", {3, 0x00, 0x10}),
       {1, 2, 3}, 0x10},
  };
  for (const Sound& c : cases) {
    SCOPED_TRACE(c.name);
    const TReadResult result =
        c.hex ? ReadIntelHex(Bytes(c.text), {}) : ReadSRecords(Bytes(c.text), {});
    ASSERT_TRUE(result.ok) << result.line << ": " << result.error;
    EXPECT_EQ(result.image, c.image);
    EXPECT_EQ(result.start, c.start);
    EXPECT_EQ(DetectFormat(Bytes(c.text)), c.hex ? TFormat::fmIntelHex : TFormat::fmSRecord);
  }
  // The start address records: 03 is CS:IP, 05 and S9 a plain address.
  EXPECT_EQ(ReadIntelHex(Bytes(cases[3].text), {}).entry, 0x12U);
  EXPECT_EQ(ReadSRecords(Bytes(cases[6].text), {}).entry, 0x10U);
  EXPECT_EQ(ReadSRecords(Bytes(cases[5].text), {}).entry, std::nullopt);
}

TEST(Formats, FormatByContent) {
  struct Row {
    std::string bytes;
    TFormat format;
  };
  const Row rows[] = {
      {":00000001FF\n", TFormat::fmIntelHex},
      {"\r\n \t\n:10", TFormat::fmIntelHex},
      {"\xEF\xBB\xBFS00600004844521B", TFormat::fmSRecord},
      {"S9030000FC", TFormat::fmSRecord},
      {"S", TFormat::fmBin},
      {"SX01", TFormat::fmBin},
      {"", TFormat::fmBin},
      {" \r\n", TFormat::fmBin},
      {std::string("\0:", 2), TFormat::fmBin},
      {std::string("\x3A\x00\xFF", 3), TFormat::fmIntelHex}, // a binary starting with ':' too
      {"#:", TFormat::fmBin},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DetectFormat(Bytes(row.bytes)), row.format) << row.bytes;
  }
}

TEST(Formats, RawBinaryIsTheBytesWithinTheBounds) {
  const std::string bytes = "\x01\x02\x03";
  TReadResult result = ReadImage(Bytes(bytes), TFormat::fmBin, Options(0xFFFFFFFD, {}));
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.image, (TBinImage{1, 2, 3}));
  EXPECT_EQ(result.start, 0xFFFFFFFDU);

  result = ReadImage(Bytes(bytes), TFormat::fmBin, Options(0xFFFFFFFE, {}));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error,
            "a imagem, de 3 bytes a partir de 0xFFFFFFFE, passa do endereço 0xFFFFFFFF");

  TReadOptions small;
  small.limit = 2;
  result = ReadImage(Bytes(bytes), TFormat::fmBin, small);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "a imagem tem 3 bytes, mais que o limite de 2 bytes");
}

#ifndef _WIN32
long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
#endif

// Data at 0 and at 0xFFFFFF00: refused by its range, before 4 GiB is taken.
TEST(Formats, RangesPastTheLimitAreRefusedWithoutTheMemory) {
  const std::vector<std::uint8_t> bytes(128, 0xAB);
  const std::string hex = HexData(0, {1}) + HexUpper(0xFFFF) + HexData(0xFF00, bytes) +
                          HexData(0xFF80, bytes) + kHexEnd;
  // Out of order, so the reader would need its map of written bytes too.
  const std::string srec = S3(0xFFFFFF00, {1}) + S3(0, {1}) + S3(0xFFFFFFFF, {2});
#ifndef _WIN32
  const long before = PeakKiB();
#endif
  using TFill = std::optional<std::uint8_t>;
  for (const TFill fill : {TFill{}, TFill{0}}) {
    for (const TReadResult& result : {ReadIntelHex(Bytes(hex), Options({}, fill)),
                                      ReadSRecords(Bytes(srec), Options({}, fill))}) {
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.line, 0U);
      EXPECT_EQ(result.error,
                "os dados ocupam 0x00000000–0xFFFFFFFF (4 GiB), mais que o limite de 256 MiB");
    }
  }
  TReadOptions options = Options({}, 0);
  options.limit = 0x100;
  const std::string atLimit = HexData(0xFF, {1}) + HexData(0x1FE, {2}) + kHexEnd;
  EXPECT_TRUE(ReadIntelHex(Bytes(atLimit), options).ok);
  const std::string pastLimit = HexData(0xFF, {1}) + HexData(0x1FF, {2}) + kHexEnd;
  EXPECT_EQ(ReadIntelHex(Bytes(pastLimit), options).error,
            "os dados ocupam 0x00FF–0x01FF (257 bytes), mais que o limite de 256 bytes");
#ifndef _WIN32
  EXPECT_LT(PeakKiB() - before, 64 * 1024) << "the reader took the range's memory";
#endif
}

} // namespace
