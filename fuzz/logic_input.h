#pragma once

// What the logic fuzzers share: a broken property aborts (libFuzzer keeps the
// input), the two parts a CHIP line may name, the part byte 0 picks, and a
// text split over more lines where its statements go on.

#include "logic/lexer.h"
#include "logic/logic.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace prombin::logic::fuzz {

inline void Check(bool holds) {
  if (!holds) std::abort();
}

inline std::optional<TChipShape> Lookup(std::string_view part) {
  if (part == "P4") return TChipShape{"P4", 5, 4, 0xFF};
  if (part == "P8") return TChipShape{"P8", 9, 8, std::nullopt};
  return std::nullopt;
}

// Bit 7: a part at all; bits 0-3: its address lines (0 to 10); bit 4: 4-bit
// words; bit 5: a blank value (0) known.
inline std::optional<TChipShape> PartOf(std::uint8_t mode) {
  if (!(mode & 0x80)) return std::nullopt;
  return TChipShape{"T", (mode & 0x0F) % 11, mode & 0x10 ? 4 : 8,
                    mode & 0x20 ? std::optional<std::uint8_t>(0) : std::nullopt};
}

// text with a line end after or before binary operators and after '=', as
// seed picks them: places where a statement goes on in every language read.
// Empty when the text does not lex or the split would change how it is taken
// (its language, or a line that starts with a word a line's start reads apart).
inline std::string SplitAtOperators(std::string_view text, std::uint32_t seed) {
  using namespace prombin::logic::detail;
  const TDialect dialect = DialectOf(text);
  TLexer lexer(text, {.chipLines = true, .dialect = dialect}, nullptr);
  std::string split;
  std::size_t copied = 0;
  const auto upTo = [&](std::size_t at) {
    split.append(text.substr(copied, at - copied));
    copied = at;
  };
  TToken token, next;
  TFault fault;
  if (!lexer.Next(token, fault)) return {};
  for (std::uint32_t state = seed | 1; token.kind != TTok::tkEnd; token = next) {
    if (!lexer.Next(next, fault)) return {};
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const bool binary = IsBinary(token.kind);
    if (!binary && token.kind != TTok::tkEquals) continue;
    const auto at = static_cast<std::size_t>(token.text.data() - text.data());
    // '$' opens a directive at a line's start; DESCRIPTION and CHIP are read there apart.
    if (binary && token.text != "$" && (state & 1) != 0) {
      upTo(at);
      split += "\n ";
    }
    const bool apart = next.text.substr(0, 1) == "$" || SameWord(next.text, "DESCRIPTION") ||
                       SameWord(next.text, "CHIP");
    if (!apart && next.kind != TTok::tkEnd && (state & 2) != 0) {
      upTo(at + token.text.size());
      split += "\n ";
    }
  }
  upTo(text.size());
  if (DialectOf(split) != dialect) return {};
  return split;
}

} // namespace prombin::logic::fuzz
