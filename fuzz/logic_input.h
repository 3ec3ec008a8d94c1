#pragma once

// What the logic fuzzers share: a broken property aborts (libFuzzer keeps the
// input), the two parts a CHIP line may name, the part byte 0 picks, and a
// text split over more lines where its statements go on.

#include "logic/logic.h"

#include <cctype>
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

namespace detail {

inline bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

inline bool SameWordAs(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(word[i])) != upper[i]) return false;
  }
  return true;
}

// A word that, starting a line, would change how the text is taken (its
// language, a GAL's end, a CHIP line) or what the line is.
inline bool StartsApart(std::string_view rest) {
  std::size_t at = 0;
  while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t')) ++at;
  std::size_t end = at;
  while (end < rest.size() && NameChar(rest[end])) ++end;
  const std::string_view word = rest.substr(at, end - at);
  if (word.size() >= 3 && SameWordAs(word.substr(0, 3), "GAL")) return true;
  for (const char* apart : {"NAME", "PARTNO", "DATE", "REVISION", "REV", "DESIGNER", "COMPANY",
                            "ASSEMBLY", "ASSY", "LOCATION", "LOC", "DEVICE", "FORMAT", "PIN",
                            "PINNODE", "NODE", "FIELD", "HEADER", "PLD", "SIMULATOR", "DESCRIPTION",
                            "CHIP", "MIN"}) {
    if (SameWordAs(word, apart)) return true;
  }
  return word.empty() && at < rest.size() && rest[at] == '$';
}

// "[/]NAME[.EXT] = " or ":=" at the line's start: the length of that head, or 0.
inline std::size_t EquationHead(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at < line.size() && (line[at] == '/' || line[at] == '!')) ++at;
  const std::size_t name = at;
  while (at < line.size() && NameChar(line[at])) ++at;
  if (at == name || std::isdigit(static_cast<unsigned char>(line[name]))) return 0;
  if (at < line.size() && line[at] == '.') {
    ++at;
    while (at < line.size() && NameChar(line[at])) ++at;
  }
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (line.substr(at, 2) == ":=") return at + 2;
  if (at < line.size() && line[at] == '=' && line.substr(at, 2) != "=>") return at + 1;
  return 0;
}

} // namespace detail

// text with a line end after some binary operators of its equations (as seed
// picks them): places where a statement goes on in every language read. Not
// our lexer, so that the places come from the languages' rules alone; it
// keeps to the plain cases: lines that start an equation outside comments and
// blocks, up to a comment or ';', never GALasm's first two lines, never
// before a word that a line's start reads apart. Empty when it splits none.
inline std::string SplitAtOperators(std::string_view text, std::uint32_t seed) {
  std::string split;
  std::uint32_t state = seed | 1;
  bool inComment = false;
  int braces = 0;
  int layout = 0; // GALasm's device and signature lines still to pass
  bool first = true, any = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(at, end - at);
    at = end;
    const std::size_t lead = line.find_first_not_of(" \t\r\n");
    const bool blank = lead == std::string_view::npos;
    const std::string_view opening = blank ? std::string_view() : line.substr(lead, 2);
    const bool commentLine = opening.substr(0, 1) == ";" || opening == "//" || opening == "/*";
    if (first && !blank && !inComment && !commentLine) {
      first = false;
      if (detail::SameWordAs(line.substr(lead, 3), "GAL")) layout = 2; // not reached by a split
    }
    if (layout > 0 && !blank) {
      --layout;
      split += line;
      continue;
    }
    const std::size_t head = inComment || braces > 0 ? 0 : detail::EquationHead(line);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      split += c;
      if (inComment) {
        if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
          split += '/';
          ++i;
          inComment = false;
        }
        continue;
      }
      if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
        split += '*';
        ++i;
        inComment = true;
        continue;
      }
      if (c == '{') ++braces;
      if (c == '}' && braces > 0) --braces;
      if (c == ';' || (c == '/' && i + 1 < line.size() && line[i + 1] == '/')) {
        // The rest of the line as it is, but for a comment it opens.
        const std::string_view rest = line.substr(i + 1);
        split += rest;
        const std::size_t open = rest.rfind("/*");
        if (open != std::string_view::npos && rest.find("*/", open) == std::string_view::npos) inComment = true;
        for (const char r : rest) {
          if (r == '{') ++braces;
          if (r == '}' && braces > 0) --braces;
        }
        break;
      }
      if (head == 0 || i < head || braces > 0) continue;
      const bool binary = c == '*' || c == '&' || c == '+' || c == '#' || c == '|' || c == '^';
      if (!binary || (c == '*' && i + 1 < line.size() && line[i + 1] == '/')) continue;
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      if ((state & 1) == 0 || detail::StartsApart(line.substr(i + 1))) continue;
      split += "\n ";
      any = true;
    }
  }
  return any ? split : std::string();
}

} // namespace prombin::logic::fuzz
