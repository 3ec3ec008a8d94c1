#pragma once

// Cuts text that arrives in chunks of any size into numbered lines, so input
// can be read in blocks instead of whole.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace prombin::cli {

class TLineSplitter {
public:
  // Calls onLine(std::string_view line, std::size_t number) for each line that
  // ends in this chunk, without its '\n'. Numbers start at 1. A UTF-8 byte
  // order mark at the start of the text is dropped.
  template <typename OnLine>
  void Feed(std::string_view chunk, OnLine&& onLine) {
    if (!pending_.empty()) {
      const char* end = static_cast<const char*>(std::memchr(chunk.data(), '\n', chunk.size()));
      if (end == nullptr) {
        pending_.append(chunk);
        return;
      }
      const std::size_t length = static_cast<std::size_t>(end - chunk.data());
      pending_.append(chunk.substr(0, length));
      Emit(pending_, onLine);
      pending_.clear();
      chunk.remove_prefix(length + 1);
    }
    while (!chunk.empty()) {
      const char* end = static_cast<const char*>(std::memchr(chunk.data(), '\n', chunk.size()));
      if (end == nullptr) {
        pending_.assign(chunk);
        return;
      }
      const std::size_t length = static_cast<std::size_t>(end - chunk.data());
      Emit(chunk.substr(0, length), onLine);
      chunk.remove_prefix(length + 1);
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

private:
  template <typename OnLine>
  void Emit(std::string_view line, OnLine& onLine) {
    if (++number_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    onLine(line, number_);
  }

  std::string pending_;
  std::size_t number_ = 0;
};

} // namespace prombin::cli
