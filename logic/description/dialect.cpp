// Which dialect a text is written in, from its first lines, the words that
// tell CUPL's statements, and the text without what its dialect does not read.

#include "logic/description/lexer.h"
#include "logic/description/parse.h"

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

// What may follow the GAL on GALasm's first line: nothing, a ';' comment or
// free text, never what would make the line a statement ("GAL16V8 = A").
bool GalasmFirstLine(std::string_view rest) {
  rest = Trimmed(rest);
  return rest.empty() || std::string_view("=.:[(").find(rest[0]) == std::string_view::npos;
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

namespace {

// The dialect and the line that decides it (0: none does); looksLike: for a
// plain text, the language its first line or a header word suggests.
TDialect Decide(std::string_view text, std::size_t& decidingLine, TDialect* looksLike = nullptr) {
  constexpr std::size_t kLooked = std::size_t{1} << 16; // headers and pins come first
  bool first = true;
  bool inComment = false;
  std::size_t number = 0;
  decidingLine = 0;
  for (std::size_t at = 0; at < text.size() && at < kLooked;) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trimmed(text.substr(at, end - at));
    // CR LF is one line end.
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++number;
    if (inComment || line.substr(0, 2) == "/*") {
      inComment = line.find("*/") == std::string_view::npos;
      continue;
    }
    if (line.empty() || line[0] == ';' || line.substr(0, 2) == "//") continue;
    const std::string_view word = FirstWord(line);
    if (first && IsGalName(word) && GalasmFirstLine(line.substr(word.size()))) {
      decidingLine = number;
      return TDialect::dlGalasm;
    }
    if (looksLike != nullptr && *looksLike == TDialect::dlPlain) {
      if (first && word.size() >= 3 && SameWord(word.substr(0, 3), "GAL")) *looksLike = TDialect::dlGalasm;
      if (IsCuplHeader(word) || SameWord(word, "PIN")) *looksLike = TDialect::dlCupl;
    }
    first = false;
    if (CuplLine(line)) {
      decidingLine = number;
      return TDialect::dlCupl;
    }
  }
  return TDialect::dlPlain;
}

} // namespace

TDialect DialectOf(std::string_view text) {
  std::size_t line = 0;
  return Decide(text, line);
}

std::string TakenFor(std::string_view text) {
  std::size_t line = 0;
  TDialect looksLike = TDialect::dlPlain;
  switch (Decide(text, line, &looksLike)) {
  case TDialect::dlGalasm:
    return "o texto foi lido como GALasm: a linha " + std::to_string(line) + " nomeia o GAL";
  case TDialect::dlCupl:
    return "o texto foi lido como CUPL pela linha " + std::to_string(line) +
           " (um cabeçalho que termina em ';', um PIN n = ...)";
  case TDialect::dlPlain:
    break;
  }
  if (looksLike == TDialect::dlGalasm) {
    return "o texto foi lido como descrição do prombin, não como GALasm: no GALasm a primeira "
           "linha traz o GAL e depois só um comentário ou texto livre, nunca '='";
  }
  if (looksLike == TDialect::dlCupl) {
    return "o texto foi lido como descrição do prombin, não como CUPL: nenhuma linha do cabeçalho "
           "do CUPL termina em ';', nem há PIN n = ...";
  }
  return {};
}

} // namespace prombin::logic::detail

namespace prombin::logic {

std::string WithoutComments(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> unread;
  detail::TFaults faults; // so that a fault does not end the reading
  detail::TLexer lexer(
      text, {.chipLines = true, .dialect = detail::DialectOf(text), .unread = &unread}, &faults);
  detail::TToken token;
  TFault fault;
  while (lexer.Next(token, fault) && token.kind != detail::TTok::tkEnd) {
  }
  std::string out(text);
  for (const auto& [from, to] : unread) {
    for (std::size_t i = from; i < to; ++i) {
      if (out[i] != '\n') out[i] = ' ';
    }
  }
  return out;
}

} // namespace prombin::logic
