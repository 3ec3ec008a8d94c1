// A vector file after VECTORS:: one vector or one directive a line, and the
// blocks of $FOR, $DO, $WHILE and $IF with their jumps.

#include "logic/vectors/reader.h"

#include <algorithm>
#include <cctype>

namespace prombin::logic::detail::vectors {

namespace {

using TOp = TInstruction::TOp;

const char* Opener(TOp op) {
  switch (op) {
    case TOp::opFor: return "$FOR";
    case TOp::opDo: return "$DO";
    case TOp::opWhile: return "$WHILE";
    default: return "$IF";
  }
}

const char* Closer(TOp op) {
  switch (op) {
    case TOp::opFor: return "$ENDF";
    case TOp::opDo: return "$UNTIL";
    case TOp::opWhile: return "$ENDW";
    default: return "$ENDIF";
  }
}

} // namespace

void TDirectiveLine::Blanks() {
  while (pos < line.text.size() && IsBlank(line.text[pos])) ++pos;
}

char TDirectiveLine::Peek(std::size_t ahead) const {
  return pos + ahead < line.text.size() ? line.text[pos + ahead] : 0;
}

std::optional<std::uint64_t> TDirectiveLine::Number(std::uint64_t limit) {
  std::size_t end = pos;
  std::uint64_t value = 0;
  while (end < line.text.size() && IsDigit(line.text[end]) && value <= limit) {
    value = value * 10 + static_cast<std::uint64_t>(line.text[end++] - '0');
  }
  if (end == pos || value > limit || (end < line.text.size() && IsDigit(line.text[end]))) {
    return std::nullopt;
  }
  pos = end;
  return value;
}

std::optional<std::string> TDirectiveLine::Name() {
  const std::size_t length = NameLength(line.text.substr(pos));
  if (length == 0) return std::nullopt;
  pos += length;
  return std::string(line.text.substr(pos - length, length));
}

void TVectorReader::Body() {
  std::size_t index = at_.LineIndex();
  Reserve(index);
  if (at_.SkipBlanksOnLine()) Line(lines_[index], at_.Position());
  for (++index; index < lines_.size(); ++index) Line(lines_[index], 0);
  if (pendingRepeat_ != kNoInstruction) RepeatWithoutVector();
  for (const TBlock& block : blocks_) {
    Fault(block.line, block.column, std::string(Opener(block.op)) + " sem " + Closer(block.op));
  }
}

// Room for what the lines from index on can hold at most (a value is at least
// a character), so a long file grows its arrays once.
void TVectorReader::Reserve(std::size_t index) {
  std::size_t characters = 0;
  for (std::size_t i = index; i < lines_.size(); ++i) characters += lines_[i].text.size();
  const std::size_t lines = std::min<std::size_t>(lines_.size() - index, kMaxRunVectors);
  file_.vectors.reserve(lines);
  file_.program.reserve(lines);
  file_.values.reserve(std::min(characters, lines * file_.signals.size()));
}

void TVectorReader::Line(const TLine& line, std::size_t from) {
  std::size_t pos = from;
  while (pos < line.text.size() && IsBlank(line.text[pos])) ++pos;
  if (pos == line.text.size()) return;
  if (line.text[pos] != '$') return Vector(line, pos);
  if (pendingRepeat_ != kNoInstruction) RepeatWithoutVector();
  Directive(line, pos);
}

void TVectorReader::Vector(const TLine& line, std::size_t pos) {
  if (file_.vectors.size() == kMaxRunVectors) {
    // One run simulates no more: the rest could never run.
    if (!tooMany_) Fault(line.number, ColumnAt(line, pos),
                         "mais de " + std::to_string(kMaxRunVectors) + " vetores no arquivo");
    tooMany_ = true;
    return;
  }
  const std::string_view text = line.text;
  const std::size_t wanted = file_.signals.size();
  const std::size_t first = file_.values.size();
  std::size_t count = 0;
  std::string error;
  while (error.empty()) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos == text.size()) break;
    if (count == wanted) {
      error = wanted == 0 ? "vetor sem ORDER: os nomes das colunas vêm antes"
                          : "valor a mais: ORDER dá " + std::to_string(wanted) +
                                (wanted == 1 ? " nome" : " nomes");
      break;
    }
    TVectorValue value;
    if (Value(line, pos, value, error)) {
      file_.values.push_back(value);
      ++count;
    }
  }
  if (error.empty() && count < wanted) {
    error = "faltam valores: " + std::to_string(count) + " de " + std::to_string(wanted) +
            " (um por nome de ORDER)";
  }
  if (error.empty() && wanted == 0) error = "vetor sem ORDER: os nomes das colunas vêm antes";
  pendingRepeat_ = kNoInstruction;
  if (!error.empty()) {
    Fault(line.number, ColumnAt(line, pos), std::move(error));
    file_.values.resize(first);
    return;
  }
  Emit(TOp::opVector, line.number, 1, static_cast<std::uint32_t>(file_.vectors.size()));
  file_.vectors.push_back({line.number, static_cast<std::uint32_t>(first)});
}

// The value at pos: a character or a quoted value; past it, or false with error (pos on it).
bool TVectorReader::Value(const TLine& line, std::size_t& pos, TVectorValue& value,
                          std::string& error) {
  const std::string_view text = line.text;
  const char c = text[pos];
  value.column = static_cast<std::uint16_t>(ColumnAt(line, pos));
  if (c != '\'' && c != '"') {
    const char u = Upper(c);
    if (std::string_view("01XCKPHLZN*").find(u) == std::string_view::npos) {
      error = u == 'R' ? "R (valor ao acaso) não é suportado: dê 0 ou 1"
                       : "valor inválido: " + Shown(c) +
                             " (entradas 0 1 X, relógio C K P, saídas H L X Z * N)";
      return false;
    }
    value.symbol = u;
    ++pos;
    return true;
  }
  const std::size_t end = text.find(c, pos + 1);
  if (end == std::string_view::npos) {
    error = "valor sem aspas de fechamento";
    return false;
  }
  const std::string_view written = text.substr(pos, end - pos + 1);
  value.symbol = c;
  // A file repeats its values: each text is read and kept once.
  if (const auto known = quotedIndex_.find(written); known != quotedIndex_.end()) {
    value.index = known->second;
    pos = end + 1;
    return true;
  }
  TQuotedValue quoted;
  if (!ParseQuoted(written.substr(1, written.size() - 2), file_.base, quoted, error)) return false;
  quoted.text = std::string(written);
  value.index = static_cast<std::uint32_t>(file_.quoted.size());
  quotedIndex_.emplace(quoted.text, value.index);
  file_.quoted.push_back(std::move(quoted));
  pos = end + 1;
  return true;
}

std::uint32_t TVectorReader::Emit(TOp op, std::uint32_t line, std::uint32_t column, std::uint32_t arg) {
  TInstruction instruction;
  instruction.op = op;
  instruction.line = line;
  instruction.column = column;
  instruction.arg = arg;
  file_.program.push_back(instruction);
  return static_cast<std::uint32_t>(file_.program.size() - 1);
}

// The directive from '$' at pos to the end of the line.
void TVectorReader::Directive(const TLine& line, std::size_t pos) {
  TDirectiveLine d{line, pos + 1, ColumnAt(line, pos)};
  while (std::isalpha(static_cast<unsigned char>(d.Peek()))) ++d.pos;
  const std::string word(line.text.substr(pos + 1, d.pos - pos - 1));
  const auto is = [&](const char* upper) { return SameWord(word, upper); };
  if (is("MSG") || is("EXIT")) {
    Message(d, is("EXIT"));
  } else if (is("REPEAT")) {
    Repeat(d);
  } else if (is("TRACE")) {
    d.Blanks();
    if (!d.Number(9)) return Fault(d, "$TRACE pede um nível de 0 a 4");
    End(d); // a listing's detail: nothing to run
  } else if (is("FOR")) {
    For(d);
  } else if (is("DO") || is("WHILE") || is("IF")) {
    const TOp op = is("DO") ? TOp::opDo : is("WHILE") ? TOp::opWhile : TOp::opIf;
    std::uint32_t condition = 0;
    if ((op == TOp::opDo || Condition(d, condition)) && End(d)) Open(op, d, condition);
  } else if (is("ENDF") || is("ENDW") || is("ENDIF") || is("UNTIL") || is("ELSE")) {
    Close(word, d);
  } else if (is("SIMOFF") || is("SIMON")) {
    if (End(d)) Emit(is("SIMOFF") ? TOp::opSimOff : TOp::opSimOn, line.number, d.column);
  } else if (is("SET") || is("COMP") || is("OUT") || is("MACRO") || is("MEND") || is("CALL") ||
             is("RANDOM")) {
    Fault(line.number, d.column, "$" + word + " não é suportado (escreva os vetores, ou use $FOR e $REPEAT)");
  } else {
    Fault(line.number, d.column, "diretiva desconhecida: $" + word);
  }
}

// A directive's end: ';' or ':' (or nothing), then only blanks.
bool TVectorReader::End(TDirectiveLine& d) {
  d.Blanks();
  if (d.Peek() == ';' || d.Peek() == ':') ++d.pos;
  d.Blanks();
  if (d.pos == d.line.text.size()) return true;
  Fault(d, "texto a mais depois da diretiva: " + Shown(d.Peek()));
  return false;
}

// $MSG "text"; and $EXIT ["text"];
void TVectorReader::Message(TDirectiveLine& d, bool exit) {
  std::uint32_t message = kNoMessage;
  d.Blanks();
  if (d.Peek() == '"') {
    const std::size_t close = d.line.text.find('"', d.pos + 1);
    if (close == std::string_view::npos) return Fault(d, "texto sem aspas de fechamento");
    message = static_cast<std::uint32_t>(file_.messages.size());
    file_.messages.emplace_back(d.line.text.substr(d.pos + 1, close - d.pos - 1));
    d.pos = close + 1;
  } else if (!exit) {
    return Fault(d, "$MSG pede um texto entre aspas: $MSG \"texto\";");
  }
  if (End(d)) Emit(exit ? TOp::opExit : TOp::opMessage, d.line.number, d.column, message);
}

void TVectorReader::Repeat(TDirectiveLine& d) {
  d.Blanks();
  const std::optional<std::uint64_t> n = d.Number(kMaxRunVectors);
  if (!n) return Fault(d, "$REPEAT pede um número de vezes de 0 a " + std::to_string(kMaxRunVectors));
  if (End(d)) {
    pendingRepeat_ = Emit(TOp::opRepeat, d.line.number, d.column, static_cast<std::uint32_t>(*n));
  }
}

void TVectorReader::RepeatWithoutVector() {
  const TInstruction& repeat = file_.program[pendingRepeat_];
  Fault(repeat.line, repeat.column, "$REPEAT pede um vetor logo depois");
  pendingRepeat_ = kNoInstruction;
}

// $FOR i = 1..5 :
void TVectorReader::For(TDirectiveLine& d) {
  d.Blanks();
  const std::optional<std::string> variable = d.Name();
  if (!variable) return Fault(d, "$FOR pede uma variável: $FOR i = 1..5 :");
  d.Blanks();
  if (d.Peek() != '=') return Fault(d, "falta '=' em $FOR: $FOR i = 1..5 :");
  ++d.pos;
  d.Blanks();
  const std::string numbers = "$FOR pede números de 0 a " + std::to_string(kMaxRunVectors);
  const std::optional<std::uint64_t> from = d.Number(kMaxRunVectors);
  if (!from) return Fault(d, numbers);
  if (d.Peek() != '.' || d.Peek(1) != '.') return Fault(d, "falta '..' em $FOR: $FOR i = 1..5 :");
  d.pos += 2;
  const std::optional<std::uint64_t> to = d.Number(kMaxRunVectors);
  if (!to) return Fault(d, numbers);
  if (!End(d)) return;
  for (const TBlock& block : blocks_) {
    if (block.op == TOp::opFor && block.variable == *variable) {
      return Fault(d.line.number, d.column, "a variável " + *variable + " já está em uso num $FOR aberto");
    }
  }
  const std::uint64_t times = (*from <= *to ? *to - *from : *from - *to) + 1;
  Open(TOp::opFor, d, static_cast<std::uint32_t>(times), *variable);
}

// name = H, name # '3', name < '10'
bool TVectorReader::Condition(TDirectiveLine& d, std::uint32_t& index) {
  TCondition condition;
  d.Blanks();
  condition.name.line = d.line.number;
  condition.name.column = d.Column();
  const std::optional<std::string> name = d.Name();
  if (!name) {
    Fault(d, "a condição pede um nome: sinal = H, campo # '3'");
    return false;
  }
  condition.name.text = *name;
  d.Blanks();
  condition.op = d.Peek();
  if (std::string_view("=#<>").find(condition.op) == std::string_view::npos || condition.op == 0) {
    Fault(d, "a condição pede um operador: = # < >");
    return false;
  }
  ++d.pos;
  d.Blanks();
  if (!ConditionValue(d, condition)) return false;
  index = static_cast<std::uint32_t>(file_.conditions.size());
  file_.conditions.push_back(std::move(condition));
  return true;
}

bool TVectorReader::ConditionValue(TDirectiveLine& d, TCondition& condition) {
  condition.valueColumn = d.Column();
  const char c = d.Peek();
  if (c == '\'' || c == '"') {
    const std::size_t close = d.line.text.find(c, d.pos + 1);
    std::string error;
    if (close == std::string_view::npos) {
      error = "valor sem aspas de fechamento";
    } else if (ParseQuoted(d.line.text.substr(d.pos + 1, close - d.pos - 1), file_.base,
                           condition.value, error) &&
               (condition.value.whole != 0 ||
                (condition.value.unknown | condition.value.floating | condition.value.ignored) != 0)) {
      error = "a condição compara com um número (sem X, Z ou *)";
    }
    if (!error.empty()) {
      Fault(d, error);
      return false;
    }
    condition.value.text = std::string(d.line.text.substr(d.pos, close - d.pos + 1));
    condition.symbol = '\'';
    d.pos = close + 1;
    return true;
  }
  if (c == 0 || std::string_view("HL01").find(Upper(c)) == std::string_view::npos) {
    Fault(d, "a condição compara com H, L ou um número entre aspas ('3')");
    return false;
  }
  if (condition.op == '<' || condition.op == '>') {
    Fault(d, "< e > comparam um campo com um número entre aspas");
    return false;
  }
  condition.symbol = Upper(c);
  ++d.pos;
  return true;
}

void TVectorReader::Open(TOp op, const TDirectiveLine& d, std::uint32_t arg, std::string variable) {
  TBlock block{op, kNoInstruction, d.line.number, d.column, kNoInstruction, std::move(variable)};
  if (blocks_.size() >= kMaxBlockNesting) {
    // Kept so that its closer matches; the file is faulty and never runs.
    Fault(d.line.number, d.column,
          "blocos demais um dentro do outro (mais de " + std::to_string(kMaxBlockNesting) + ")");
    blocks_.push_back(std::move(block));
    return;
  }
  block.at = Emit(op, d.line.number, d.column, arg);
  if (op == TOp::opFor) {
    const auto fors = static_cast<std::uint32_t>(std::count_if(
        blocks_.begin(), blocks_.end(), [](const TBlock& b) { return b.op == TOp::opFor; }));
    file_.program[block.at].slot = fors;
    file_.slots = std::max(file_.slots, fors + 1);
  }
  blocks_.push_back(std::move(block));
}

// $ENDF, $ENDW, $ENDIF, $UNTIL cond and $ELSE: each closes (or splits) the innermost block.
void TVectorReader::Close(const std::string& word, TDirectiveLine& d) {
  const bool isElse = SameWord(word, "ELSE");
  const bool isUntil = SameWord(word, "UNTIL");
  const TOp opener = SameWord(word, "ENDF") ? TOp::opFor
                     : SameWord(word, "ENDW") ? TOp::opWhile
                     : isUntil                ? TOp::opDo
                                              : TOp::opIf;
  std::uint32_t condition = 0;
  if ((isUntil && !Condition(d, condition)) || !End(d)) return;
  if (blocks_.empty() || blocks_.back().op != opener) {
    std::string name = "$";
    for (const char c : word) name += Upper(c);
    std::string message = name + " sem " + Opener(opener);
    if (!blocks_.empty()) {
      const TBlock& open = blocks_.back();
      message += " (o " + std::string(Opener(open.op)) + " da linha " + std::to_string(open.line) +
                 " fecha com " + Closer(open.op) + ")";
    }
    return Fault(d.line.number, d.column, message);
  }
  TBlock& block = blocks_.back();
  if (isElse) {
    if (block.elseAt != kNoInstruction) return Fault(d.line.number, d.column, "segundo $ELSE no mesmo $IF");
    block.elseAt = block.at == kNoInstruction ? 0 : Emit(TOp::opElse, d.line.number, d.column);
    return;
  }
  if (block.at != kNoInstruction) {
    const TOp op = opener == TOp::opFor ? TOp::opEndFor
                   : opener == TOp::opWhile ? TOp::opEndWhile
                   : opener == TOp::opDo    ? TOp::opUntil
                                            : TOp::opEndIf;
    Patch(block, Emit(op, d.line.number, d.column, condition));
  }
  blocks_.pop_back();
}

// The jumps of a block once its closer is at closer.
void TVectorReader::Patch(const TBlock& block, std::uint32_t closer) {
  std::vector<TInstruction>& program = file_.program;
  const auto after = static_cast<std::uint32_t>(program.size());
  switch (block.op) {
    case TOp::opFor:
      program[block.at].jump = after;
      program[closer].jump = block.at + 1;
      program[closer].slot = program[block.at].slot;
      break;
    case TOp::opWhile:
      program[block.at].jump = after;
      program[closer].jump = block.at;
      break;
    case TOp::opDo: program[closer].jump = block.at + 1; break;
    default:
      program[block.at].jump = block.elseAt != kNoInstruction ? block.elseAt + 1 : after;
      if (block.elseAt != kNoInstruction) program[block.elseAt].jump = after;
      break;
  }
}

} // namespace prombin::logic::detail::vectors
