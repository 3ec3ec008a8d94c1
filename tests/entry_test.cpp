#include "core/entry.h"

#include <gtest/gtest.h>

using prombin::ExpandEntry;
using prombin::IsComplete;
using prombin::TConversionMode;

namespace {

struct ExpandCase {
  const char* entry;
  const char* replicated;
  const char* zeroFilled;
};

const ExpandCase kExpandCases[] = {
    {"", "", ""},
    {"F", "FF", "0F"},
    {"ABC", "AABBCC", "0A0B0C"},
    {"1A2B3C4", "11AA22BB33CC44", "010A020B030C04"},
    {"1A2B3C4D", "11AA22BB33CC44DD", "010A020B030C040D"},
    {"00000000", "0000000000000000", "0000000000000000"},
    // Not validated and not upper-cased: copied as it stands.
    {"G", "GG", "0G"},
    {"a-", "aa--", "0a0-"},
    // Bytes outside ASCII are expanded one by one ("é" is C3 A9).
    {"\xC3\xA9", "\xC3\xC3\xA9\xA9", "0\xC3"
                                      "0\xA9"},
};

TEST(ExpandEntry, DoublesOrZeroFillsEveryByte) {
  for (const ExpandCase& c : kExpandCases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(ExpandEntry(c.entry, TConversionMode::cmReplicate), c.replicated);
    EXPECT_EQ(ExpandEntry(c.entry, TConversionMode::cmFillZero), c.zeroFilled);
  }
}

TEST(IsComplete, OnlyTheExactLengthIsComplete) {
  EXPECT_TRUE(IsComplete("1A2B3C4D", 8));
  EXPECT_TRUE(IsComplete("11AA22BB33CC44DD", 16));
  EXPECT_FALSE(IsComplete("", 8));
  EXPECT_FALSE(IsComplete("1A2B3C4", 8));
  EXPECT_FALSE(IsComplete("1A2B3C4D0", 8));
  EXPECT_FALSE(IsComplete("11AA22BB33CC44", 16));
  // Four characters of two bytes each: 8 bytes, so complete by length.
  EXPECT_TRUE(IsComplete("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8));
  EXPECT_FALSE(IsComplete("\xC3\xA9\xC3\xA9" "ABC", 8));
}

TEST(IsComplete, EightBitTextIsCompleteExactlyWhenTheEntryIs) {
  for (const char* entry : {"", "1", "1A2B3C4", "1A2B3C4D", "\xC3\xA9" "ABCDEF"}) {
    SCOPED_TRACE(entry);
    for (auto mode : {TConversionMode::cmReplicate, TConversionMode::cmFillZero}) {
      EXPECT_EQ(IsComplete(ExpandEntry(entry, mode), 16), IsComplete(entry, 8));
    }
  }
}

} // namespace
