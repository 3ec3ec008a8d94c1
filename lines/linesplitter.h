#pragma once

// Cuts text that arrives in chunks of any size into numbered lines, so input
// can be read in blocks instead of whole.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace prombin::lines {

class TLineSplitter {
public:
  // Calls onLine(std::string_view line, std::size_t number) for each line that
  // ends in this chunk, without its '\n'. Numbers start at 1. A UTF-8 byte
  // order mark at the start of the text is dropped.
  template <typename OnLine>
  void Feed(std::string_view chunk, OnLine&& onLine) {
    const char* at = chunk.data();
    const char* const end = at + chunk.size();
    if (!pending_.empty()) {
      const char* newline = FindNewline(at, end);
      if (newline == nullptr) {
        pending_.append(at, end);
        return;
      }
      pending_.append(at, newline);
      Emit(pending_, onLine);
      pending_.clear();
      at = newline + 1;
    }
    while (at < end) {
      const char* newline = FindNewline(at, end);
      if (newline == nullptr) {
        pending_.assign(at, end);
        return;
      }
      Emit(std::string_view(at, static_cast<std::size_t>(newline - at)), onLine);
      at = newline + 1;
    }
  }

  // Hands over the last line when the text does not end in '\n'.
  template <typename OnLine>
  void Finish(OnLine&& onLine) {
    if (!pending_.empty()) {
      Emit(pending_, onLine);
      pending_.clear();
    }
  }

  // True between lines, when no part of a line is held back.
  [[nodiscard]] bool AtLineStart() const noexcept { return pending_.empty(); }

  // Counts a line the caller took from the text itself, at a line start;
  // returns its number.
  std::size_t CountLine() noexcept { return ++number_; }

private:
  // Value lines are short: eight bytes at a time for a few words beats a call
  // to memchr, which takes over for long lines.
  static const char* FindNewline(const char* at, const char* end) {
    constexpr std::uint64_t kLanes = 0x0101010101010101;
    for (int word = 0; word < 4 && end - at >= 8; ++word, at += 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, at, 8);
      const std::uint64_t x = bytes ^ (kLanes * '\n'); // a newline becomes a zero lane
      // Top bit set in the first zero lane (lanes after it may be set falsely).
      const std::uint64_t zero = (x - kLanes) & ~x & (kLanes * 0x80);
      if (zero != 0) {
        const int bit = std::endian::native == std::endian::little ? std::countr_zero(zero)
                                                                   : std::countl_zero(zero);
        return at + bit / 8;
      }
    }
    return static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
  }

  template <typename OnLine>
  void Emit(std::string_view line, OnLine& onLine) {
    if (++number_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    onLine(line, number_);
  }

  std::string pending_;
  std::size_t number_ = 0;
};

} // namespace prombin::lines
