// The fuse-map library: real files' quirks read without loss, checksums noted
// (never refused), damaged files faulted, the writer read back (and by MAME's
// jedutil where installed), decoding by the layout facts. Fuse numbers here are
// worked out by hand from the layout tables (n = row * columns + column).

#include "fusemap/fusemap.h"
#include "logic/logic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace prombin;
using namespace prombin::fusemap;

namespace {

std::vector<std::uint8_t> Bits(const std::string& s) {
  std::vector<std::uint8_t> v;
  for (char c : s) v.push_back(static_cast<std::uint8_t>(c - '0'));
  return v;
}

bool HasNote(const TReadResult& r, const std::string& part) {
  for (const auto& n : r.notes)
    if (n.message.find(part) != std::string::npos) return true;
  return false;
}

// fuses 0..15 = 0101100111110000: C = 0x9A + 0x0F = 00A9; the LF text sums to 098E, its CR LF copy to 09CF.
const std::string kLf = "\x02test*\nQF16*\nF0*\nL0000 0101100111110000*\nC00A9*\n\x03";

struct TQuirk {
  const char* name;
  std::string text;
  const char* fuses; // expected
};

class Quirks : public ::testing::TestWithParam<TQuirk> {};

TEST_P(Quirks, ReadWithoutLoss) {
  const TQuirk& q = GetParam();
  TReadResult r = ReadJedec(q.text);
  ASSERT_TRUE(r.ok) << r.fault.message;
  EXPECT_EQ(r.map.fuses, Bits(q.fuses));
  EXPECT_EQ(r.map.fuseChecksum.state, TChecksumState::csRight);
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, Quirks,
    ::testing::Values(
        TQuirk{"Lf", kLf + "098E", "0101100111110000"},
        TQuirk{"CrLf", "\x02t*\r\nQF16*\r\nF0*\r\nL0000 0101100111110000*\r\nC00A9*\r\n\x03",
               "0101100111110000"},
        TQuirk{"CrAlone", "\x02t*\rQF16*\rF0*\rL0000 0101100111110000*\rC00A9*\r\x03", "0101100111110000"},
        TQuirk{"NoStx", "t*\nQF16*\nF0*\nL0000 0101100111110000*\nC00A9*\n", "0101100111110000"},
        TQuirk{"LowerCaseChecksum", "\x02t*QF16*F0*L0 0101100111110000*C00a9*\x03", "0101100111110000"},
        // K: 4 fuses a hex digit, the first the digit's MSB (5 = 0101, 9 = 1001, f = 1111).
        TQuirk{"KField", "\x02t*QF16*F0*K0 59f0*C00A9*\x03", "0101100111110000"},
        TQuirk{"TabsAsDelimiters", "\x02t*\tQF16*\tF0*\tL0000\t01011001\t11110000*\tC00A9*\x03",
               "0101100111110000"},
        TQuirk{"RowsSplitFiveDigitAddresses", "\x02t*QF16*F0*L00000 01011001*\nL00008 1111*\nC00A9*\x03",
               "0101100111110000"},
        // As National's EQN2JED writes: one L field, a row a line.
        TQuirk{"OneLFieldARowALine", "\x02t*QF16*F0*L0000\r\n01011001\r\n11110000\r\n*C00A9*\x03",
               "0101100111110000"},
        TQuirk{"QFieldsInAnyOrder", "\x02t*QP20* QV8* QF16*\nF1*L0 0101100111110000*C00A9*\x03",
               "0101100111110000"},
        // Without QF the count runs to the last L address; F1 fills what no L gives.
        // As GALasm writes: a '*' starting each line, lower-case hex, an empty last field.
        TQuirk{"StarsStartingLines",
               "\x02\nGAL16V8\n\n*QP20\n*QF16\n*G0\n*F0\n*L0000 0101100111110000\n*C00a9\n**\n\x03",
               "0101100111110000"},
        TQuirk{"NoQfDefaultOne", "\x02t*F1*L0 01011001*L12 0000*C00A9*\x03", "0101100111110000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, KeepsNotesPinNamesVectorsAndTheRest) {
  TReadResult r =
      ReadJedec("\x02GALasm\nDevice: GAL16V8*\nQF16*F0*G1*NOTE PINS CLK:1 /CS:2 A0:3*N UES 41 42*"
                "V0001 C01HLXNZ*\tV0002 00000000*X0*J0 0*L0 0101100111110000*C00A9*\x03");
  ASSERT_TRUE(r.ok) << r.fault.message;
  const TFuseMap& m = r.map;
  EXPECT_EQ(m.device, "GAL16V8");
  EXPECT_EQ(m.security, 1);
  ASSERT_EQ(m.pinNames.size(), 3u);
  EXPECT_EQ(m.pinNames[1].name, "/CS");
  EXPECT_EQ(m.pinNames[1].pin, 2);
  EXPECT_EQ(m.notes, (std::vector<std::string>{"NOTE PINS CLK:1 /CS:2 A0:3", "N UES 41 42"}));
  ASSERT_EQ(m.vectors.size(), 2u);
  EXPECT_EQ(m.vectors[0].number, 1);
  EXPECT_EQ(m.vectors[0].pins, "C01HLXNZ");
  EXPECT_EQ(m.vectors[1].number, 2); // after a TAB: not dropped
  EXPECT_EQ(m.otherFields, (std::vector<std::string>{"X0", "J0 0"}));
}

TEST(Reader, NoQfIsANoteAndCountsToTheLastL) {
  TReadResult r = ReadJedec("\x02t*F0*L00100 1*\x03");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.map.fuses.size(), 101u);
  EXPECT_FALSE(r.map.qf.has_value());
  EXPECT_TRUE(HasNote(r, "sem QF: 101 fusíveis"));
}

TEST(Checksums, RightRightOnceCrLfIsLfOrWrongWithBothValues) {
  TReadResult right = ReadJedec(kLf + "098E\n");
  ASSERT_TRUE(right.ok);
  EXPECT_EQ(right.map.transmission.state, TChecksumState::csRight);
  EXPECT_TRUE(right.notes.empty());

  // The LF file's sum, its line ends turned into CR LF (as git does).
  std::string crlf;
  for (char c : kLf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  TReadResult turned = ReadJedec(crlf + "098E\r\n");
  ASSERT_TRUE(turned.ok);
  EXPECT_EQ(turned.map.transmission.state, TChecksumState::csRightAsLf);
  EXPECT_EQ(turned.map.transmission.computed, 0x09CF);
  EXPECT_TRUE(HasNote(turned, "certa se CR LF for lido como LF"));
  // And the other way round: a CR LF file's sum on its LF copy.
  TReadResult back = ReadJedec(kLf + "09CF");
  EXPECT_EQ(back.map.transmission.state, TChecksumState::csRightAsCrLf);

  TReadResult wrong = ReadJedec("\x02test*\nQF16*\nF0*\nL0000 0101100111110000*\nC00AA*\n\x03"
                                "1234");
  ASSERT_TRUE(wrong.ok); // read, never refused
  EXPECT_EQ(wrong.map.fuseChecksum.state, TChecksumState::csWrong);
  EXPECT_EQ(wrong.map.fuseChecksum.stated, 0x00AA);
  EXPECT_EQ(wrong.map.fuseChecksum.computed, 0x00A9);
  EXPECT_TRUE(HasNote(wrong, "o arquivo diz 00AA, os fusíveis dão 00A9"));
  EXPECT_EQ(wrong.map.transmission.state, TChecksumState::csWrong);
  EXPECT_TRUE(HasNote(wrong, "o arquivo diz 1234"));

  EXPECT_EQ(ReadJedec(kLf + "0000").map.transmission.state, TChecksumState::csDisabled);
  EXPECT_EQ(ReadJedec(kLf + "098e").map.transmission.state, TChecksumState::csRight); // lower case
  // A text whose characters sum to 0x10000: its checksum is 0000, and right, not "off".
  std::string zero = "\x02t*QF16*F0*L0 0101100111110000*N ";
  auto sum = [](const std::string& t) {
    unsigned n = 0;
    for (char c : t) n += static_cast<unsigned char>(c);
    return n;
  };
  while (sum(zero) + '*' + 3 + 'z' <= 0x10000) zero += 'z';
  zero += std::string(1, static_cast<char>(0x10000 - sum(zero) - '*' - 3)) + "*\x03";
  ASSERT_EQ(sum(zero) % 0x10000, 0u);
  EXPECT_EQ(ReadJedec(zero + "0000").map.transmission.state, TChecksumState::csRight);
}

struct TDamage {
  const char* name;
  std::string text;
  const char* fault; // a part of the fault's message
};

class Damaged : public ::testing::TestWithParam<TDamage> {};

TEST_P(Damaged, IsAClearFault) {
  TReadResult r = ReadJedec(GetParam().text);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.fault.message.find(GetParam().fault), std::string::npos) << r.fault.message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Damaged,
    ::testing::Values(
        TDamage{"FusePastQf", "\x02t*QF16*L0 0101100111110000 1*\x03", "fusível 16 além de QF16"},
        TDamage{"FusePastQfGivenBefore", "\x02t*L20 1*QF16*\x03", "fusível 20 além de QF16"},
        TDamage{"Binary", std::string("\x02t*QF16*L0 01\0\x01\xff*\x03", 19), "arquivo binário"},
        TDamage{"NotJedec", "just some words", "nenhum campo"},
        TDamage{"StrayCharacterInL", "\x02t*QF16*L0 01x1*\x03", "caractere 'x'"},
        TDamage{"AddressTooLarge", "\x02t*L99999999999 1*\x03", "além do maior aceito"},
        TDamage{"NoFuses", "\x02t*N nothing*\x03", "nenhum fusível"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Damaged, EveryTruncationIsAFaultOrANote) {
  const std::string whole =
      "\x02t*\nQF32*\nF0*\nNOTE PINS A:1*\nV0001 01*\nL0000 0101100111110000*\nK16 F0F0*\nC01FF*\n\x03"
      "0000";
  ASSERT_TRUE(ReadJedec(whole).ok);
  for (std::size_t n = 0; n < whole.size(); ++n) {
    TReadResult r = ReadJedec(whole.substr(0, n));
    if (r.ok) {
      EXPECT_FALSE(r.notes.empty()) << "cut at " << n << " read without a word";
    } else {
      EXPECT_FALSE(r.fault.message.empty()) << n;
    }
  }
}

TEST(Damaged, TenMegabytesOfTextAreReadOrRefusedWhole) {
  std::string big(10u << 20, 'x');
  EXPECT_FALSE(ReadJedec(big).ok);
  std::string notes = "\x02t*QF16*F0*";
  while (notes.size() < (10u << 20)) notes += "N a long note that goes on and on*\n";
  TReadResult r = ReadJedec(notes + "\x03");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.map.notes.size(), kMaxNotes);
  EXPECT_GT(r.map.notesDropped, 0u);
  // Fields of an unknown kind: each a note, but the notes kept are bounded and the rest counted.
  std::string unknown = "\x02t*QF16*F0*";
  while (unknown.size() < (1u << 20)) unknown += "Z1*";
  TReadResult u = ReadJedec(unknown + "\x03");
  ASSERT_TRUE(u.ok);
  EXPECT_LE(u.notes.size(), 102u);
  EXPECT_TRUE(HasNote(u, "e mais "));
}

// A fuse pattern over the whole map of a device, by fuse number.
std::vector<std::uint8_t> Pattern(const TDevice& d) {
  std::vector<std::uint8_t> f(static_cast<std::size_t>(d.fuses));
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>((i * 7 + i / 13) % 3 == 0);
  return f;
}

bool HaveJedutil() { return std::system("jedutil -viewlist > /dev/null 2>&1") == 0; }

TEST(Writer, EveryDeviceReadsBackWithRightChecksums) {
  for (const TDevice& d : Devices()) {
    SCOPED_TRACE(std::string(d.name));
    auto fuses = Pattern(d);
    TWriteOptions options;
    options.pinNames = {{"CLK", 1}, {"RAMCS", 19}};
    std::string text = WriteJedec(fuses, d, options);
    EXPECT_EQ(text.front(), '\x02');
    EXPECT_NE(text.find("QF" + std::to_string(d.fuses) + "*"), std::string::npos);
    TReadResult r = ReadJedec(text);
    ASSERT_TRUE(r.ok) << r.fault.message;
    EXPECT_EQ(r.map.fuses, fuses);
    EXPECT_EQ(r.map.fuseChecksum.state, TChecksumState::csRight);
    EXPECT_EQ(r.map.transmission.state, TChecksumState::csRight);
    EXPECT_EQ(r.map.pinNames.size(), 2u);
    for (char c : r.map.fuseChecksum.text + r.map.transmission.text)
      EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
    EXPECT_EQ(ChooseDevice(r.map, d.name).device, &d);
  }
}

TEST(Writer, JedutilTakesEveryDevicesFile) {
  if (!HaveJedutil()) GTEST_SKIP() << "jedutil (Debian mame-tools) is not installed";
  // A folder of its own: other builds' runs of this test may go on at the same time.
  std::filesystem::path dir;
  std::random_device random;
  do {
    dir = std::filesystem::temp_directory_path() / ("prombin_fusemap_" + std::to_string(random()));
  } while (!std::filesystem::create_directory(dir));
  for (const TDevice& d : Devices()) {
    SCOPED_TRACE(std::string(d.name));
    // jedutil checks upper-case checksums: a wrong one is "Bad ... checksum".
    auto path = dir / (std::string(d.name) + ".jed");
    std::ofstream(path, std::ios::binary) << WriteJedec(Pattern(d), d, {});
    std::string command = "jedutil -view " + path.string() + " " + std::string(d.name) + " > " +
                          (dir / "out.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream out(dir / "out.txt");
    std::string all((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("checksum"), std::string::npos) << all;
    EXPECT_NE(all.find("Equations"), std::string::npos) << all;
  }
  std::filesystem::remove_all(dir);
}

TEST(Devices, NamesAliasesAndSuffixes) {
  EXPECT_EQ(FindDevice("GAL16V8D-15LP")->name, "GAL16V8");
  EXPECT_EQ(FindDevice("palce16v8h")->name, "GAL16V8");
  EXPECT_EQ(FindDevice("ATF16V8C")->name, "GAL16V8");
  EXPECT_EQ(FindDevice("PALCE20V8")->name, "GAL20V8");
  EXPECT_EQ(FindDevice("PAL16R4A")->name, "PAL16R4");
  EXPECT_EQ(FindDevice("PAL16R41"), nullptr);
  EXPECT_EQ(FindDevice("GAL22V10")->fuses, 5892);
  EXPECT_EQ(FindDevice("PALCE22V10")->fuses, 5828);
  EXPECT_EQ(FindDevice("82S129"), nullptr);
}

TEST(Devices, ColumnsBelongToThePinsOfTheirMode) {
  const TDevice& gal = *FindDevice("GAL16V8");
  // Column 6 and 7: pin 19 in simple mode, pin 18 in complex and registered mode.
  EXPECT_EQ(PinOfColumn(*LayoutOf(gal, TMode::mdSimple), 7), 19);
  EXPECT_EQ(PinOfColumn(*LayoutOf(gal, TMode::mdComplex), 6), 18);
  EXPECT_EQ(PinOfColumn(*LayoutOf(gal, TMode::mdRegistered), 2), 19);
  EXPECT_EQ(PinOfColumn(*LayoutOf(*FindDevice("GAL22V10"), TMode::mdV10), 43), 13);
  EXPECT_EQ(LayoutOf(*FindDevice("PAL16L8"), TMode::mdSimple), nullptr);
}

TFuseMap Blank(int fuses, int fill = 0) {
  TFuseMap m;
  m.fuses.assign(static_cast<std::size_t>(fuses), static_cast<std::uint8_t>(fill));
  return m;
}

TEST(Devices, ChosenByPartHeaderOrCountAndAskedWhereTheCountLeavesAChoice) {
  TFuseMap pal = Blank(2048);
  TDeviceChoice ask = ChooseDevice(pal, "");
  EXPECT_EQ(ask.device, nullptr);
  EXPECT_EQ(ask.fault, "QF2048 serve a PAL16L8, PAL16R4, PAL16R6 e PAL16R8: diga qual com --part");
  EXPECT_EQ(ChooseDevice(pal, "pal16r6").device->name, "PAL16R6");
  EXPECT_EQ(ChooseDevice(pal, "GAL16V8").fault, "GAL16V8 tem 2194 fusíveis; o mapa tem 2048");
  pal.device = "PAL16R8";
  EXPECT_EQ(ChooseDevice(pal, "").device->name, "PAL16R8");
  EXPECT_EQ(ChooseDevice(Blank(5828), "ATF22V10C").device->name, "PALCE22V10");
  EXPECT_EQ(ChooseDevice(Blank(5892), "ATF22V10C").device->name, "GAL22V10");
  EXPECT_NE(ChooseDevice(Blank(100), "").fault.find("nenhuma peça"), std::string::npos);
  TFuseMap mislabelled = Blank(2194);
  mislabelled.device = "GAL22V10";
  TDeviceChoice chosen = ChooseDevice(mislabelled, "");
  EXPECT_EQ(chosen.device->name, "GAL16V8");
  EXPECT_EQ(chosen.note, "o cabeçalho diz GAL22V10, de 5892 fusíveis; o mapa tem 2194");
}

// GAL16V8 simple: SYN (2192) = 1, AC0 (2193) = 0, PT 2128..2191 = 1; pin 19 is
// OLMC 0 (XOR 2048, AC1 2120), rows 0-7; pin 2 feeds column 0, pin 3 column 4.
TFuseMap Simple16V8() {
  TFuseMap m = Blank(2194);
  auto& f = m.fuses;
  f[2192] = 1;
  for (int r = 0; r < 64; ++r) f[static_cast<std::size_t>(2128 + r)] = 1;
  for (int k = 1; k < 8; ++k) f[static_cast<std::size_t>(2120 + k)] = 1; // other OLMCs: inputs
  f[2048] = 1;                                                           // pin 19 active high
  auto row = [&](int r, std::initializer_list<int> connected) {
    for (int c = 0; c < 32; ++c) f[static_cast<std::size_t>(r * 32 + c)] = 1;
    for (int c : connected) f[static_cast<std::size_t>(r * 32 + c)] = 0;
  };
  row(0, {0, 5});    // pin 2 * /pin 3
  row(1, {4, 5, 0}); // pin 3 and /pin 3: never true
  row(2, {1});       // /pin 2, but its PT is off
  f[2128 + 2] = 0;
  return m;
}

TEST(Decode, SimpleModeTermsRolesAndDroppedRows) {
  TDecodeResult r = Decode(Simple16V8(), *FindDevice("GAL16V8"));
  ASSERT_TRUE(r.ok) << r.fault;
  const TDecoded& d = r.decoded;
  EXPECT_EQ(d.mode, TMode::mdSimple);
  ASSERT_EQ(d.outputs.size(), 1u);
  const TOutput& o = d.outputs[0];
  EXPECT_EQ(o.pin, 19);
  EXPECT_TRUE(o.activeHigh);
  ASSERT_EQ(o.terms.size(), 1u);
  EXPECT_EQ(o.terms[0].literals, (std::vector<TLiteral>{{2, false}, {3, true}}));
  EXPECT_EQ(d.pins[1].role, TPinRole::prInput);
  EXPECT_EQ(d.pins[3].role, TPinRole::prUnused);
  EXPECT_EQ(d.pins[9].role, TPinRole::prPower);
  EXPECT_EQ(d.pins[18].role, TPinRole::prOutput);

  // Pin 19 = pin 2 AND NOT pin 3; A0 = pin 2, A1 = pin 3, D0 = pin 19: only address 1 gives 1.
  TImageOfMap image = ImageOfMap(d);
  ASSERT_TRUE(image.ok) << image.fault;
  EXPECT_EQ(image.image, (std::vector<std::uint8_t>{0, 1, 0, 0}));
}

TEST(Decode, AnAllOneRowIsTrueAndNoRowIsFalse) {
  TFuseMap m = Simple16V8();
  for (int c = 0; c < 32; ++c) m.fuses[static_cast<std::size_t>(3 * 32 + c)] = 1; // row 3 all 1
  TDecodeResult r = Decode(m, *FindDevice("GAL16V8"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.decoded.outputs[0].terms.size(), 2u);
  EXPECT_TRUE(r.decoded.outputs[0].terms[1].literals.empty());
  EXPECT_EQ(ImageOfMap(r.decoded).image, (std::vector<std::uint8_t>{1, 1, 1, 1}));

  TFuseMap none = Simple16V8();
  for (int c = 0; c < 32; ++c) none.fuses[static_cast<std::size_t>(c)] = 0; // row 0 all 0
  TDecodeResult n = Decode(none, *FindDevice("GAL16V8"));
  ASSERT_TRUE(n.ok);
  EXPECT_TRUE(n.decoded.outputs[0].terms.empty());
}

TEST(Decode, InvalidModeAndShortMapAreFaults) {
  TFuseMap m = Simple16V8();
  m.fuses[2192] = 0;
  EXPECT_NE(Decode(m, *FindDevice("GAL16V8")).fault.find("SYN=0 e AC0=0"), std::string::npos);
  EXPECT_EQ(Decode(Blank(2048), *FindDevice("GAL16V8")).fault,
            "GAL16V8 tem 2194 fusíveis; o mapa tem 2048");
}

// GAL22V10: pin 23 is OLMC 0 (S0 5808, S1 5809), OE row 1, terms rows 2-9; pin
// 21 is OLMC 2 (S0 5812, S1 5813), OE row 21, terms 22-33. Pin 23 feeds column 2,
// pin 2 column 4; 44 columns a row.
TFuseMap V10(bool activeHigh) {
  TFuseMap m = Blank(5892);
  auto& f = m.fuses;
  auto all = [&](int r) {
    for (int c = 0; c < 44; ++c) f[static_cast<std::size_t>(r * 44 + c)] = 1;
  };
  f[5808] = activeHigh; // pin 23 registered (S1 = 0)
  all(1);
  all(2);
  f[2 * 44 + 4] = 0; // pin 23's D = pin 2
  f[5812] = 1;       // pin 21 combinational, active high
  f[5813] = 1;
  all(21);
  all(22);
  f[22 * 44 + 2] = 0; // pin 21 = the true column of pin 23
  return m;
}

TEST(Decode, A22V10RegisterFeedsBackItsQBarWhateverThePolarity) {
  for (bool high : {true, false}) {
    SCOPED_TRACE(high);
    TDecodeResult r = Decode(V10(high), *FindDevice("GAL22V10"));
    ASSERT_TRUE(r.ok) << r.fault;
    const TOutput* pin21 = nullptr;
    for (const auto& o : r.decoded.outputs)
      if (o.pin == 21) pin21 = &o;
    ASSERT_NE(pin21, nullptr);
    // The column is /Q: an active-high pin is Q, so the column is NOT pin 23; an active-low pin is /Q
    // itself.
    EXPECT_EQ(pin21->terms.at(0).literals, (std::vector<TLiteral>{{23, high}}));
    EXPECT_EQ(r.decoded.pins[22].role, TPinRole::prOutput);
    EXPECT_TRUE(r.decoded.pins[22].registered);
    EXPECT_TRUE(r.decoded.pins[22].feedback);
    EXPECT_EQ(r.decoded.pins[0].role, TPinRole::prClock);
  }
}

// PAL16R4: pins 14-17 registered (8 rows each, enabled by pin 11), pins 12, 13,
// 18, 19 an OE row and 7 terms. Pin 19 owns rows 0-7, pin 17 rows 16-23; pin 2
// feeds column 0, pin 3 column 4, pin 19 column 2. Rows not set stay 0: never true.
TEST(Decode, APal16R4MixesRegisteredAndEnabledOutputs) {
  TFuseMap m = Blank(2048);
  auto row = [&](int r, std::initializer_list<int> connected) {
    for (int c = 0; c < 32; ++c) m.fuses[static_cast<std::size_t>(r * 32 + c)] = 1;
    for (int c : connected) m.fuses[static_cast<std::size_t>(r * 32 + c)] = 0;
  };
  row(0, {});      // pin 19 always enabled
  row(1, {0});     // pin 19 low when pin 2 is high
  row(16, {5, 2}); // pin 17's D: NOT pin 3 AND pin 19
  TDecodeResult r = Decode(m, *FindDevice("PAL16R4"));
  ASSERT_TRUE(r.ok) << r.fault;
  const TDecoded& d = r.decoded;
  std::vector<int> pins;
  for (const auto& o : d.outputs) pins.push_back(o.pin);
  EXPECT_EQ(pins, (std::vector<int>{19, 17, 16, 15, 14})); // 18, 13, 12: enable never true
  EXPECT_FALSE(d.outputs[0].activeHigh);
  EXPECT_FALSE(d.outputs[0].registered);
  EXPECT_FALSE(d.outputs[0].enable.has_value());
  EXPECT_EQ(d.outputs[0].terms.at(0).literals, (std::vector<TLiteral>{{2, false}}));
  EXPECT_TRUE(d.outputs[1].registered);
  EXPECT_EQ(d.outputs[1].terms.at(0).literals, (std::vector<TLiteral>{{3, true}, {19, false}}));
  EXPECT_TRUE(d.outputs[2].terms.empty());
  EXPECT_EQ(d.pins[0].role, TPinRole::prClock);
  EXPECT_EQ(d.pins[10].role, TPinRole::prOutputEnable);
  EXPECT_TRUE(d.pins[18].feedback);
  EXPECT_EQ(d.pins[17].role, TPinRole::prUnused);
  EXPECT_FALSE(ImageOfMap(d).ok);
}

TEST(Decode, SignatureMostSignificantBitFirst) {
  TFuseMap m = Simple16V8();
  // 'A' = 0x41 = 01000001 at 2056..2063, 'b' = 0x62 = 01100010 at 2064..2071.
  for (int i : {2057, 2063, 2065, 2066, 2070}) m.fuses[static_cast<std::size_t>(i)] = 1;
  TDecodeResult r = Decode(m, *FindDevice("GAL16V8"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.decoded.signature, "Ab");
}

TEST(Writer, SignatureSetIsTheOneDecoded) {
  TFuseMap m = V10(true);
  const TDevice& gal = *FindDevice("GAL22V10");
  ASSERT_TRUE(SetSignature(m.fuses, gal, "RAMDEC1"));
  // 'R' = 0x52 = 01010010 from fuse 5828.
  EXPECT_EQ(std::vector<std::uint8_t>(m.fuses.begin() + 5828, m.fuses.begin() + 5836), Bits("01010010"));
  EXPECT_EQ(Decode(m, gal).decoded.signature, "RAMDEC1");
  EXPECT_FALSE(SetSignature(m.fuses, gal, "NINE CHAR"));
  TFuseMap pal = Blank(5828);
  EXPECT_FALSE(SetSignature(pal.fuses, *FindDevice("PALCE22V10"), "X"));
}

TEST(Decode, PinNamesFromNotePinsAndUnusableOnesLeft) {
  TFuseMap m = Simple16V8();
  m.pinNames = {{"SEL", 2}, {"/EN", 3}, {"RAM-CS", 19}};
  TDecodeResult r = Decode(m, *FindDevice("GAL16V8"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.decoded.pins[1].name, "SEL");
  EXPECT_EQ(r.decoded.pins[2].name, "EN");
  EXPECT_EQ(r.decoded.pins[18].name, "");
  ASSERT_EQ(r.decoded.notes.size(), 1u);
  EXPECT_NE(r.decoded.notes[0].message.find("RAM-CS"), std::string::npos);
}

// The written source, read by logic's own reader, is the map's function.
TEST(Source, BothStylesReadBackToTheMapsImage) {
  TFuseMap m = Simple16V8();
  // Pin 18 (OLMC 1, rows 8-15, XOR 2049 = 0: active low) = pin 2 + pin 4 (column 8).
  m.fuses[2121] = 0;
  for (int r = 8; r <= 9; ++r)
    for (int c = 0; c < 32; ++c) m.fuses[static_cast<std::size_t>(r * 32 + c)] = 1;
  m.fuses[8 * 32 + 0] = 0;
  m.fuses[9 * 32 + 8] = 0;
  m.pinNames = {{"SEL", 2}, {"EN", 3}, {"ROMCS", 19}};
  TDecodeResult r = Decode(m, *FindDevice("GAL16V8"));
  ASSERT_TRUE(r.ok);
  TImageOfMap image = ImageOfMap(r.decoded);
  ASSERT_TRUE(image.ok) << image.fault;
  // A0 SEL (2), A1 EN (3), A2 pin 4; D0 pin 18 = NOT (SEL + pin 4), D1 ROMCS = SEL * /EN.
  EXPECT_EQ(image.image, (std::vector<std::uint8_t>{1, 2, 1, 0, 0, 2, 0, 0}));
  for (TSourceStyle style : {TSourceStyle::ssGalasm, TSourceStyle::ssCupl}) {
    std::string source = WriteSource(r.decoded, style);
    SCOPED_TRACE(source);
    logic::TReadResult read = logic::ReadDescription(source, std::nullopt, nullptr);
    ASSERT_TRUE(read.ok) << read.fault.message;
    logic::TImageResult back = logic::BuildImage(read.logic, std::uint8_t{0});
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.image, image.image);
  }
}

TEST(Source, ADefaultNameAGivenOneTookIsMadeUnique) {
  TFuseMap m = Simple16V8();
  m.pinNames = {{"O19", 2}}; // pin 19 itself has no name: its default would be O19 too
  TDecodeResult r = Decode(m, *FindDevice("GAL16V8"));
  ASSERT_TRUE(r.ok);
  std::string source = WriteSource(r.decoded, TSourceStyle::ssGalasm);
  EXPECT_NE(source.find("O19_ = O19 * /I3"), std::string::npos) << source;
  logic::TReadResult read = logic::ReadDescription(source, std::nullopt, nullptr);
  ASSERT_TRUE(read.ok) << read.fault.message;
  EXPECT_EQ(logic::BuildImage(read.logic, std::uint8_t{0}).image, ImageOfMap(r.decoded).image);
}

TEST(Image, TooManyInputsNamesTheNumbers) {
  // GAL22V10, pin 23 combinational (S1 5809 = 1) reading 21 pins: rows 2 (pin 1..11, 13) and 3
  // (pins 14..22).
  TFuseMap m = Blank(5892);
  auto& f = m.fuses;
  f[5809] = 1;
  for (int r = 1; r <= 3; ++r)
    for (int c = 0; c < 44; ++c) f[static_cast<std::size_t>(r * 44 + c)] = 1;
  const int columns[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 42, 38, 34, 30, 26, 22, 18, 14, 10, 6};
  for (std::size_t i = 0; i < 21; ++i) f[static_cast<std::size_t>((i < 12 ? 2 : 3) * 44 + columns[i])] = 0;
  TDecodeResult r = Decode(m, *FindDevice("GAL22V10"));
  ASSERT_TRUE(r.ok);
  TImageOfMap image = ImageOfMap(r.decoded);
  EXPECT_FALSE(image.ok);
  EXPECT_EQ(image.fault, "21 entradas: uma imagem de PROM endereça até 20 (escolha-as com --names)");
}

} // namespace
