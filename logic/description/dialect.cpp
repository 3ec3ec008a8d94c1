// Which dialect a text is written in, from its first lines, and the words
// that tell CUPL's statements.

#include "logic/description/lexer.h"

#include <cctype>

namespace prombin::logic::detail {

namespace {

// "GAL16V8", "GAL22V10", "GAL20RA10", any case.
bool IsGalName(std::string_view word) {
  if (word.size() < 7 || !SameWord(word.substr(0, 3), "GAL")) return false;
  std::size_t at = 3;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < word.size() && std::isdigit(static_cast<unsigned char>(word[at]))) ++at;
    return at - from;
  };
  if (digits() != 2) return false;
  const std::size_t letters = at;
  while (at < word.size() && std::isalpha(static_cast<unsigned char>(word[at]))) ++at;
  const std::string_view kind = word.substr(letters, at - letters);
  if (!SameWord(kind, "V") && !SameWord(kind, "RA")) return false;
  const std::size_t size = digits();
  if (size < 1 || size > 2) return false;
  return at == word.size() || (at + 1 == word.size() && std::isalpha(static_cast<unsigned char>(word[at])));
}

// Text after a line's ';' that is blank, a comment or another of CUPL's
// declarations: the ';' ended a statement.
bool EndsAStatement(std::string_view after) {
  after = Trimmed(after);
  const std::string_view word = FirstWord(after);
  return after.empty() || after.substr(0, 2) == "/*" || after.substr(0, 2) == "//" ||
         IsCuplHeader(word) || OneOf(word, {"PIN", "PINNODE", "NODE", "FIELD"});
}

bool CuplLine(std::string_view line) {
  const std::string_view word = FirstWord(line);
  if (IsCuplHeader(word)) {
    const std::size_t semicolon = line.find(';');
    return semicolon != std::string_view::npos && EndsAStatement(line.substr(semicolon + 1));
  }
  if (SameWord(word, "PIN") || SameWord(word, "PINNODE") || SameWord(word, "NODE")) {
    const std::string_view rest = Trimmed(line.substr(word.size()));
    return !rest.empty() && (std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '[') &&
           rest.find('=') != std::string_view::npos;
  }
  return IsSection(word) && Trimmed(line.substr(word.size())) == ":";
}

} // namespace

bool IsCuplHeader(std::string_view word) {
  return OneOf(word, {"NAME", "PARTNO", "DATE", "REVISION", "REV", "DESIGNER", "COMPANY",
                      "ASSEMBLY", "ASSY", "LOCATION", "LOC", "DEVICE", "FORMAT"});
}

bool IsSection(std::string_view word) { return OneOf(word, {"HEADER", "PLD", "SIMULATOR"}); }

TDialect DialectOf(std::string_view text) {
  constexpr std::size_t kLooked = std::size_t{1} << 16; // headers and pins come first
  bool first = true;
  bool inComment = false;
  for (std::size_t at = 0; at < text.size() && at < kLooked;) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    if (inComment || line.substr(0, 2) == "/*") {
      inComment = line.find("*/") == std::string_view::npos;
      continue;
    }
    if (line.empty() || line[0] == ';' || line.substr(0, 2) == "//") continue;
    if (first && IsGalName(line)) return TDialect::dlGalasm;
    first = false;
    if (CuplLine(line)) return TDialect::dlCupl;
  }
  return TDialect::dlPlain;
}

} // namespace prombin::logic::detail
