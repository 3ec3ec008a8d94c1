#include "logic/description/lexer.h"

#include "logic/description/parse.h"
#include "logic/model/fault_list.h"

#include <algorithm>
#include <cctype>

namespace prombin::logic::detail {

namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// A ';' comment that reads as a statement: "[/]NAME[.ext] = ...".
bool LooksLikeStatement(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && (text[0] == '/' || text[0] == '!')) text = Trimmed(text.substr(1));
  const std::string_view name = FirstWord(text);
  if (name.empty() || !IsNameStart(name[0])) return false;
  text = text.substr(name.size());
  if (!text.empty() && text[0] == '.') text = text.substr(1 + FirstWord(text.substr(1)).size());
  text = Trimmed(text);
  return text.size() >= 2 && text[0] == '=' && text[1] != '=';
}

} // namespace

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view FirstWord(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && IsNameChar(line[end])) ++end;
  return line.substr(0, end);
}

bool OneOf(std::string_view word, std::initializer_list<const char*> words) {
  for (const char* candidate : words) {
    if (SameWord(word, candidate)) return true;
  }
  return false;
}

std::size_t CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (length == 1 || lead >= 0xF5 || text.size() < length) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

bool IsBinary(TTok kind) { return kind == TTok::tkAnd || kind == TTok::tkOr || kind == TTok::tkXor; }
bool IsOperator(TTok kind) { return IsBinary(kind) || kind == TTok::tkNot || kind == TTok::tkEquals; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

TLexer::TLexer(std::string_view text, TLexerOptions options, TFaults* faults, TLexerStart start)
    : text_(text), options_(options), faults_(faults), at_(start.offset), line_(start.where.line),
      column_(start.where.column), afterLast_(start.where) {
  // A statement read again starts past GALasm's signature line: its second
  // line is a continuation, not the signature.
  if (start.offset != 0) statementLines_ = 2;
}

bool TLexer::Next(TToken& token, TFault& fault) {
  fault_ = &fault;
  while (taken_ == made_.size()) {
    made_.clear();
    taken_ = 0;
    if (ended_) {
      token = {TTok::tkEnd, {}, afterLast_};
      return true;
    }
    SkipBlanks();
    if (!LineFits()) return false;
    if (at_ >= text_.size()) {
      ended_ = true;
      continue;
    }
    const TStep step = Token();
    if (step == TStep::sStop) return false;
    ended_ = step == TStep::sEnd;
    if (ended_ && options_.unread) options_.unread->emplace_back(at_, text_.size());
  }
  token = made_[taken_++];
  return true;
}

void TLexer::Emit(TTok kind, std::string_view text, TWhere where) {
  made_.push_back({kind, text, where});
  lastKind_ = kind;
  if (kind != TTok::tkNewline && kind != TTok::tkBad) afterLast_ = Here();
}

// One token, or a comment or blank line that gives none, at a character that is no blank.
TLexer::TStep TLexer::Token() {
  const char c = text_[at_];
  const bool cupl = options_.dialect == TDialect::dlCupl;
  if (AtLineEnd()) return LineEnd();
  // Inside a TABLE's or SEQUENCE's block ';' separates rows, as in CUPL; outside
  // CUPL one alone on its line starts a comment there too.
  if (c == ';' && (cupl || braces_ > 0) && (cupl || !AloneOnLine())) {
    if (lastKind_ != TTok::tkNewline) Emit(TTok::tkNewline, text_.substr(at_, 1), Here());
    Advance();
    return TStep::sGoOn;
  }
  if (c == ';' || (cupl && text_.substr(at_, 2) == "//")) return LineComment();
  if (text_.substr(at_, 2) == "/*") return BlockComment();
  if (!LineFits()) return TStep::sStop;
  // The signature, and free text after the GAL on the first line.
  if (options_.dialect == TDialect::dlGalasm &&
      ((statementLines_ == 1 && lastKind_ == TTok::tkNewline) ||
       (statementLines_ == 0 && lastKind_ != TTok::tkNewline))) {
    RawToEnd();
    return LineFits() ? TStep::sGoOn : TStep::sStop;
  }
  if (IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c))) return Word();
  return Symbol();
}

// A line end: CUPL's are blanks; elsewhere one stands for a run of them.
TLexer::TStep TLexer::LineEnd() {
  if (options_.dialect != TDialect::dlCupl && lastKind_ != TTok::tkNewline) {
    Emit(TTok::tkNewline, text_.substr(at_, 1), Here());
    ++statementLines_;
  }
  NewLine();
  return TStep::sGoOn;
}

// Only blanks between the line's start and at.
bool TLexer::AloneOnLine(std::size_t at) const {
  while (at > 0 && (text_[at - 1] == ' ' || text_[at - 1] == '\t')) --at;
  return at == 0 || text_[at - 1] == '\n' || text_[at - 1] == '\r';
}

TLexer::TStep TLexer::LineComment() {
  const TWhere where = Here();
  const std::size_t from = at_;
  while (at_ < text_.size() && !AtLineEnd()) Advance();
  if (options_.unread) options_.unread->emplace_back(from, at_);
  // A comment alone on its line is one in any dialect: only one after a statement may be CUPL's ';'.
  if (text_[from] == ';' && !AloneOnLine(from)) StatementInComment(from + 1, where);
  return LineFits() ? TStep::sGoOn : TStep::sStop;
}

// Outside CUPL a ';' starts a comment: a statement after it is not read, and
// a note says so (the text may be CUPL that has no header).
void TLexer::StatementInComment(std::size_t from, TWhere where) {
  if (options_.notes == nullptr) return;
  const std::string_view comment = Trimmed(text_.substr(from, at_ - from));
  if (!LooksLikeStatement(comment)) return;
  const std::string_view shown = comment.substr(0, 40);
  options_.notes->push_back(
      {where.line, where.column,
       "o ';' começa um comentário (o texto não é CUPL): " + std::string(shown) +
           (shown.size() < comment.size() ? "..." : "") + " não é lido"});
}

TLexer::TStep TLexer::BlockComment() {
  const TWhere where = Here();
  const std::size_t from = at_;
  Advance();
  Advance();
  while (at_ < text_.size() && text_.substr(at_, 2) != "*/") {
    if (AtLineEnd()) {
      if (!LineFits()) return TStep::sStop;
      NewLine();
    } else {
      Advance();
    }
  }
  if (options_.unread) options_.unread->emplace_back(from, std::min(at_ + 2, text_.size()));
  if (at_ >= text_.size()) {
    *fault_ = {where.line, where.column, "comentário /* sem */ que o feche"};
    if (faults_ == nullptr) return TStep::sStop;
    // The statement it cuts short says nothing more.
    faults_->Add(*fault_);
    Emit(TTok::tkBad, {}, where);
    return TStep::sEnd;
  }
  Advance();
  Advance();
  return TStep::sGoOn;
}

TLexer::TStep TLexer::Word() {
  const TWhere where = Here();
  const std::size_t start = at_;
  while (at_ < text_.size() && IsNameChar(text_[at_])) Advance();
  const std::string_view word = text_.substr(start, at_ - start);
  const bool firstOnLine = lastKind_ == TTok::tkNewline;
  if (firstOnLine) {
    bool taken = false;
    const TStep step = StatementWord(word, where, taken);
    if (taken) return step;
  }
  Emit(IsNameStart(word[0]) ? TTok::tkName : TTok::tkNumber, word, where);
  if (options_.chipLines && firstOnLine && SameWord(word, "CHIP") && PartAfterChip()) {
    return TStep::sGoOn;
  }
  return LineFits() ? TStep::sGoOn : TStep::sStop;
}

// A statement's first word that is not read as a name: GALasm's DESCRIPTION
// (the end), CUPL's section labels and header statements (their value raw).
TLexer::TStep TLexer::StatementWord(std::string_view word, TWhere where, bool& taken) {
  taken = true;
  if (options_.dialect == TDialect::dlGalasm && SameWord(word, "DESCRIPTION")) return TStep::sEnd;
  if (options_.dialect != TDialect::dlCupl) {
    taken = false;
    return TStep::sGoOn;
  }
  if (IsSection(word) && text_.substr(at_, 1) == ":" && text_.substr(at_, 2) != ":=") {
    Advance();
    return SameWord(word, "SIMULATOR") ? TStep::sEnd : TStep::sGoOn;
  }
  if (!IsCuplHeader(word)) {
    taken = false;
    return TStep::sGoOn;
  }
  Emit(TTok::tkName, word, where);
  SkipBlanks();
  RawToEnd();
  return LineFits() ? TStep::sGoOn : TStep::sStop;
}

// The rest of the line as one tkPart, up to a ';' or a comment, blanks trimmed.
void TLexer::RawToEnd() {
  const std::size_t start = at_;
  const TWhere where = Here();
  while (at_ < text_.size() && !AtLineEnd() && text_[at_] != ';' &&
         text_.substr(at_, 2) != "/*" &&
         !(options_.dialect == TDialect::dlCupl && text_.substr(at_, 2) == "//")) {
    Advance();
  }
  const std::string_view raw = text_.substr(start, at_ - start);
  const std::string_view value = Trimmed(raw);
  if (!value.empty()) Emit(TTok::tkPart, value, where);
}

// "$DEFINE NAME value" and the other $ lines: a statement of the line.
TLexer::TStep TLexer::Directive() {
  const TWhere where = Here();
  const std::size_t start = at_;
  Advance();
  while (at_ < text_.size() && IsNameChar(text_[at_])) Advance();
  Emit(TTok::tkDirective, text_.substr(start, at_ - start), where);
  SkipBlanks();
  if (at_ < text_.size() && IsNameStart(text_[at_])) {
    const TWhere nameWhere = Here();
    const std::size_t name = at_;
    while (at_ < text_.size() && IsNameChar(text_[at_])) Advance();
    Emit(TTok::tkName, text_.substr(name, at_ - name), nameWhere);
    SkipBlanks();
  }
  RawToEnd();
  if (options_.dialect == TDialect::dlCupl) Emit(TTok::tkNewline, {}, Here());
  return LineFits() ? TStep::sGoOn : TStep::sStop;
}

// '$' at a statement's start followed by a directive's name.
bool TLexer::AtDirective() const {
  if (lastKind_ != TTok::tkNewline) return false;
  std::size_t end = at_ + 1;
  while (end < text_.size() && IsNameChar(text_[end])) ++end;
  const std::string_view word = text_.substr(at_ + 1, end - at_ - 1);
  if (OneOf(word, {"DEFINE", "UNDEF"})) return true;
  return options_.dialect == TDialect::dlCupl &&
         OneOf(word, {"INCLUDE", "IFDEF", "IFNDEF", "ELSE", "ENDIF", "REPEAT", "REPEND", "MACRO",
                      "MEND"});
}

namespace {

// The operator or mark at text's start: its kind and length; false for none.
// '$' is XOR here (a directive is read before), "'b'" a number's base.
bool SymbolAt(std::string_view text, TTok& kind, std::size_t& length) {
  length = 1;
  switch (text[0]) {
  case '/': case '!': kind = TTok::tkNot; return true;
  case '*': case '&': kind = TTok::tkAnd; return true;
  case '+': case '#': case '|': kind = TTok::tkOr; return true;
  case '$': case '^': kind = TTok::tkXor; return true;
  case '\'':
    if (text.size() < 3 || text[2] != '\'' ||
        std::string_view("bBoOdDhH").find(text[1]) == std::string_view::npos) {
      return false;
    }
    kind = TTok::tkBase;
    length = 3;
    return true;
  case '(': kind = TTok::tkOpen; return true;
  case ')': kind = TTok::tkClose; return true;
  case '[': kind = TTok::tkOpenBracket; return true;
  case ']': kind = TTok::tkCloseBracket; return true;
  case '{': kind = TTok::tkOpenBrace; return true;
  case '}': kind = TTok::tkCloseBrace; return true;
  case ',': kind = TTok::tkComma; return true;
  case '=':
    kind = text.substr(0, 2) == "=>" ? TTok::tkArrow : TTok::tkEquals;
    length = kind == TTok::tkArrow ? 2 : 1;
    return true;
  case ':':
    if (text.substr(0, 3) == ":+:") {
      kind = TTok::tkXor;
      length = 3;
    } else if (text.substr(0, 2) == ":=") {
      kind = TTok::tkRegister;
      length = 2;
    } else {
      kind = TTok::tkColon;
    }
    return true;
  case '.':
    kind = text.substr(0, 2) == ".." ? TTok::tkDots : TTok::tkDot;
    length = kind == TTok::tkDots ? 2 : 1;
    return true;
  default:
    return false;
  }
}

} // namespace

TLexer::TStep TLexer::Symbol() {
  if (text_[at_] == '$' && AtDirective()) return Directive();
  TTok kind;
  std::size_t length;
  if (!SymbolAt(text_.substr(at_), kind, length)) return Unexpected();
  if (kind == TTok::tkOpenBrace) ++braces_;
  if (kind == TTok::tkCloseBrace) braces_ = braces_ > 0 ? braces_ - 1 : 0;
  const TWhere where = Here();
  const std::size_t start = at_;
  for (std::size_t i = 0; i < length; ++i) Advance();
  if (!LineFits()) return TStep::sStop;
  Emit(kind, text_.substr(start, length), where);
  // CUPL writes no ';' after a block's '}': it ends the statement.
  if (kind == TTok::tkCloseBrace && braces_ == 0 && options_.dialect == TDialect::dlCupl) {
    Emit(TTok::tkNewline, text_.substr(start, length), where);
  }
  return TStep::sGoOn;
}

TLexer::TStep TLexer::Unexpected() {
  const TWhere where = Here();
  const std::string_view character = text_.substr(at_, CharacterLength(text_.substr(at_)));
  if (!LineFault({where.line, where.column, "caractere inesperado: " + Shown(character)})) {
    return TStep::sStop;
  }
  for (std::size_t i = 0; i < character.size(); ++i) Advance();
  return TStep::sGoOn;
}

// "CHIP 27C256-15": the part is the next word as written, when the line is
// no equation for a bit named CHIP. True when a part was taken.
bool TLexer::PartAfterChip() {
  SkipBlanks();
  if (at_ >= text_.size() || text_[at_] == '=' || AtLineEnd() || text_[at_] == ';') {
    return false;
  }
  const TWhere where = Here();
  const std::size_t start = at_;
  while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
         text_[at_] != ';' && text_.substr(at_, 2) != "/*") {
    Advance();
  }
  Emit(TTok::tkPart, text_.substr(start, at_ - start), where);
  return true;
}

// A line ends at LF, CR LF or a CR alone (old Mac editors).
bool TLexer::AtLineEnd() const {
  return text_[at_] == '\n' ||
         (text_[at_] == '\r' && (at_ + 1 == text_.size() || text_[at_ + 1] != '\n'));
}

void TLexer::SkipBlanks() {
  while (at_ < text_.size() && !AtLineEnd() &&
         (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\f' ||
          text_[at_] == '\v')) {
    Advance();
  }
  if (line_ == 1 && column_ == 1 && text_.substr(at_, 3) == "\xEF\xBB\xBF") at_ += 3;
}

// Columns count characters: the continuation bytes of a UTF-8 sequence add none.
void TLexer::Advance() {
  const auto byte = static_cast<unsigned char>(text_[at_++]);
  if ((byte & 0xC0) == 0x80 && continuations_ > 0) {
    --continuations_;
    return;
  }
  continuations_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  if (++column_ > kMaxLineLength + 1) lineOk_ = false;
}

void TLexer::NewLine() {
  ++at_;
  ++line_;
  column_ = 1;
  lineOk_ = true;
  lineFaulty_ = false;
  continuations_ = 0;
}

// Added, its statement marked, once a line: true when lexing goes on.
bool TLexer::LineFault(TFault fault) {
  if (faults_ == nullptr) {
    *fault_ = std::move(fault);
    return false;
  }
  if (!lineFaulty_) faults_->Add(std::move(fault));
  lineFaulty_ = true;
  Emit(TTok::tkBad, {}, Here());
  return true;
}

bool TLexer::LongLine() {
  if (lineFaulty_ && faults_ != nullptr) return true;
  return LineFault({line_, kMaxLineLength + 1,
                    "linha longa demais (mais de " + std::to_string(kMaxLineLength) +
                        " caracteres)"});
}

const TToken& TTokenStream::Peek(std::size_t ahead) {
  Fill(ahead + 1);
  return buffer_[head_ + ahead].token;
}

int TTokenStream::DepthBefore(std::size_t ahead) {
  Fill(ahead + 1);
  return buffer_[head_ + ahead].depth;
}

int TTokenStream::BracesBefore(std::size_t ahead) {
  Fill(ahead + 1);
  return buffer_[head_ + ahead].braces;
}

void TTokenStream::Skip() {
  Fill(1);
  if (++head_ == buffer_.size()) {
    buffer_.clear();
    head_ = 0;
  }
}

TToken TTokenStream::Raw() {
  if (haveRaw_) {
    haveRaw_ = false;
    return raw_;
  }
  if (expandedAt_ < expanded_.size()) return expanded_[expandedAt_++];
  TToken token;
  if (!lexer_.Next(token, fault_)) token = {TTok::tkEnd, {}, {}};
  if (token.kind != TTok::tkName || !expand_) return token;
  const std::string_view text = expand_(token.text);
  if (text.empty()) return token;
  // Checked where it was defined: it lexes, one line.
  expanded_.clear();
  expandedAt_ = 0;
  TLexer lexer(text, {.dialect = dialect_}, nullptr);
  TToken part;
  TFault ignored;
  while (lexer.Next(part, ignored) && part.kind != TTok::tkEnd) {
    if (part.kind == TTok::tkNewline) continue;
    part.where = token.where;
    expanded_.push_back(part);
  }
  return expandedAt_ < expanded_.size() ? expanded_[expandedAt_++] : token;
}

void TTokenStream::Fill(std::size_t count) {
  while (buffer_.size() - head_ < count) {
    const TToken token = Raw();
    const int before = depth_, bracesBefore = braces_;
    if (token.kind == TTok::tkOpen || token.kind == TTok::tkOpenBracket ||
        token.kind == TTok::tkOpenBrace) {
      ++depth_;
    }
    if ((token.kind == TTok::tkClose || token.kind == TTok::tkCloseBracket ||
         token.kind == TTok::tkCloseBrace) &&
        depth_ > 0) {
      --depth_;
    }
    if (token.kind == TTok::tkOpenBrace) ++braces_;
    if (token.kind == TTok::tkCloseBrace && braces_ > 0) --braces_;
    if (token.kind != TTok::tkNewline || !join_) {
      buffer_.push_back({token, before, bracesBefore});
      lastKept_ = token.kind;
      continue;
    }
    // A block's ';' ends its statement, as in CUPL: "DEFAULT NEXT s; OUT Y;" is two.
    if (token.text == ";" && depth_ > 0) {
      if (lastKept_ != TTok::tkNewline) buffer_.push_back({token, before, bracesBefore});
      lastKept_ = TTok::tkNewline;
      continue;
    }
    if (lastKept_ == TTok::tkNewline || depth_ > 0 || IsOperator(lastKept_)) continue;
    raw_ = Raw();
    haveRaw_ = true;
    if (IsBinary(raw_.kind)) continue;
    buffer_.push_back({token, before, bracesBefore});
    lastKept_ = TTok::tkNewline;
  }
}

} // namespace prombin::logic::detail
