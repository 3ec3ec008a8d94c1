#include "facts/imagefacts.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string_view>
#include <vector>

namespace {

prombin::TImageFacts FactsOf(std::string_view bytes) {
  return prombin::ImageFacts(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(ImageFacts, KnownImages) {
  struct Row {
    std::string_view bytes;
    std::uint16_t sum16;
    std::uint32_t sum32;
    std::uint32_t crc32;
  };
  const Row rows[] = {
      {"", 0, 0, 0},
      {"123456789", 0x01DD, 0x01DD, 0xCBF43926}, // the CRC-32 check value
      {std::string_view("\xFF\xFF\x00\x01", 4), 0x01FF, 0x01FF, 0x36DEDD96},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes.size());
    const prombin::TImageFacts facts = FactsOf(row.bytes);
    EXPECT_EQ(facts.size, row.bytes.size());
    EXPECT_EQ(facts.sum16, row.sum16);
    EXPECT_EQ(facts.sum32, row.sum32);
    EXPECT_EQ(facts.crc32, row.crc32);
  }
}

TEST(ImageFacts, SixteenBitSumWrapsWhereThirtyTwoDoesNot) {
  const std::vector<std::uint8_t> ones(258, 0xFF); // 258 * 255 = 0x100FE
  const prombin::TImageFacts facts = prombin::ImageFacts(ones.data(), ones.size());
  EXPECT_EQ(facts.sum16, 0x00FE);
  EXPECT_EQ(facts.sum32, 0x100FEu);
}

void ExpectSame(const prombin::TImageFacts& got, const prombin::TImageFacts& whole) {
  EXPECT_EQ(got.size, whole.size);
  EXPECT_EQ(got.sum16, whole.sum16);
  EXPECT_EQ(got.sum32, whole.sum32);
  EXPECT_EQ(got.crc32, whole.crc32);
}

// Parts joined give what zlib gives over the whole image, wherever it is cut.
TEST(ImageFacts, JoinedPartsGiveTheWholeImage) {
  std::vector<std::uint8_t> image(70000);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(i * 131 + 7 + (i >> 9) * 255);
  const prombin::TImageFacts whole = prombin::ImageFacts(image.data(), image.size());
  const std::uint64_t sum = std::accumulate(image.begin(), image.end(), std::uint64_t{0});
  EXPECT_EQ(whole.sum32, static_cast<std::uint32_t>(sum));
  EXPECT_EQ(whole.sum16, static_cast<std::uint16_t>(sum));
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{4097},
                                image.size() - 1, image.size()}) {
    SCOPED_TRACE(cut);
    ExpectSame(prombin::Joined(prombin::ImageFacts(image.data(), cut),
                               prombin::ImageFacts(image.data() + cut, image.size() - cut)),
               whole);
  }
}

// A chip's padding: the facts of a run of one byte, without the run.
TEST(ImageFacts, RepeatedBytesAsIfWrittenOut) {
  for (const std::uint8_t byte : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x5A}}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                    std::size_t{2040}, std::size_t{65537}, std::size_t{1} << 20}) {
      SCOPED_TRACE(testing::Message() << int{byte} << " x " << count);
      const std::vector<std::uint8_t> run(count, byte);
      ExpectSame(prombin::RepeatedFacts(byte, count), prombin::ImageFacts(run.data(), run.size()));
    }
  }
}

TEST(ImageFacts, HexPadsToTheDigitsAsked) {
  EXPECT_EQ(prombin::Hex(0x1F, 4), "0x001F");
  EXPECT_EQ(prombin::Hex(0xCBF43926, 8), "0xCBF43926");
  EXPECT_EQ(prombin::Hex(0x12345, 4), "0x12345");
  EXPECT_EQ(prombin::Hex(0, 1), "0x0");
}

TEST(ImageFacts, TextShowsAllInOneLine) {
  EXPECT_EQ(prombin::FactsText(FactsOf("123456789")),
            "9 bytes (0x9), soma de 16 bits 0x01DD, soma de 32 bits 0x000001DD, "
            "CRC-32 0xCBF43926");
}

} // namespace
