#pragma once

// The cursor every statement function reads its tokens with, and the
// statement functions, one family a file (internal; see parse.h).

#include "logic/description/lexer.h"
#include "logic/description/parse.h"

#include <cstdint>
#include <limits>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::logic::detail {

class TParser {
public:
  TParser(std::string_view text, TTokenStream& tokens, TParsed& parsed, TFault& fault)
      : parsed(parsed), text_(text), tokens_(tokens), fault_(fault) {}

  [[nodiscard]] const TToken& Peek(std::size_t ahead = 0) { return tokens_.Peek(ahead); }
  void Skip(std::size_t count = 1) {
    for (std::size_t i = 0; i < count; ++i) tokens_.Skip();
  }
  // Blocks ('{') open before the next token.
  [[nodiscard]] int BracesBefore() { return tokens_.BracesBefore(); }
  // Where the statement at the next token can be read again from.
  [[nodiscard]] TLexerStart StartHere();
  // The whole text the tokens come from.
  [[nodiscard]] std::string_view Source() const { return text_; }

  // The fault of the statement; always false.
  bool Fail(const TToken& token, std::string message);
  [[nodiscard]] static std::string Describe(const TToken& token);
  [[nodiscard]] static TName NameOf(const TToken& token) {
    return {std::string(token.text), token.where};
  }
  // The next token is word, in any case, and starts no equation ("DATA = ..." is one).
  [[nodiscard]] bool IsKeyword(const char* word);
  // False, with the fault, for a name past kMaxNameLength.
  bool NameLength(const TToken& token);
  // The index of text in parsed.texts; each different text stored once.
  std::uint32_t Text(std::string_view text);
  // Adds a node to the expression being read; false, with the fault, past kMaxSymbols.
  bool Push(const TNode& node, const TToken& token);
  // A text made here (not in the source), kept as long as the parser.
  std::string_view Keep(std::string text);
  // The $DEFINE of a name, or none.
  [[nodiscard]] const TDefine* DefineOf(std::string_view name) const;
  // The stream gives a $DEFINE's list or range (all, with every) as its tokens.
  void ExpandDefines(TTokenStream& tokens, bool every = false);

  TParsed& parsed;
  // The expression being read and its open parentheses.
  TExpression* expression = nullptr;
  int depth = 0;
  bool keepProducts = false; // equations keep their top sum's products as TProducts
  bool takeProducts = false; // the next OR chain read is an equation's top
  bool dottedNames = false;  // "ST1.d" is one name (a filter names a register's data line so)
  // Text read again sees the $DEFINEs in force where it was first read, not later ones.
  std::size_t definesInForce = std::numeric_limits<std::size_t>::max();

private:
  std::string_view text_;
  TTokenStream& tokens_;
  TFault& fault_;
  std::map<std::string_view, std::uint32_t> interned_;
  std::deque<std::string> kept_;
};

// Each reads one statement from its first token; false with the fault set.
// The statement loop checks that the statement's line ends after it.

// declarations.cpp
bool ReadChip(TParser& parser);
bool ReadAddress(TParser& parser);
bool ReadData(TParser& parser);
bool ReadField(TParser& parser);

// A list in brackets, "[A7..0, Q1]": its names, ranges expanded, and the list
// as written (blanks made regular); names only, or numbers too (PIN's pins).
bool ReadList(TParser& parser, std::vector<TName>& members, std::string& text, bool numbers = false);
// "A7..A0" or "A7..0" (or pins, "2..9"), first and last read: the names from
// one number to the other, same prefix. Each statement bounds its own count of
// names; this bound only keeps "A0..A999999" from being made at all, and is
// wide enough for the pins and nodes of any part.
inline constexpr long kMaxRangeSpan = 63;
bool ReadRange(TParser& parser, const TToken& first, const TToken& last,
               std::vector<TName>& members);

// table.cpp
bool ReadTable(TParser& parser);
// "[A7..A4, !B]" or one name, each maybe after '!'.
bool ReadNameList(TParser& parser, TNameList& list);

// sequence.cpp
bool ReadSequence(TParser& parser); // SEQUENCE, SEQUENCED; the JK, RS and T kinds refused
// logic/microcode/reader.cpp
bool ReadMicrocode(TParser& parser);

// expressions.cpp
bool ReadEquation(TParser& parser);
bool ReadEquationInto(TParser& parser, TEquation& equation);
bool ReadExpression(TParser& parser, TExpression& expression);
// A value after "field:" or in a TABLE: hex digits and X, or 'b' 'o' 'd' 'h'
// before them (one text); a $DEFINE name stands for its value.
bool ReadValue(TParser& parser, TToken& value);

// directives.cpp
bool ReadDirective(TParser& parser);

// cupl_header.cpp
bool ReadHeader(TParser& parser);
bool ReadPin(TParser& parser);
bool ReadNode(TParser& parser);
bool ReadMin(TParser& parser); // CUPL's minimisation level: a note
bool ReadUnread(TParser& parser);   // CONDITION, APPEND, FUNCTION: one fault each
bool ReadPalasmHeader(TParser& parser); // PALASM 4's TITLE, PATTERN...: passed over
bool ReadSimulation(TParser& parser);   // PALASM 4's SIMULATION: a note, to the end
bool ReadProperty(TParser& parser); // a CPLD fitter's: a note

// galasm.cpp: its device, signature and pin rows, before any statement.
bool ReadGalasmLayout(TParser& parser);

} // namespace prombin::logic::detail
