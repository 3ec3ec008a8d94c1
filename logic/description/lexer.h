#pragma once

// Text to tokens for the description's readers (statements, filters and
// MICROCODE blocks): names, numbers, operators, brackets, statement ends, with
// comments skipped and every token's line and column (internal). Tokens are
// made as the reader asks for them: a text of any length costs its own bytes
// and a few tokens, never a token list.

#include "logic/logic.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prombin::logic::detail {

struct TWhere {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

enum class TTok : std::uint8_t {
  tkName,   // identifier
  tkNumber, // starts with a digit: 0, 1, or a hex constant such as 0F
  tkPart,   // the rest of a CHIP line
  tkNot,
  tkAnd,
  tkOr,
  tkXor,
  tkOpen,
  tkClose,
  tkOpenBracket,
  tkCloseBracket,
  tkEquals,
  tkColon,
  tkComma,
  tkDots,
  tkArrow,      // "=>" (TABLE)
  tkOpenBrace,  // '{' and '}' hold a TABLE's or SEQUENCE's block
  tkCloseBrace,
  tkNewline, // a statement's end
  tkEnd,
  tkBad,       // where the lexer found a fault: its statement is not read
  tkBase,      // CUPL's base before a number: 'b' 'o' 'd' 'h'
  tkDirective, // $DEFINE and the other $ lines, the rest of the line a tkName and a tkPart
  tkDot,       // before an extension: NAME.d
  tkRegister,  // ":=" (PALASM's registered equation)
};

struct TToken {
  TTok kind = TTok::tkEnd;
  std::string_view text;
  TWhere where;
};

class TFaults;

[[nodiscard]] bool IsBinary(TTok kind);
[[nodiscard]] bool IsOperator(TTok kind); // binary, NOT or '='

// The bytes of the UTF-8 character at text's start (text not empty): 1 for
// ASCII or a byte of no such character. Columns count these characters.
[[nodiscard]] std::size_t CharacterLength(std::string_view text);

// a and b equal, a in any case, b in upper case.
[[nodiscard]] bool SameWord(std::string_view a, std::string_view b);

// Blanks at both ends gone (not line ends).
[[nodiscard]] std::string_view Trimmed(std::string_view text);
// The name at line's start (empty when none).
[[nodiscard]] std::string_view FirstWord(std::string_view line);
// word is one of words (SameWord).
[[nodiscard]] bool OneOf(std::string_view word, std::initializer_list<const char*> words);

// How a text reads ';' and line ends: CUPL ends statements at ';' (line ends
// are blanks); the others end them at line ends and read ';' as a comment.
// GALasm's first lines are its device and signature, and DESCRIPTION ends it.
enum class TDialect : std::uint8_t { dlPlain, dlCupl, dlGalasm };

// CUPL when a line starts with one of its header statements and ends with
// ';', or with "PIN n =" or "PIN [", or is a section label ("header:");
// GALasm when the first line that is no comment names a GAL alone.
[[nodiscard]] TDialect DialectOf(std::string_view text);

// For a text that did not read: the language it was taken for and why, when
// it was CUPL or GALasm or looks like one it was not taken for; else empty.
[[nodiscard]] std::string TakenFor(std::string_view text);

// CUPL's header statements ("NAME", "DEVICE", ...) and WinCUPL's section labels.
[[nodiscard]] bool IsCuplHeader(std::string_view word);
[[nodiscard]] bool IsSection(std::string_view word);

struct TLexerOptions {
  bool chipLines = false; // "CHIP PART": the part a tkPart as written
  TDialect dialect = TDialect::dlPlain;
  std::vector<TFault>* notes = nullptr; // for a ';' comment that reads as a statement
  // Where the text is not read, as [from, to) offsets: each comment, and the
  // rest of the text after its end (GALasm's DESCRIPTION, CUPL's simulator section).
  std::vector<std::pair<std::size_t, std::size_t>>* unread = nullptr;
};

// Where lexing starts: a text's beginning, or a statement read again.
struct TLexerStart {
  std::size_t offset = 0;
  TWhere where{1, 1};
  int depth = 0; // parentheses and brackets open there
};

// With faults, a fault of a line is added and lexing goes on (a tkBad marks
// the statement); without, the first fault ends it.
class TLexer {
public:
  TLexer(std::string_view text, TLexerOptions options, TFaults* faults, TLexerStart start = {});

  // The next token; tkEnd at the end, and again after it. False at a fault
  // that ends lexing (only without faults), fault then set.
  [[nodiscard]] bool Next(TToken& token, TFault& fault);

private:
  enum class TStep : std::uint8_t { sGoOn, sEnd, sStop }; // sStop: a fault ended lexing

  TStep Token();
  TStep LineEnd();
  TStep LineComment();
  TStep BlockComment();
  TStep Word();
  TStep StatementWord(std::string_view word, TWhere where, bool& taken);
  TStep Symbol();
  TStep Directive();
  [[nodiscard]] bool AtDirective() const;
  TStep Unexpected();
  bool PartAfterChip();
  void RawToEnd();
  void StatementInComment(std::size_t from, TWhere where);
  void Emit(TTok kind, std::string_view text, TWhere where);

  [[nodiscard]] bool AtLineEnd() const;
  [[nodiscard]] bool AloneOnLine(std::size_t at) const;
  [[nodiscard]] bool AloneOnLine() const { return AloneOnLine(at_); }
  void SkipBlanks();
  void Advance();
  void NewLine();
  [[nodiscard]] TWhere Here() const { return {line_, column_}; }
  bool LineFault(TFault fault);
  bool LineFits() { return lineOk_ || LongLine(); }
  bool LongLine();

  std::string_view text_;
  TLexerOptions options_;
  TFaults* faults_;
  std::size_t at_ = 0;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
  bool lineOk_ = true;
  bool lineFaulty_ = false; // a fault of this line was added
  int continuations_ = 0;   // bytes still to come of the character being passed
  bool ended_ = false;
  TWhere afterLast_{1, 1};  // just past the last token: where the text's end is reported
  TTok lastKind_ = TTok::tkNewline; // of the last token made
  int braces_ = 0;                  // blocks open (TABLE, SEQUENCE, MICROCODE): ';' ends their rows
  int statementLines_ = 0;          // GALasm: line ends made (its second line is the signature)
  std::vector<TToken> made_;        // made, not yet taken
  std::size_t taken_ = 0;
  TFault* fault_ = nullptr;
};

// The tokens of a text as statements: line ends that do not end a statement
// go (after an operator or '=', before a binary operator, inside parentheses,
// brackets or braces; blank lines too). Peek looks a few tokens ahead.
class TTokenStream {
public:
  // join: line ends that do not end a statement go (not in CUPL, where ';' ends them).
  explicit TTokenStream(TLexer& lexer, int depth = 0, bool join = true)
      : lexer_(lexer), depth_(depth), join_(join) {}

  [[nodiscard]] const TToken& Peek(std::size_t ahead = 0);
  void Skip();
  // Parentheses and brackets open before the token ahead.
  [[nodiscard]] int DepthBefore(std::size_t ahead = 0);
  // Blocks ('{') open before the token ahead.
  [[nodiscard]] int BracesBefore(std::size_t ahead = 0);
  // The lexer's fault, when it ended lexing (the stream then ends).
  [[nodiscard]] const TFault& LexerFault() const { return fault_; }
  // Names that stand for a text (a $DEFINE's list or range): expand gives it,
  // or nothing; its tokens come in the name's place and at its place.
  void SetExpansion(TDialect dialect, std::function<std::string_view(std::string_view)> expand) {
    dialect_ = dialect;
    expand_ = std::move(expand);
  }

private:
  struct TBuffered {
    TToken token;
    int depth;
    int braces;
  };
  void Fill(std::size_t count);
  TToken Raw();

  TLexer& lexer_;
  int depth_;
  int braces_ = 0;
  bool join_;
  TTok lastKept_ = TTok::tkNewline;
  bool haveRaw_ = false;
  TToken raw_; // a token read ahead past a line end
  TDialect dialect_ = TDialect::dlPlain;
  std::function<std::string_view(std::string_view)> expand_;
  std::vector<TToken> expanded_; // a name's text, its tokens still to come
  std::size_t expandedAt_ = 0;
  std::vector<TBuffered> buffer_;
  std::size_t head_ = 0;
  TFault fault_;
};

} // namespace prombin::logic::detail
