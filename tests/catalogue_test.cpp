// The device catalogue against the chip notes it was made from: every name
// found with its size, each part's own blank value, the makers' forms of a
// name, and the nearest names for an unknown one.

#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using namespace prombin::catalogue;

// Every name in the chip notes, with its words and bits, typed from the notes
// rather than taken from the table.
struct Sized {
  const char* name;
  std::uint32_t words;
  std::uint32_t bits;
};

const Sized kNotes[] = {
    // 32×8
    {"82S123", 32, 8}, {"82S23", 32, 8}, {"74S288", 32, 8}, {"74S188", 32, 8}, {"6331", 32, 8},
    {"6330", 32, 8}, {"63S081", 32, 8}, {"TBP18S030", 32, 8}, {"IM5610", 32, 8}, {"27S19", 32, 8},
    {"27S18", 32, 8}, {"7603", 32, 8}, {"7602", 32, 8}, {"MB7056", 32, 8},
    // 256×4
    {"82S129", 256, 4}, {"82S126", 256, 4}, {"74S287", 256, 4}, {"74S387", 256, 4},
    {"6301", 256, 4}, {"63S141", 256, 4}, {"TBP24S10", 256, 4}, {"IM5623", 256, 4},
    {"27S21", 256, 4}, {"7611", 256, 4}, {"7610", 256, 4}, {"MB7052", 256, 4},
    // 512×4
    {"82S131", 512, 4}, {"82S130", 512, 4}, {"74S571", 512, 4}, {"74S570", 512, 4},
    {"6306", 512, 4}, {"63S241", 512, 4}, {"27S13", 512, 4}, {"7621", 512, 4}, {"MB7053", 512, 4},
    {"3622", 512, 4}, {"93446", 512, 4},
    // 1024×4
    {"82S137", 1024, 4}, {"82S136", 1024, 4}, {"74S573", 1024, 4}, {"74S572", 1024, 4},
    {"63S441", 1024, 4}, {"7643", 1024, 4}, {"MB7122", 1024, 4},
    // 2048×4
    {"82S185", 2048, 4}, {"82S184", 2048, 4}, {"7685", 2048, 4},
    // 256×8
    {"82S135", 256, 8}, {"74S471", 256, 8}, {"74S470", 256, 8}, {"6309", 256, 8},
    {"63S281", 256, 8}, {"TBP28L22", 256, 8}, {"TBP18S22", 256, 8}, {"MB7118", 256, 8},
    {"27S23", 256, 8},
    // 512×8, 20 pins
    {"82S147", 512, 8}, {"74S472", 512, 8}, {"74S473", 512, 8}, {"6349", 512, 8},
    {"63S481", 512, 8}, {"TBP28S42", 512, 8},
    // 512×8, 24 pins
    {"82S141", 512, 8}, {"82S140", 512, 8}, {"74S474", 512, 8}, {"74S475", 512, 8},
    {"6341", 512, 8}, {"TBP28S46", 512, 8}, {"27S31", 512, 8},
    // 1024×8
    {"82S181", 1024, 8}, {"82S180", 1024, 8}, {"74S478", 1024, 8}, {"74S479", 1024, 8},
    {"MB7132", 1024, 8},
    // 2048×8
    {"82S191", 2048, 8}, {"82S190", 2048, 8}, {"27S191", 2048, 8},
    // EPROMs and EEPROMs, and the CMOS names of the same sizes
    {"2704", 512, 8}, {"2708", 1024, 8}, {"2716", 2048, 8}, {"27C16", 2048, 8},
    {"2732", 4096, 8}, {"27C32", 4096, 8}, {"2764", 8192, 8}, {"27C64", 8192, 8},
    {"27128", 16384, 8}, {"27C128", 16384, 8}, {"27256", 32768, 8}, {"27C256", 32768, 8},
    {"27512", 65536, 8}, {"27C512", 65536, 8}, {"27C010", 131072, 8}, {"27C1001", 131072, 8},
    {"27C020", 262144, 8}, {"27C040", 524288, 8}, {"27C080", 1048576, 8},
    {"27C801", 1048576, 8}, {"28C16", 2048, 8}, {"28C64", 8192, 8}, {"28C256", 32768, 8},
    // parallel flash and more EEPROMs
    {"SST39SF010A", 131072, 8}, {"SST39SF020A", 262144, 8}, {"SST39SF040", 524288, 8},
    {"AM29F040B", 524288, 8}, {"M29F010B", 131072, 8}, {"AM29F010", 131072, 8},
    {"AM29F010B", 131072, 8}, {"AT29C256", 32768, 8},
    {"AT49F040", 524288, 8}, {"W27C512", 65536, 8}, {"W27E512", 65536, 8},
};

TEST(Catalogue, EveryNameOfTheNotesWithItsSize) {
  std::set<const TDevice*> seen;
  for (const Sized& row : kNotes) {
    SCOPED_TRACE(row.name);
    const TMatch match = FindDevice(row.name);
    ASSERT_TRUE(match);
    EXPECT_EQ(match.name, row.name);
    EXPECT_EQ(match.device->words, row.words);
    EXPECT_EQ(match.device->bits, row.bits);
    EXPECT_EQ(ImageBytes(*match.device), row.words); // one word per byte, 4-bit parts too
    EXPECT_EQ(IsFourBit(*match.device), row.bits == 4);
    EXPECT_FALSE(match.device->source.empty());
    EXPECT_TRUE(FindDevice(match.device->family));
    seen.insert(match.device);
  }
  EXPECT_EQ(seen.size(), Devices().size()) << "a part of the table is not in the notes";
  for (const TDevice& device : Devices()) EXPECT_NE(device.part, "27C1024"); // 16 bits: left out
}

TEST(Catalogue, EachPartKeepsItsOwnBlankValue) {
  struct Row {
    const char* name;
    TBlank blank;
    std::optional<std::uint8_t> byte;
  };
  const Row rows[] = {
      {"82S129", TBlank::bkZero, 0x00},     {"82S126", TBlank::bkZero, 0x00},
      {"82S123", TBlank::bkZero, 0x00},     {"82S23", TBlank::bkZero, 0x00},
      {"74S287", TBlank::bkZero, 0x00},     {"74S387", TBlank::bkUnknown, std::nullopt},
      {"TBP24S10", TBlank::bkUnknown, std::nullopt}, // TI, but not confirmed for this part
      {"TBP28S42", TBlank::bkOne, 0xFF},    {"TBP28S46", TBlank::bkOne, 0xFF},
      {"TBP28L22", TBlank::bkOne, 0xFF},    {"74S471", TBlank::bkZero, 0x00},
      {"74S470", TBlank::bkUnknown, std::nullopt}, {"74S472", TBlank::bkZero, 0x00},
      {"82S135", TBlank::bkUnknown, std::nullopt}, {"82S131", TBlank::bkUnknown, std::nullopt},
      {"2716", TBlank::bkOne, 0xFF},        {"27C256", TBlank::bkOne, 0xFF},
      {"28C64", TBlank::bkOne, 0xFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TMatch match = FindDevice(row.name);
    ASSERT_TRUE(match);
    EXPECT_EQ(match.device->blank, row.blank);
    EXPECT_EQ(BlankByte(*match.device), row.byte);
  }
  // Every part confirmed 0 or 1 is one the notes confirm: no other is.
  std::set<std::string_view> confirmed;
  for (const TDevice& device : Devices()) {
    if (device.blank == TBlank::bkUnknown) continue;
    confirmed.insert(device.part);
    for (const std::string_view name : device.also) confirmed.insert(name);
  }
  const std::set<std::string_view> notes{
      "82S123", "82S23",  "82S129",   "82S126",   "74S287",   "74S471", "TBP28L22", "74S472",
      "TBP28S42", "TBP28S46", "2704", "2708",   "2716",     "27C16",    "2732",     "27C32",
      "2764",   "27C64",  "27128",    "27C128",   "27256",    "27C256", "27512",    "27C512",
      "27C010", "27C1001", "27C020",  "27C040",   "27C080",   "27C801", "28C16",    "28C64",
      "28C256", "SST39SF010A", "SST39SF020A", "SST39SF040", "AM29F040B", "M29F010B"};
  EXPECT_EQ(confirmed, notes);
}

TEST(Catalogue, NamesAsMakersPrintThem) {
  struct Row {
    const char* input;
    const char* name; // the table's name found; empty: none
  };
  const Row rows[] = {
      {"N82S129N", "82S129"},   {"DM74S287N", "74S287"},   {"82S129A", "82S129"},
      {"TBP24S10N", "TBP24S10"}, {"AM27S21PC", "27S21"},   {"27C256-15", "27C256"},
      {"n82s129", "82S129"},    {"SN74S287N", "74S287"},   {"HM-7603-5", "7603"},
      {" tbp 28s42 n ", "TBP28S42"}, {"82S129/883", "82S129"}, {"M27C256B-12F1", "27C256"},
      {"AT28C256-15PU", "28C256"}, {"74s188", "74S188"},   {"27C1001", "27C1001"},
      {"TMS2716", "2716"},      {"MBM27C512", "27C512"},    {"27S191", "27S191"},
      {"27160", ""},            {"82S1290", ""},           {"82S192", ""},
      {"ABCD82S129", ""},       {"74LS287", ""},           {"", ""},
      {"-", ""},                {"N-", ""},
      // Flash as printed; a maker's part whose blank is not known is never taken for
      // the known part its name ends in.
      {"SST39SF040-70-4C-PHE", "SST39SF040"}, {"SST39SF010A-70-4C-PHE", "SST39SF010A"},
      {"AM29F040B-90PD", "AM29F040B"},       {"Am29F010B-70PC", "AM29F010B"},
      {"M29F010B-70K1", "M29F010B"},         {"W27C512-45", "W27C512"},
      {"AT49F040-70PC", "AT49F040"},         {"AT29C256-12PC", "AT29C256"},
      {"AT28C64B-15PU", "28C64"},            {"AM29F010A-90PC", "AM29F010"},
      {"GAL16V8", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const TMatch match = FindDevice(row.input);
    EXPECT_EQ(match.name, row.name);
    EXPECT_EQ(static_cast<bool>(match), *row.name != '\0');
  }
  EXPECT_FALSE(FindDevice("82S129" + std::string(100, 'N')));
}

TEST(Catalogue, PalsAndGalsWithTheirPinsAndFuses) {
  struct Row {
    const char* input;
    const char* name;
    std::uint32_t pins;
    std::optional<std::uint32_t> inputs;
    std::optional<std::uint32_t> outputs;
    std::uint32_t fuses;
  };
  // From the chip and fuse-map notes, typed by hand.
  const Row rows[] = {
      {"PAL16L8ACN", "PAL16L8", 20, 10, 8, 2048},
      {"PAL16R4", "PAL16R4", 20, 8, 8, 2048},
      {"PAL16R8", "PAL16R8", 20, 8, 8, 2048},
      {"PAL20L8", "PAL20L8", 24, 14, 8, 2560},
      {"PAL20R6", "PAL20R6", 24, std::nullopt, std::nullopt, 2560},
      {"GAL16V8D-15LP", "GAL16V8D", 20, 10, 8, 2194},
      {"ATF16V8B-15PU", "ATF16V8B", 20, 10, 8, 2194},
      {"ATF16V8BQL-15PU", "ATF16V8BQL", 20, 10, 8, 2194},
      {"PALCE16V8H-25", "PALCE16V8", 20, 10, 8, 2194},
      {"GAL20V8B", "GAL20V8B", 24, 14, 8, 2706},
      {"ATF20V8B", "ATF20V8B", 24, 14, 8, 2706},
      {"GAL22V10D-10LP", "GAL22V10D", 24, 12, 10, 5892},
      {"ATF22V10CQZ-20PU", "ATF22V10CQZ", 24, 12, 10, 5892},
      {"PALCE22V10H-25", "PALCE22V10", 24, 12, 10, 5828},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const TPldMatch match = FindPld(row.input);
    ASSERT_TRUE(match);
    EXPECT_EQ(match.name, row.name);
    EXPECT_EQ(match.pld->pins, row.pins);
    EXPECT_EQ(match.pld->inputs, row.inputs);
    EXPECT_EQ(match.pld->outputs, row.outputs);
    EXPECT_EQ(match.pld->fuses, row.fuses);
    EXPECT_FALSE(match.pld->source.empty());
    EXPECT_FALSE(FindDevice(row.input)) << "a PLD has no memory image";
  }
  EXPECT_FALSE(FindPld("82S129"));
  EXPECT_FALSE(FindPld("16V8"));
  EXPECT_EQ(MatchPlds("16v8").size(), 1u);
  EXPECT_EQ(MatchPlds("").size(), Plds().size());
  EXPECT_EQ(Plds().size(), 13u);
}

TEST(Catalogue, UnknownNamesGetTheNearestOnes) {
  struct Row {
    const char* input;
    std::vector<std::string_view> first; // the first of the suggestions, in order
  };
  const Row rows[] = {
      {"82S192", {"82S129", "82S191", "82S190"}}, // two digits swapped, one changed
      {"N82S192N", {"82S129", "82S191", "82S190"}},
      {"TBP24S01", {"TBP24S10"}},
      {"2761", {"2716"}},
      {"27C265-20", {"27C256"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    ASSERT_FALSE(FindDevice(row.input));
    const std::vector<std::string_view> names = ClosestNames(row.input);
    ASSERT_GE(names.size(), row.first.size());
    EXPECT_LE(names.size(), 5U);
    EXPECT_EQ(std::vector<std::string_view>(names.begin(), names.begin() + row.first.size()),
              row.first);
  }
  EXPECT_EQ(ClosestNames("82S192", 2), (std::vector<std::string_view>{"82S129", "82S191"}));
  EXPECT_TRUE(ClosestNames("XYZ").empty());
  EXPECT_TRUE(ClosestNames("").empty());
}

TEST(Catalogue, ListingByText) {
  const auto parts = [](std::string_view text) {
    std::vector<std::string_view> names;
    for (const TDevice* device : MatchDevices(text)) names.push_back(device->part);
    return names;
  };
  EXPECT_EQ(parts("s287"), (std::vector<std::string_view>{"74S287"}));
  EXPECT_EQ(parts("74S18"), (std::vector<std::string_view>{"74S288"})); // by 74S188
  EXPECT_EQ(parts("7C25"), (std::vector<std::string_view>{"27256"})); // by its CMOS name
  EXPECT_EQ(parts("tbp 28"), (std::vector<std::string_view>{"TBP28L22", "TBP28S42", "TBP28S46"}));
  EXPECT_TRUE(parts("XYZ").empty());
  EXPECT_EQ(MatchDevices("").size(), Devices().size());
}

} // namespace
