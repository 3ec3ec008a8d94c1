#include "core/binimage.h"
#include "core/hexdigit.h"

#include <gtest/gtest.h>

#include <cstdio>

using prombin::BuildBinImage;
using prombin::ConversionError;
using prombin::DefaultFileName;
using prombin::EncodeItem;
using prombin::TBinImage;
using prombin::TItemList;
using prombin::TTargetDevice;

namespace {

// Checks that fn throws ConversionError with exactly this message.
template <typename Fn>
void ExpectConversionError(Fn fn, const std::string& message) {
  try {
    fn();
    ADD_FAILURE() << "no ConversionError, expected " << message;
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.what(), message);
  }
}

struct EncodeCase {
  const char* item;
  TBinImage bytes;
};

TEST(EncodeItem, PairsBecomeBytesHighNibbleFirst) {
  const EncodeCase cases[] = {
      {"00000000", {0x00, 0x00, 0x00, 0x00}},
      {"1A2B3C4D", {0x1A, 0x2B, 0x3C, 0x4D}},
      {"FFFFFFFFFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"0123456789ABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
      {"0123456789abcdef", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
      {"11AA22BB33CC44DD", {0x11, 0xAA, 0x22, 0xBB, 0x33, 0xCC, 0x44, 0xDD}},
      // Only lengths 8 and 16 carry bytes; others are skipped without error,
      // even when they are no hex at all.
      {"", {}},
      {"1A2B3C4", {}},
      {"1A2B3C4D5E6F", {}},
      {"ZZZZZZZZZ", {}},
      {"11AA22BB33CC44DD0", {}},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(EncodeItem(c.item), c.bytes);
  }
}

TEST(EncodeItem, EveryByteValueRoundTrips) {
  for (int value = 0; value < 256; ++value) {
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02x%02X%02x", value, value, value, value);
    const auto b = static_cast<std::uint8_t>(value);
    EXPECT_EQ(EncodeItem(text), (TBinImage{b, b, b, b})) << text;
  }
}

TEST(EncodeItem, FirstBadPairIsNamedInTheError) {
  const std::pair<const char*, const char*> cases[] = {
      {"1234567G", "\"$7G\" is an invalid integer"},
      {"G1234567", "\"$G1\" is an invalid integer"},
      {"12 45678", "\"$ 4\" is an invalid integer"},
      {"12-45678", "\"$-4\" is an invalid integer"},
      {"+1234567", "\"$+1\" is an invalid integer"},
      {"0x123456", "\"$0x\" is an invalid integer"},
      // The first faulty pair wins, not the worst one.
      {"00GGHH00", "\"$GG\" is an invalid integer"},
      {"00000000000000Z0", "\"$Z0\" is an invalid integer"},
      {"00\xC3\xA9" "0000", "\"$\xC3\xA9\" is an invalid integer"},
  };
  for (const auto& [item, message] : cases) {
    SCOPED_TRACE(item);
    ExpectConversionError([text = item] { (void)EncodeItem(text); }, message);
  }
  // An embedded NUL byte is no hex digit either.
  EXPECT_THROW((void)EncodeItem(std::string_view("00\0" "00000", 8)), ConversionError);
}

// Items are read eight characters at a time: every byte value in every place
// of both lengths, against the digit rule one character at a time.
TEST(EncodeItem, EveryCharacterInEveryPlaceIsJudgedAlone) {
  for (const std::string base : {"0123456789ABCDEF", "fedcba98"}) {
    for (std::size_t at = 0; at < base.size(); ++at) {
      for (int c = 0; c < 256; ++c) {
        std::string item = base;
        item[at] = static_cast<char>(c);
        const int digit = prombin::HexDigitValue(item[at]);
        if (c == 0) {
          // what() is a C string: the message stops at the NUL.
          EXPECT_THROW((void)EncodeItem(item), ConversionError);
        } else if (digit < 0) {
          ExpectConversionError([&] { (void)EncodeItem(item); },
                                "\"$" + item.substr(at & ~std::size_t{1}, 2) +
                                    "\" is an invalid integer");
        }
        if (digit < 0) continue;
        TBinImage expected;
        for (std::size_t i = 0; i < item.size(); i += 2) {
          expected.push_back(static_cast<std::uint8_t>(prombin::HexDigitValue(item[i]) << 4 |
                                                       prombin::HexDigitValue(item[i + 1])));
        }
        ASSERT_EQ(EncodeItem(item), expected) << "byte " << c << " at " << at << " of " << base;
      }
    }
  }
}

TEST(BuildBinImage, ConcatenatesItemsByTheirOwnLength) {
  EXPECT_TRUE(BuildBinImage({}).empty());
  EXPECT_EQ(BuildBinImage({"11AA22BB33CC44DD", "1A2B3C4D"}),
            (TBinImage{0x11, 0xAA, 0x22, 0xBB, 0x33, 0xCC, 0x44, 0xDD, 0x1A, 0x2B, 0x3C, 0x4D}));
  // Order kept, duplicates kept, odd lengths contribute nothing.
  EXPECT_EQ(BuildBinImage({"1A2B3C4D", "ABC", "1A2B3C4D", "", "FFFFFFFF00000000"}),
            (TBinImage{0x1A, 0x2B, 0x3C, 0x4D, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF, 0xFF, 0xFF, 0xFF,
                       0x00, 0x00, 0x00, 0x00}));
}

TEST(BuildBinImage, OneFaultyItemFailsTheWholeList) {
  const TItemList items = {"1A2B3C4D", "11AA22BB33CC44DD", "1234567G"};
  ExpectConversionError([&] { (void)BuildBinImage(items); }, "\"$7G\" is an invalid integer");
  // A fault in the first item is found before later items are looked at.
  ExpectConversionError([] { (void)BuildBinImage({"X0000000", "Y0000000"}); },
                        "\"$X0\" is an invalid integer");
}

TEST(DefaultFileName, NamesPerTarget) {
  EXPECT_EQ(DefaultFileName(TTargetDevice::td4Bits), "Arquivo_PROM4bits");
  EXPECT_EQ(DefaultFileName(TTargetDevice::td8Bits), "Arquivo_8bits");
}

} // namespace
