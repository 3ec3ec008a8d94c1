#include "logic/parse.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <utility>

namespace prombin::logic::detail {

namespace {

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
  tkNewline,
  tkEnd,
  tkBad, // where the lexer found a fault: its statement is not read
};

struct TToken {
  TTok kind;
  std::string_view text;
  TWhere where;
};

bool IsBinary(TTok kind) { return kind == TTok::tkAnd || kind == TTok::tkOr || kind == TTok::tkXor; }
bool IsOperator(TTok kind) { return IsBinary(kind) || kind == TTok::tkNot || kind == TTok::tkEquals; }

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

std::string Shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("o byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

// With faults, a fault of a line is added and lexing goes on (a tkBad marks
// the statement); without, the first fault ends it.
class TLexer {
public:
  TLexer(std::string_view text, bool chipLines, TFaults* faults)
      : text_(text), chipLines_(chipLines), faults_(faults) {}

  // False at a fault that ends lexing; tokens then end without tkEnd.
  bool Run(std::vector<TToken>& tokens, TFault& fault) {
    tokens_ = &tokens;
    fault_ = &fault;
    while (true) {
      if (tokens.size() > kMaxSymbols) {
        return Fail(fault, "descrição grande demais (mais de " + std::to_string(kMaxSymbols) +
                               " nomes e operadores)");
      }
      SkipBlanks();
      if (!lineOk_ && !LongLine()) return false;
      if (at_ >= text_.size()) break;
      const char c = text_[at_];
      const TWhere where = Here();
      if (c == '\n') {
        // Blank lines cost nothing: one line end stands for a run of them.
        if (tokens.empty() || tokens.back().kind != TTok::tkNewline) {
          tokens.push_back({TTok::tkNewline, text_.substr(at_, 1), where});
        }
        NewLine();
        continue;
      }
      if (c == ';') {
        while (at_ < text_.size() && text_[at_] != '\n') Advance();
        if (!lineOk_ && !LongLine()) return false;
        continue;
      }
      if (text_.substr(at_, 2) == "/*") {
        Advance();
        Advance();
        while (at_ < text_.size() && text_.substr(at_, 2) != "*/") {
          if (text_[at_] == '\n') {
            if (!lineOk_ && !LongLine()) return false;
            NewLine();
          } else {
            Advance();
          }
        }
        if (at_ >= text_.size()) {
          fault = {where.line, where.column, "comentário /* sem */ que o feche"};
          if (faults_ == nullptr) return false;
          // The statement it cuts short says nothing more.
          faults_->Add(fault);
          tokens.push_back({TTok::tkBad, {}, where});
          break;
        }
        Advance();
        Advance();
        continue;
      }
      if (!lineOk_ && !LongLine()) return false;
      const std::size_t start = at_;
      if (IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c))) {
        while (at_ < text_.size() && IsNameChar(text_[at_])) Advance();
        const std::string_view word = text_.substr(start, at_ - start);
        const bool firstOnLine = tokens.empty() || tokens.back().kind == TTok::tkNewline;
        tokens.push_back({IsNameStart(c) ? TTok::tkName : TTok::tkNumber, word, where});
        if (chipLines_ && firstOnLine && SameWord(word, "CHIP")) {
          if (!PartAfterChip(tokens)) continue;
        }
        if (!lineOk_ && !LongLine()) return false;
        continue;
      }
      TTok kind;
      std::size_t length = 1;
      switch (c) {
      case '/': case '!': kind = TTok::tkNot; break;
      case '*': case '&': kind = TTok::tkAnd; break;
      case '+': case '#': case '|': kind = TTok::tkOr; break;
      case '$': case '^': kind = TTok::tkXor; break;
      case '(': kind = TTok::tkOpen; break;
      case ')': kind = TTok::tkClose; break;
      case '[': kind = TTok::tkOpenBracket; break;
      case ']': kind = TTok::tkCloseBracket; break;
      case '=': kind = TTok::tkEquals; break;
      case ',': kind = TTok::tkComma; break;
      case ':':
        if (text_.substr(at_, 3) == ":+:") {
          kind = TTok::tkXor;
          length = 3;
        } else {
          kind = TTok::tkColon;
        }
        break;
      case '.':
        if (text_.substr(at_, 2) == "..") {
          kind = TTok::tkDots;
          length = 2;
          break;
        }
        [[fallthrough]];
      default:
        if (!LineFault({where.line, where.column, "caractere inesperado: " + Shown(c)})) {
          return false;
        }
        Advance();
        continue;
      }
      for (std::size_t i = 0; i < length; ++i) Advance();
      if (!lineOk_ && !LongLine()) return false;
      tokens.push_back({kind, text_.substr(start, length), where});
    }
    if (!lineOk_ && !LongLine()) return false;
    tokens.push_back({TTok::tkEnd, {}, Here()});
    return true;
  }

private:
  // "CHIP 27C256-15": the part is the next word as written, when the line is
  // no equation for a bit named CHIP.
  bool PartAfterChip(std::vector<TToken>& tokens) {
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] == '=' || text_[at_] == '\n' || text_[at_] == ';') {
      return true;
    }
    const TWhere where = Here();
    const std::size_t start = at_;
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
           text_[at_] != ';' && text_.substr(at_, 2) != "/*") {
      Advance();
    }
    tokens.push_back({TTok::tkPart, text_.substr(start, at_ - start), where});
    return false;
  }

  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\f' ||
            text_[at_] == '\v')) {
      Advance();
    }
    if (line_ == 1 && column_ == 1 && text_.substr(at_, 3) == "\xEF\xBB\xBF") at_ += 3;
  }

  void Advance() {
    ++at_;
    if (++column_ > kMaxLineLength + 1) lineOk_ = false;
  }

  void NewLine() {
    ++at_;
    ++line_;
    column_ = 1;
    lineOk_ = true;
    lineFaulty_ = false;
  }

  TWhere Here() const { return {line_, column_}; }

  // Added, its statement marked, once a line: true when lexing goes on.
  bool LineFault(TFault fault) {
    if (faults_ == nullptr) {
      *fault_ = std::move(fault);
      return false;
    }
    if (!lineFaulty_) faults_->Add(std::move(fault));
    lineFaulty_ = true;
    tokens_->push_back({TTok::tkBad, {}, Here()});
    return true;
  }

  bool LongLine() {
    if (lineFaulty_ && faults_ != nullptr) return true;
    return LineFault({line_, kMaxLineLength + 1,
                      "linha longa demais (mais de " + std::to_string(kMaxLineLength) +
                          " caracteres)"});
  }

  bool Fail(TFault& fault, std::string message) {
    fault = {0, 0, std::move(message)};
    if (faults_ != nullptr) {
      faults_->Add(fault);
      tokens_->push_back({TTok::tkBad, {}, Here()});
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
  bool lineOk_ = true;
  bool lineFaulty_ = false; // a fault of this line was added
  bool chipLines_;
  TFaults* faults_;
  std::vector<TToken>* tokens_ = nullptr;
  TFault* fault_ = nullptr;
};

// Line ends that do not end a statement go: after an operator or '=', before
// a binary operator, inside parentheses or brackets; blank lines too.
// In place: the tokens kept are moved down over the line ends dropped.
void JoinLines(std::vector<TToken>& tokens) {
  std::size_t kept = 0;
  const auto back = [&]() -> const TToken& { return tokens[kept - 1]; };
  int depth = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TToken token = tokens[i];
    if (token.kind == TTok::tkOpen || token.kind == TTok::tkOpenBracket) ++depth;
    if ((token.kind == TTok::tkClose || token.kind == TTok::tkCloseBracket) && depth > 0) --depth;
    if (token.kind != TTok::tkNewline) {
      tokens[kept++] = token;
      continue;
    }
    if (kept == 0 || back().kind == TTok::tkNewline) continue;
    if (depth > 0 || IsOperator(back().kind)) continue;
    std::size_t next = i + 1;
    while (tokens[next].kind == TTok::tkNewline) ++next;
    if (IsBinary(tokens[next].kind)) continue;
    tokens[kept++] = token;
  }
  tokens.resize(kept);
}

class TParser {
public:
  TParser(const std::vector<TToken>& tokens, TParsed& parsed, TFault& fault)
      : tokens_(tokens), parsed_(parsed), fault_(fault) {}

  // Each statement; a faulty one adds its fault and is dropped, and reading
  // goes on with the next (one the lexer marked is dropped without another).
  void Statements(TFaults& faults) {
    while (Peek().kind != TTok::tkEnd) {
      if (Peek().kind == TTok::tkNewline) {
        ++at_;
        continue;
      }
      std::size_t end = at_;
      bool marked = false;
      while (tokens_[end].kind != TTok::tkNewline && tokens_[end].kind != TTok::tkEnd) {
        marked = marked || tokens_[end].kind == TTok::tkBad;
        ++end;
      }
      const bool declaration = IsKeyword("CHIP") || IsKeyword("ADDRESS") || IsKeyword("DATA") ||
                               IsKeyword("FIELD");
      const std::size_t equations = parsed_.equations.size();
      bool ok = !marked && Statement();
      if (ok && Peek().kind != TTok::tkNewline && Peek().kind != TTok::tkEnd) {
        ok = Fail(Peek(), "esperado o fim da linha, não " + Describe(Peek()));
      }
      if (ok) continue;
      if (!marked) faults.Add(fault_);
      if (declaration) parsed_.declarationFaulty = true;
      parsed_.equations.resize(equations);
      at_ = end;
    }
  }

  bool Alone(TExpression& expression) {
    while (Peek().kind == TTok::tkNewline) ++at_;
    if (!Expression(expression)) return false;
    while (Peek().kind == TTok::tkNewline) ++at_;
    if (Peek().kind != TTok::tkEnd) return Fail(Peek(), "esperado o fim, não " + Describe(Peek()));
    return true;
  }

private:
  const TToken& Peek(std::size_t ahead = 0) const {
    return tokens_[std::min(at_ + ahead, tokens_.size() - 1)];
  }

  static std::string Describe(const TToken& token) {
    switch (token.kind) {
    case TTok::tkNewline:
      return "o fim da linha";
    case TTok::tkEnd:
      return "o fim do texto";
    default:
      return "'" + std::string(token.text) + "'";
    }
  }

  bool Fail(const TToken& token, std::string message) {
    fault_ = {token.where.line, token.where.column, std::move(message)};
    return false;
  }

  TName NameOf(const TToken& token) const { return {std::string(token.text), token.where}; }

  bool IsKeyword(const char* word) const {
    return Peek().kind == TTok::tkName && SameWord(Peek().text, word) &&
           Peek(1).kind != TTok::tkEquals;
  }

  bool Statement() {
    if (Peek().kind == TTok::tkName && SameWord(Peek().text, "CHIP") &&
        Peek(1).kind == TTok::tkPart) {
      if (parsed_.chip) return Fail(Peek(), "CHIP aparece mais de uma vez");
      parsed_.chip = NameOf(Peek(1));
      at_ += 2;
      return true;
    }
    if (IsKeyword("ADDRESS")) return NameList(parsed_.address);
    if (IsKeyword("DATA")) return NameList(parsed_.data);
    if (IsKeyword("FIELD")) return Field();
    return Equation();
  }

  bool NameList(std::optional<std::vector<TName>>& list) {
    const TToken& keyword = Peek();
    if (list) return Fail(keyword, std::string(keyword.text) + " aparece mais de uma vez");
    ++at_;
    list.emplace();
    while (Peek().kind == TTok::tkName || Peek().kind == TTok::tkComma) {
      if (Peek().kind == TTok::tkName) {
        if (!NameLength(Peek())) return false;
        list->push_back(NameOf(Peek()));
      }
      ++at_;
    }
    if (list->empty()) return Fail(Peek(), "faltam os nomes depois de " + std::string(keyword.text));
    return true;
  }

  bool NameLength(const TToken& token) {
    if (token.text.size() <= kMaxNameLength) return true;
    return Fail(token, "nome longo demais (mais de " + std::to_string(kMaxNameLength) +
                           " caracteres)");
  }

  // "A7..A0" or "A7..0": the names from one number to the other, same prefix.
  bool Range(const TToken& first, const TToken& last, std::vector<TName>& members) {
    const auto split = [](std::string_view text, std::string_view& prefix, long& number) {
      std::size_t digits = text.size();
      while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
      if (digits == text.size() || text.size() - digits > 6) return false;
      prefix = text.substr(0, digits);
      number = std::stol(std::string(text.substr(digits)));
      return true;
    };
    std::string_view prefix, lastPrefix;
    long from = 0, to = 0;
    if (!split(first.text, prefix, from)) {
      return Fail(first, "um intervalo vai de um nome terminado em número a outro: " +
                             std::string(first.text));
    }
    if (!split(last.text, lastPrefix, to) ||
        (last.kind == TTok::tkName && lastPrefix != prefix) ||
        (last.kind == TTok::tkNumber && !lastPrefix.empty())) {
      return Fail(last, "o intervalo termina num nome de outro prefixo: " + std::string(last.text));
    }
    const long step = from <= to ? 1 : -1;
    if ((to - from) * step > kMaxAddressLines) {
      return Fail(first, "intervalo grande demais: " + std::string(first.text) + ".." +
                             std::string(last.text));
    }
    for (long n = from;; n += step) {
      members.push_back({std::string(prefix) + std::to_string(n), first.where});
      if (n == to) break;
    }
    return true;
  }

  bool Field() {
    ++at_;
    if (Peek().kind != TTok::tkName) return Fail(Peek(), "falta o nome do campo depois de FIELD");
    if (!NameLength(Peek())) return false;
    TFieldDeclaration field;
    field.name = NameOf(Peek());
    ++at_;
    if (Peek().kind != TTok::tkEquals) return Fail(Peek(), "esperado '=', não " + Describe(Peek()));
    ++at_;
    if (Peek().kind != TTok::tkOpenBracket) {
      return Fail(Peek(), "esperado '[' com as linhas do campo, não " + Describe(Peek()));
    }
    const std::size_t start = at_;
    ++at_;
    while (true) {
      const TToken& first = Peek();
      if (first.kind != TTok::tkName) return Fail(first, "esperado um nome, não " + Describe(first));
      if (!NameLength(first)) return false;
      ++at_;
      if (Peek().kind == TTok::tkDots) {
        ++at_;
        const TToken& last = Peek();
        if (last.kind != TTok::tkName && last.kind != TTok::tkNumber) {
          return Fail(last, "esperado um nome depois de '..', não " + Describe(last));
        }
        ++at_;
        if (!Range(first, last, field.members)) return false;
      } else {
        field.members.push_back(NameOf(first));
      }
      if (field.members.size() > kMaxAddressLines) {
        return Fail(first, "campo com mais de " + std::to_string(kMaxAddressLines) + " linhas");
      }
      if (Peek().kind == TTok::tkComma) {
        ++at_;
        continue;
      }
      if (Peek().kind == TTok::tkCloseBracket) break;
      return Fail(Peek(), "esperado ',' ou ']', não " + Describe(Peek()));
    }
    ++at_;
    for (std::size_t i = start; i < at_; ++i) {
      if (i > start && tokens_[i].kind != TTok::tkCloseBracket && tokens_[i].kind != TTok::tkDots &&
          tokens_[i - 1].kind != TTok::tkOpenBracket && tokens_[i - 1].kind != TTok::tkDots) {
        field.text += tokens_[i].kind == TTok::tkComma ? "" : " ";
      }
      field.text += tokens_[i].text;
    }
    parsed_.fields.push_back(std::move(field));
    return true;
  }

  bool Equation() {
    TEquation equation;
    if (Peek().kind == TTok::tkNot) {
      equation.activeLow = true;
      ++at_;
    }
    if (Peek().kind != TTok::tkName) {
      return Fail(Peek(), "esperado o nome de um bit de dados, não " + Describe(Peek()));
    }
    if (!NameLength(Peek())) return false;
    equation.target = NameOf(Peek());
    ++at_;
    if (Peek().kind != TTok::tkEquals) {
      return Fail(Peek(), "esperado '=' depois de " + equation.target.text + ", não " +
                              Describe(Peek()));
    }
    ++at_;
    if (!Expression(equation.expression)) return false;
    parsed_.equations.push_back(std::move(equation));
    return true;
  }

  // Each different text once: a long description repeats few names.
  std::uint32_t Text(std::string_view text) {
    const auto [at, added] =
        interned_.emplace(text, static_cast<std::uint32_t>(parsed_.texts.size()));
    if (added) parsed_.texts.emplace_back(text);
    return at->second;
  }

  bool Expression(TExpression& expression) {
    depth_ = 0;
    expression_ = &expression;
    return Xor();
  }

  void Emit(TNodeKind kind, const TToken& token) {
    expression_->nodes.push_back({kind, 0, 0, token.where, 0});
  }

  bool Xor() {
    if (!Or()) return false;
    while (Peek().kind == TTok::tkXor) {
      const TToken& op = Peek();
      ++at_;
      if (!Or()) return false;
      Emit(TNodeKind::nkXor, op);
    }
    return true;
  }

  bool Or() {
    if (!And()) return false;
    while (Peek().kind == TTok::tkOr) {
      const TToken& op = Peek();
      ++at_;
      if (++expression_->terms > kMaxTerms) {
        return Fail(op, "termos demais numa equação (mais de " + std::to_string(kMaxTerms) + ")");
      }
      if (!And()) return false;
      Emit(TNodeKind::nkOr, op);
    }
    return true;
  }

  bool And() {
    if (!Unary()) return false;
    while (Peek().kind == TTok::tkAnd) {
      const TToken& op = Peek();
      ++at_;
      if (!Unary()) return false;
      Emit(TNodeKind::nkAnd, op);
    }
    return true;
  }

  bool Unary() {
    std::size_t nots = 0;
    const TToken* first = &Peek();
    while (Peek().kind == TTok::tkNot) {
      ++nots;
      ++at_;
    }
    if (!Primary()) return false;
    if (nots % 2 == 1) Emit(TNodeKind::nkNot, *first);
    return true;
  }

  bool Primary() {
    const TToken& token = Peek();
    switch (token.kind) {
    case TTok::tkOpen: {
      if (++depth_ > kMaxNesting) {
        return Fail(token, "parênteses aninhados demais (mais de " + std::to_string(kMaxNesting) +
                               ")");
      }
      ++at_;
      if (!Xor()) return false;
      if (Peek().kind != TTok::tkClose) {
        return Fail(Peek(), "esperado ')', não " + Describe(Peek()));
      }
      ++at_;
      --depth_;
      return true;
    }
    case TTok::tkNumber:
      if (token.text == "0" || token.text == "1") {
        Emit(token.text == "0" ? TNodeKind::nkZero : TNodeKind::nkOne, token);
        ++at_;
        return true;
      }
      return Fail(token, "constante inválida: " + std::string(token.text) + " (só 0 ou 1)");
    case TTok::tkName:
      return NameOrField();
    default:
      return Fail(token, "esperado um nome, 0, 1 ou '(', não " + Describe(token));
    }
  }

  // A value after "field:": hex digits and X, one word.
  bool Value(const TToken*& value) {
    value = &Peek();
    if (value->kind != TTok::tkName && value->kind != TTok::tkNumber) {
      return Fail(*value, "esperado um valor hexadecimal, não " + Describe(*value));
    }
    ++at_;
    return true;
  }

  bool NameOrField() {
    const TToken& name = Peek();
    if (!NameLength(name)) return false;
    ++at_;
    if (Peek().kind != TTok::tkColon) {
      TNode node{TNodeKind::nkName, Text(name.text), 0, name.where, 0};
      expression_->nodes.push_back(node);
      return true;
    }
    ++at_;
    const TToken* low = nullptr;
    if (Peek().kind == TTok::tkOpenBracket) {
      ++at_;
      const TToken* high = nullptr;
      if (!Value(low)) return false;
      if (Peek().kind != TTok::tkDots) return Fail(Peek(), "esperado '..', não " + Describe(Peek()));
      ++at_;
      if (!Value(high)) return false;
      if (Peek().kind != TTok::tkCloseBracket) {
        return Fail(Peek(), "esperado ']', não " + Describe(Peek()));
      }
      ++at_;
      const std::uint32_t nameText = Text(name.text);
      const std::uint32_t lowText = Text(low->text);
      expression_->nodes.push_back(
          {TNodeKind::nkFieldRange, nameText, lowText, name.where, Text(high->text)});
      return true;
    }
    if (!Value(low)) return false;
    const std::uint32_t nameText = Text(name.text);
    expression_->nodes.push_back(
        {TNodeKind::nkFieldEqual, nameText, Text(low->text), name.where, 0});
    return true;
  }

  const std::vector<TToken>& tokens_;
  TParsed& parsed_;
  TFault& fault_;
  std::size_t at_ = 0;
  int depth_ = 0;
  TExpression* expression_ = nullptr;
  std::map<std::string_view, std::uint32_t> interned_;
};

} // namespace

void TFaults::Add(TFault fault) {
  ++count_;
  // Whole-text faults (line 0) after those of a place.
  const auto key = [](const TFault& f) {
    return std::pair(f.line == 0 ? std::numeric_limits<std::size_t>::max() : f.line, f.column);
  };
  const auto at = std::upper_bound(kept_.begin(), kept_.end(), fault,
                                   [&](const TFault& a, const TFault& b) { return key(a) < key(b); });
  if (at == kept_.end() && kept_.size() >= kMaxFaults) return;
  kept_.insert(at, std::move(fault));
  if (kept_.size() > kMaxFaults) kept_.pop_back();
}

bool ParseText(std::string_view text, TParsed& parsed, TFaults& faults) {
  const std::size_t before = faults.Count();
  std::vector<TToken> tokens;
  TFault fault;
  if (!TLexer(text, true, &faults).Run(tokens, fault)) {
    tokens.push_back({TTok::tkEnd, {}, {}});
  }
  JoinLines(tokens);
  TParser(tokens, parsed, fault).Statements(faults);
  return faults.Count() == before;
}

bool ParseExpression(std::string_view text, TParsed& parsed, TExpression& expression,
                     TFault& fault) {
  std::vector<TToken> tokens;
  if (!TLexer(text, false, nullptr).Run(tokens, fault)) return false;
  JoinLines(tokens);
  return TParser(tokens, parsed, fault).Alone(expression);
}

} // namespace prombin::logic::detail
