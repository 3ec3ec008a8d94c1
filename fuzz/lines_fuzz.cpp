// Arbitrary text through the value-line rules, checked against core: a value
// the CLI takes encodes through EncodeItem exactly as its fast path does, a
// fault is something core would refuse or the target cannot take, reading the
// whole text (with the lane for bare values) gives the lines of a plain split,
// the window's ReadValueItems agrees with all of that, so does the CLI's
// encoding over the text itself, and dump text reads back whole. A text file's
// bytes decoded from UTF-16 encode back to the same bytes.
//
// Input: byte 0 picks target and mode, byte 1 how many faults ReadValueItems
// keeps, the rest is text.

#include "lines/dumptext.h"
#include "lines/textbytes.h"
#include "lines/valueline.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace prombin;
using namespace prombin::lines;

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::vector<std::string> SplitAtOnce(std::string_view text) {
  std::vector<std::string> lines;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// UTF-8 as UTF-16 units, little or big end first, after the byte order mark.
std::string Utf16Of(std::string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  const auto unit = [&](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (text[at + i] & 0x3F);
    at += length;
    if (code < 0x10000) {
      unit(code);
    } else {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

struct TSeen {
  TLineKind kind;
  std::string value;
  bool operator==(const TSeen&) const = default;
};

std::vector<TSeen> ReadWhole(std::string_view text, TTargetDevice target) {
  std::vector<TSeen> seen;
  ForEachValueLine(text, target, [&](const TValueLine& line, std::size_t number) {
    Check(number == seen.size() + 1);
    seen.push_back({line.kind, std::string(line.value)});
  });
  return seen;
}

// The bytes of a line the CLI took, checked against core on the way.
void TakeValue(const TValueLine& parsed, TTargetDevice target, TConversionMode mode,
               TItemList& items, TBinImage& image) {
  const std::string item = ItemFor(parsed.value, target, mode);
  Check(IsComplete(item, 16) || (IsComplete(item, 8) && target == TTargetDevice::td4Bits));
  const TBinImage reference = EncodeItem(item); // throws, and so aborts, on a non-hex item
  std::uint8_t fast[8];
  const std::size_t count = EncodeValue(parsed.value, target, mode, fast);
  Check(count == reference.size() && TBinImage(fast, fast + count) == reference);
  items.push_back(item);
  image.insert(image.end(), fast, fast + count);
}

void CheckFault(std::string_view line, const TValueLine& parsed, TTargetDevice target) {
  Check(!DescribeFault(parsed, target).empty());
  if (parsed.fault == TFault::fBadChar) {
    Check(parsed.column >= 1 && parsed.column <= line.size());
    Check(static_cast<unsigned char>(line[parsed.column - 1]) == parsed.badByte);
    Check(!IsHex(line[parsed.column - 1]));
    if (parsed.value.size() == 8 || parsed.value.size() == 16) {
      bool refused = false;
      try {
        (void)EncodeItem(parsed.value);
      } catch (const ConversionError&) {
        refused = true;
      }
      Check(refused);
    }
  } else {
    Check(parsed.fault == TFault::fBadLength);
    for (const char c : parsed.value) Check(IsHex(c));
    Check(parsed.value.size() != 8 &&
          (parsed.value.size() != 16 || target == TTargetDevice::td4Bits));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const TTargetDevice target = data[0] & 1 ? TTargetDevice::td4Bits : TTargetDevice::td8Bits;
  const TConversionMode mode =
      data[0] & 2 ? TConversionMode::cmFillZero : TConversionMode::cmReplicate;
  const std::size_t shownFaults = data[1] % 32;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::vector<std::string> lines = SplitAtOnce(text);
  std::vector<TSeen> expected;
  for (const std::string& line : lines) {
    const TValueLine parsed = ParseValueLine(line, target);
    expected.push_back({parsed.kind, std::string(parsed.value)});
  }
  Check(ReadWhole(text, target) == expected);

  TItemList items;
  TBinImage image;
  std::vector<TLineFault> faults;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TValueLine parsed = ParseValueLine(lines[i], target);
    switch (parsed.kind) {
    case TLineKind::lkValue:
      TakeValue(parsed, target, mode, items, image);
      break;
    case TLineKind::lkFault:
      CheckFault(lines[i], parsed, target);
      faults.push_back({i + 1, DescribeFault(parsed, target, "4 bits")});
      break;
    case TLineKind::lkSkip:
      Check(parsed.value.empty() || parsed.value.front() == '#');
      break;
    }
  }
  Check(BuildBinImage(items) == image);

  // The window's reading: all items or none, and the first faults with their lines.
  const TValueItems read = ReadValueItems(text, target, mode, shownFaults, "4 bits");
  Check(read.faultCount == faults.size());
  Check(read.items == (faults.empty() ? items : TItemList{}));
  Check(read.faults.size() == std::min(shownFaults, faults.size()));
  for (std::size_t i = 0; i < read.faults.size(); ++i) {
    Check(read.faults[i].line == faults[i].line && read.faults[i].reason == faults[i].reason);
  }

  // The CLI's reading: the image written over the text that follows the image so far.
  TBinImage buffer(data, data + 2); // stands for an image made from earlier inputs
  buffer.insert(buffer.end(), text.begin(), text.end());
  std::vector<std::size_t> faultLines;
  const std::size_t end = EncodeValuesInPlace(
      buffer, 2, target, mode,
      [&](const TValueLine&, std::size_t number) { faultLines.push_back(number); });
  Check(buffer[0] == data[0] && buffer[1] == data[1]);
  Check(faultLines.size() == faults.size());
  for (std::size_t i = 0; i < faults.size(); ++i) Check(faultLines[i] == faults[i].line);
  if (faults.empty()) Check(TBinImage(buffer.begin() + 2, buffer.begin() + end) == image);

  // dump, then build under the same target, gives the bytes back.
  image.resize(image.size() - image.size() % ItemBytes(target));
  std::string dumped;
  AppendDumpText(image.data(), image.size(), target, dumped);
  TBinImage again;
  for (const std::string& line : SplitAtOnce(dumped)) {
    const TValueLine parsed = ParseValueLine(line, target);
    Check(parsed.kind == TLineKind::lkValue);
    std::uint8_t bytes[8];
    again.insert(again.end(), bytes, bytes + EncodeValue(parsed.value, target, mode, bytes));
  }
  Check(again == image);

  const TTextBytes decoded = TextFromBytes(text);
  if (decoded.ok) {
    Check(decoded.text.find('\0') == std::string::npos);
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
      Check(Utf16Of(decoded.text, text[0] == '\xFE') == text);
    } else {
      Check(decoded.text == text);
    }
  }
  return 0;
}
