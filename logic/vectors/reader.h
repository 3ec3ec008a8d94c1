#pragma once

// The vector reader's parts (internal; see vectors.h): the text as lines with
// comments blanked, a cursor over them, and the reader, whose statements
// before VECTORS: are in header.cpp and whose vector lines and
// directives are in body.cpp.

#include "logic/model/fault_list.h"
#include "logic/vectors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace prombin::logic::detail::vectors {

bool IsBlank(char c);
bool IsNameStart(char c);
bool IsDigit(char c);
char Upper(char c);
// a, in any case, is upper (a keyword written in capitals).
bool SameWord(std::string_view a, std::string_view upper);
// A character as a fault shows it: 'Q', or "o byte 0x01".

struct TLine {
  std::string_view text;     // comments blanked
  std::string_view original; // as written: the same bytes where no comment was
  std::uint32_t number = 0;
  bool ascii = true;         // no byte past 0x7F: a column is a byte offset
};

// The column of byte pos of line, counted in characters (UTF-8) from 1.
std::uint32_t ColumnAt(const TLine& line, std::size_t pos);

// The text's lines (LF, CR LF or CR alone end one) with /* */ and // comments
// turned into blanks in clean, so every column stays where it was written.
std::vector<TLine> Lines(std::string_view text, std::string& clean, TFaultList& faults);

// A quoted value's digits in base; false with the fault's message.
bool ParseQuoted(std::string_view digits, int base, TQuotedValue& value, std::string& error);

// The length of the name at the start of text: letters, digits and '_', with
// ".ext" parts ("Q0.d") but not ".." (a range); 0 when none starts there.
std::size_t NameLength(std::string_view text);

// A position in the lines, for statements that run over several of them.
class TCursor {
public:
  explicit TCursor(const std::vector<TLine>& lines) : lines_(lines) {}

  // Past blanks and line ends; false at the end of the text.
  bool SkipBlanks();
  // Past blanks on this line only; false at its end.
  bool SkipBlanksOnLine();
  [[nodiscard]] char Peek(std::size_t ahead = 0) const;
  void Advance(std::size_t n = 1) { pos_ += n; }
  [[nodiscard]] std::uint32_t Line() const;
  [[nodiscard]] std::uint32_t Column() const;
  [[nodiscard]] std::size_t LineIndex() const { return line_; }
  [[nodiscard]] std::size_t Position() const { return pos_; }
  // A name where it is; none when none starts here.
  [[nodiscard]] std::optional<TVectorName> Name();
  // A decimal number; none when no digit is here or it is over limit.
  [[nodiscard]] std::optional<std::uint64_t> Number(std::uint64_t limit);
  // To just past the next ';' (or the end of the text).
  void SkipStatement();
  // To just past the next ';' on this line, or its end.
  void SkipToSemicolonOnLine();

private:
  const std::vector<TLine>& lines_;
  std::size_t line_ = 0;
  std::size_t pos_ = 0;
};

// A $FOR, $DO, $WHILE or $IF not yet closed.
struct TBlock {
  TInstruction::TOp op;
  std::uint32_t at;     // its instruction; kNoInstruction past the nesting bound
  std::uint32_t line;
  std::uint32_t column;
  std::uint32_t elseAt; // $IF: its $ELSE, else kNoInstruction
  std::string variable; // $FOR
};

inline constexpr std::uint32_t kNoInstruction = 0xFFFFFFFF;

// A directive's line as it is read, from just past its keyword.
struct TDirectiveLine {
  const TLine& line;
  std::size_t pos;
  std::uint32_t column; // of its '$'

  void Blanks();
  [[nodiscard]] char Peek(std::size_t ahead = 0) const;
  [[nodiscard]] std::uint32_t Column() const { return ColumnAt(line, pos); }
  // A decimal number up to limit; none (and pos unmoved) otherwise.
  std::optional<std::uint64_t> Number(std::uint64_t limit);
  std::optional<std::string> Name();
};

class TVectorReader {
public:
  TVectorReader(const std::vector<TLine>& lines, TFaultList& faults, TVectorFile& file)
      : lines_(lines), at_(lines), faults_(faults), file_(file) {}

  void Read();

private:
  void Fault(std::uint32_t line, std::uint32_t column, std::string message) {
    faults_.Add(line, column, std::move(message));
  }
  void FaultHere(std::string message) { Fault(at_.Line(), at_.Column(), std::move(message)); }
  void Fault(const TDirectiveLine& d, std::string message) {
    Fault(d.line.number, d.Column(), std::move(message));
  }

  // header.cpp: the statements before VECTORS:.
  bool Header();
  bool Statement(const TVectorName& word);
  bool Colon(const TVectorName& word);
  void EndStatement(const char* what);
  void Order(const TVectorName& keyword);
  bool OrderItem(const TVectorName& keyword);
  bool OrderSpacing();
  bool OrderText();
  bool OrderName(TVectorName name);
  void Base();
  void Field();
  bool FieldMembers(TVectorField& field);
  bool Range(const TVectorName& first, std::vector<TVectorName>& members);

  // body.cpp: one vector or one directive a line.
  void Body();
  void Reserve(std::size_t index);
  void Line(const TLine& line, std::size_t from);
  void Vector(const TLine& line, std::size_t pos);
  bool Value(const TLine& line, std::size_t& pos, TVectorValue& value, std::string& error);
  std::uint32_t Emit(TInstruction::TOp op, std::uint32_t line, std::uint32_t column,
                     std::uint32_t arg = 0);
  void Directive(const TLine& line, std::size_t pos);
  bool End(TDirectiveLine& d);
  void Message(TDirectiveLine& d, bool exit);
  void Repeat(TDirectiveLine& d);
  void RepeatWithoutVector();
  void For(TDirectiveLine& d);
  bool Condition(TDirectiveLine& d, std::uint32_t& index);
  bool ConditionValue(TDirectiveLine& d, TCondition& condition);
  void Open(TInstruction::TOp op, const TDirectiveLine& d, std::uint32_t arg, std::string variable = {});
  void Close(const std::string& word, TDirectiveLine& d);
  void Patch(const TBlock& block, std::uint32_t closer);

  const std::vector<TLine>& lines_;
  TCursor at_;
  TFaultList& faults_;
  TVectorFile& file_;
  bool seenOrder_ = false;
  bool vectorsAfterOrder_ = false;
  bool tooMany_ = false;
  std::vector<TBlock> blocks_;
  // Quoted values read so far, by their text (quotes included): their index in file_.quoted.
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::uint32_t, TTextHash, std::equal_to<>> quotedIndex_;
  std::uint32_t pendingRepeat_ = kNoInstruction;
};

} // namespace prombin::logic::detail::vectors
