// The vector reader's entry, its text as lines and its cursor.

#include "logic/vectors.h"

#include "core/hexdigit.h"
#include "logic/vectors/reader.h"

#include <algorithm>
#include <cctype>

namespace prombin::logic {

namespace detail::vectors {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool SameWord(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != upper[i]) return false;
  }
  return true;
}

std::size_t NameLength(std::string_view text) {
  if (text.empty() || !IsNameStart(text[0])) return 0;
  std::size_t end = 1;
  while (end < text.size()) {
    const char c = text[end];
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      ++end;
    } else if (c == '.' && end + 1 < text.size() && IsNameStart(text[end + 1])) {
      end += 2;
    } else {
      break;
    }
  }
  return end;
}

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// /* */ and // comments blanked in place; quotes keep what is inside them.
// original is the text as written (columns count its characters).
void BlankComments(std::string& text, std::string_view original, TFaultList& faults) {
  std::uint32_t line = 1;
  std::size_t lineStart = 0;
  const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsLineEnd(c)) {
      if (c == '\r' && at(i + 1) == '\n') ++i;
      ++line;
      lineStart = i + 1;
    } else if (c == '"' || c == '\'') {
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != c && !IsLineEnd(text[end])) ++end;
      if (at(end) == c) i = end;
    } else if (c == '/' && at(i + 1) == '/') {
      while (i < text.size() && !IsLineEnd(text[i])) text[i++] = ' ';
      --i;
    } else if (c == '/' && at(i + 1) == '*') {
      const auto column = static_cast<std::uint32_t>(
          1 + std::count_if(original.begin() + static_cast<std::ptrdiff_t>(lineStart),
                            original.begin() + static_cast<std::ptrdiff_t>(i),
                            [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }));
      const std::uint32_t startLine = line;
      text[i] = text[i + 1] = ' ';
      for (i += 2; i < text.size() && !(text[i] == '*' && at(i + 1) == '/'); ++i) {
        if (!IsLineEnd(text[i])) {
          text[i] = ' ';
          continue;
        }
        if (text[i] == '\r' && at(i + 1) == '\n') ++i;
        ++line;
        lineStart = i + 1;
      }
      if (i >= text.size()) {
        faults.Add(startLine, column, "comentário sem fim: falta */");
        return;
      }
      text[i] = text[i + 1] = ' ';
      ++i;
    }
  }
}

} // namespace

std::uint32_t ColumnAt(const TLine& line, std::size_t pos) {
  if (line.ascii) return static_cast<std::uint32_t>(pos + 1);
  const std::string_view before = line.original.substr(0, pos);
  // A UTF-8 character is one byte that is not 10xxxxxx and those that follow it.
  return static_cast<std::uint32_t>(1 + std::count_if(before.begin(), before.end(), [](char c) {
                                          return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                                        }));
}

std::vector<TLine> Lines(std::string_view text, std::string& clean, TFaultList& faults) {
  clean.assign(text.begin(), text.end());
  BlankComments(clean, text, faults);
  std::vector<TLine> lines;
  std::size_t at = 0;
  std::uint32_t number = 1;
  while (true) {
    const std::size_t end = std::min(clean.find_first_of("\r\n", at), clean.size());
    TLine line{std::string_view(clean).substr(at, end - at), text.substr(at, end - at), number++};
    line.ascii = std::none_of(line.original.begin(), line.original.end(),
                              [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
    if (line.text.size() > kMaxLineLength) {
      faults.Add(line.number, kMaxLineLength + 1,
                 "linha longa demais (mais de " + std::to_string(kMaxLineLength) + " caracteres)");
      line.text = line.original = {};
    }
    lines.push_back(line);
    if (end == clean.size()) break;
    at = end + 1;
    if (clean[end] == '\r' && at < clean.size() && clean[at] == '\n') ++at;
  }
  return lines;
}

bool ParseQuoted(std::string_view digits, int base, TQuotedValue& value, std::string& error) {
  if (digits.empty()) {
    error = "valor vazio entre aspas";
    return false;
  }
  const char whole = Upper(digits[0]);
  if (digits.size() == 1 && (whole == '*' || whole == 'Z' || whole == 'X')) {
    value.whole = whole;
    return true;
  }
  const int shift = base == 2 ? 1 : base == 8 ? 3 : base == 16 ? 4 : 0;
  constexpr std::uint64_t kLimit = (std::uint64_t{1} << kMaxFieldBits) - 1;
  for (const char c : digits) {
    const char u = Upper(c);
    const bool open = u == 'X' || u == 'Z' || u == '*'; // a digit of bits without a number
    const int digit = HexDigitValue(u);
    if (open && shift == 0) {
      error = std::string("em base decimal ") + u + " só vale sozinho (\"" + u + "\": todos os bits)";
      return false;
    }
    if (!open && (digit < 0 || digit >= base)) {
      error = "dígito inválido na base " + std::to_string(base) + ": " + Shown(c);
      return false;
    }
    if (shift == 0) {
      value.value = value.value * 10 + static_cast<std::uint64_t>(digit);
    } else {
      const std::uint64_t all = (std::uint64_t{1} << shift) - 1;
      value.value = value.value << shift | (open ? 0 : static_cast<std::uint64_t>(digit));
      value.unknown = value.unknown << shift | (u == 'X' ? all : 0);
      value.floating = value.floating << shift | (u == 'Z' ? all : 0);
      value.ignored = value.ignored << shift | (u == '*' ? all : 0);
    }
    if ((value.value | value.unknown | value.floating | value.ignored) > kLimit) {
      error = "valor grande demais (mais de " + std::to_string(kMaxFieldBits) + " bits)";
      return false;
    }
  }
  return true;
}

bool TCursor::SkipBlanks() {
  while (line_ < lines_.size()) {
    if (SkipBlanksOnLine()) return true;
    ++line_;
    pos_ = 0;
  }
  return false;
}

bool TCursor::SkipBlanksOnLine() {
  if (line_ >= lines_.size()) return false;
  const std::string_view text = lines_[line_].text;
  while (pos_ < text.size() && IsBlank(text[pos_])) ++pos_;
  return pos_ < text.size();
}

char TCursor::Peek(std::size_t ahead) const {
  if (line_ >= lines_.size()) return 0;
  const std::string_view text = lines_[line_].text;
  return pos_ + ahead < text.size() ? text[pos_ + ahead] : 0;
}

std::uint32_t TCursor::Line() const {
  if (line_ < lines_.size()) return lines_[line_].number;
  return lines_.empty() ? 1 : lines_.back().number;
}

std::uint32_t TCursor::Column() const {
  if (line_ < lines_.size()) return ColumnAt(lines_[line_], pos_);
  return lines_.empty() ? 1 : static_cast<std::uint32_t>(lines_.back().text.size() + 1);
}

std::optional<TVectorName> TCursor::Name() {
  if (line_ >= lines_.size()) return std::nullopt;
  const std::string_view text = lines_[line_].text.substr(pos_);
  const std::size_t length = NameLength(text);
  if (length == 0) return std::nullopt;
  TVectorName name{std::string(text.substr(0, length)), Line(), Column()};
  pos_ += length;
  return name;
}

std::optional<std::uint64_t> TCursor::Number(std::uint64_t limit) {
  if (!IsDigit(Peek())) return std::nullopt;
  std::uint64_t value = 0;
  bool tooLarge = false;
  for (; IsDigit(Peek()); Advance()) {
    value = value * 10 + static_cast<std::uint64_t>(Peek() - '0');
    tooLarge |= value > limit;
    value = std::min(value, limit + 1);
  }
  if (tooLarge) return std::nullopt;
  return value;
}

void TCursor::SkipStatement() {
  while (SkipBlanks()) {
    const char c = Peek();
    Advance();
    if (c == ';') return;
  }
}

void TCursor::SkipToSemicolonOnLine() {
  while (SkipBlanksOnLine()) {
    const char c = Peek();
    Advance();
    if (c == ';') return;
  }
}

void TVectorReader::Read() {
  if (!Header()) {
    Fault(0, 0, seenOrder_ ? "falta VECTORS: depois de ORDER"
                           : "falta ORDER: (os sinais das colunas) e VECTORS:");
    return;
  }
  if (!seenOrder_) Fault(0, 0, "falta ORDER: antes de VECTORS:");
  Body();
}

} // namespace detail::vectors

TVectorsResult ReadVectors(std::string_view text) {
  TVectorsResult result;
  detail::TFaultList faults;
  std::string clean;
  const std::vector<detail::vectors::TLine> lines = detail::vectors::Lines(text, clean, faults);
  detail::vectors::TVectorReader reader(lines, faults, result.file);
  reader.Read();
  result.faultCount = faults.Count();
  result.faults = faults.Take();
  result.ok = result.faultCount == 0;
  return result;
}

} // namespace prombin::logic
