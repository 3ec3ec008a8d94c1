// The statements of a vector file before VECTORS:: header statements
// (ignored), FIELD, ORDER and BASE; each ends with ';' and may run over lines.

#include "logic/vectors/reader.h"

#include <algorithm>
#include <cstdlib>

namespace prombin::logic::detail::vectors {

namespace {

// The design's header; the command line says which design the vectors are for.
bool IsHeaderWord(std::string_view word) {
  for (const char* header : {"NAME", "PARTNO", "DATE", "REVISION", "REV", "DESIGNER", "COMPANY",
                             "ASSEMBLY", "ASSY", "LOCATION", "DEVICE", "FORMAT"}) {
    if (SameWord(word, header)) return true;
  }
  return false;
}

} // namespace

bool TVectorReader::Header() {
  while (at_.SkipBlanks()) {
    const std::optional<TVectorName> word = at_.Name();
    if (!word) {
      FaultHere("esperava uma instrução (ORDER:, BASE:, FIELD, VECTORS:), não " + Shown(at_.Peek()));
      at_.SkipStatement();
    } else if (Statement(*word)) {
      return true;
    }
  }
  return false;
}

// One statement from its first word; true when it was VECTORS: (or ended ORDER).
bool TVectorReader::Statement(const TVectorName& word) {
  const std::string& w = word.text;
  if (SameWord(w, "VECTORS")) return Colon(word);
  if (SameWord(w, "ORDER")) {
    if (Colon(word)) Order(word);
    return vectorsAfterOrder_;
  }
  if (SameWord(w, "BASE")) {
    if (Colon(word)) Base();
  } else if (SameWord(w, "FIELD")) {
    Field();
  } else if (IsHeaderWord(w)) {
    at_.SkipToSemicolonOnLine();
  } else if (SameWord(w, "VAR")) {
    Fault(word.line, word.column, "VAR não é suportado (escreva os vetores, ou use $FOR e $REPEAT)");
    at_.SkipStatement();
  } else {
    Fault(word.line, word.column, "instrução desconhecida: " + w);
    at_.SkipStatement();
  }
  return false;
}

bool TVectorReader::Colon(const TVectorName& word) {
  at_.SkipBlanks();
  if (at_.Peek() == ':') {
    at_.Advance();
    return true;
  }
  FaultHere("falta ':' depois de " + word.text);
  at_.SkipStatement();
  return false;
}

// Past the ';' that ends a statement; a fault when something else comes first.
void TVectorReader::EndStatement(const char* what) {
  at_.SkipBlanks();
  if (at_.Peek() == ';') {
    at_.Advance();
    return;
  }
  FaultHere(std::string("falta ';' no fim de ") + what);
  at_.SkipStatement();
}

// ORDER: names, %n and "texts", separated by commas, to ';'.
void TVectorReader::Order(const TVectorName& keyword) {
  if (seenOrder_) {
    Fault(keyword.line, keyword.column, "ORDER aparece duas vezes");
    at_.SkipStatement();
    return;
  }
  seenOrder_ = true;
  while (OrderItem(keyword)) {
  }
  if (file_.signals.empty()) Fault(keyword.line, keyword.column, "ORDER não dá nenhum nome");
}

// False at ORDER's end, or after a fault that ends it.
bool TVectorReader::OrderItem(const TVectorName& keyword) {
  if (!at_.SkipBlanks()) {
    Fault(keyword.line, keyword.column, "falta ';' no fim de ORDER");
    return false;
  }
  const char c = at_.Peek();
  if (c == ';' || c == ',') {
    at_.Advance();
    return c == ',';
  }
  if (c == '%') return OrderSpacing();
  if (c == '"') return OrderText();
  std::optional<TVectorName> name = at_.Name();
  if (!name) {
    FaultHere("esperava um nome, %n ou um texto entre aspas em ORDER, não " + Shown(c));
    at_.SkipStatement();
    return false;
  }
  return OrderName(std::move(*name));
}

bool TVectorReader::OrderSpacing() {
  TOrderItem item;
  item.kind = TOrderItem::TKind::okSpacing;
  item.name = {{}, at_.Line(), at_.Column()};
  at_.Advance();
  const std::optional<std::uint64_t> n = at_.Number(80);
  if (!n) {
    Fault(item.name.line, item.name.column, "%n pede um número de espaços de 0 a 80");
    at_.SkipStatement();
    return false;
  }
  item.spaces = static_cast<int>(*n);
  file_.order.push_back(std::move(item));
  return true;
}

bool TVectorReader::OrderText() {
  TOrderItem item;
  item.kind = TOrderItem::TKind::okText;
  item.name = {{}, at_.Line(), at_.Column()};
  for (at_.Advance(); at_.Peek() != 0 && at_.Peek() != '"'; at_.Advance()) item.name.text += at_.Peek();
  if (at_.Peek() != '"') {
    Fault(item.name.line, item.name.column, "texto sem aspas de fechamento");
    at_.SkipStatement();
    return false;
  }
  at_.Advance();
  file_.order.push_back(std::move(item));
  return true;
}

bool TVectorReader::OrderName(TVectorName name) {
  at_.SkipBlanks();
  if (at_.Peek() == ':') {
    // The next statement's keyword: ORDER ended without its ';'.
    Fault(name.line, name.column, "falta ';' no fim de ORDER (antes de " + name.text + ":)");
    at_.Advance();
    if (SameWord(name.text, "VECTORS")) vectorsAfterOrder_ = true;
    else if (SameWord(name.text, "BASE")) Base();
    else at_.SkipStatement();
    return false;
  }
  if (name.text.size() > kMaxNameLength) {
    Fault(name.line, name.column, "nome longo demais (mais de " + std::to_string(kMaxNameLength) +
                                      " caracteres)");
    return true;
  }
  for (const std::uint32_t i : file_.signals) {
    if (file_.order[i].name.text == name.text) {
      Fault(name.line, name.column, name.text + " aparece duas vezes em ORDER");
    }
  }
  if (file_.signals.size() == kMaxOrderSignals) {
    Fault(name.line, name.column, "mais de " + std::to_string(kMaxOrderSignals) + " nomes em ORDER");
    at_.SkipStatement();
    return false;
  }
  file_.signals.push_back(static_cast<std::uint32_t>(file_.order.size()));
  TOrderItem item;
  item.name = std::move(name);
  file_.order.push_back(std::move(item));
  return true;
}

void TVectorReader::Base() {
  at_.SkipBlanks();
  const std::uint32_t line = at_.Line();
  const std::uint32_t column = at_.Column();
  const std::optional<TVectorName> word = at_.Name();
  const std::string w = word ? word->text : std::string();
  const int base = SameWord(w, "HEX") || SameWord(w, "HEXADECIMAL") ? 16
                   : SameWord(w, "DECIMAL") || SameWord(w, "DEC")   ? 10
                   : SameWord(w, "OCTAL") || SameWord(w, "OCT")     ? 8
                   : SameWord(w, "BINARY") || SameWord(w, "BIN")    ? 2
                                                                    : 0;
  if (base == 0) {
    Fault(line, column, "BASE aceita hex, decimal, octal ou binary");
    at_.SkipStatement();
    return;
  }
  file_.base = base;
  EndStatement("BASE");
}

// FIELD name = [a7..0, b, c];
void TVectorReader::Field() {
  at_.SkipBlanks();
  std::optional<TVectorName> name = at_.Name();
  if (!name) {
    FaultHere("FIELD pede um nome: FIELD nome = [A3..0];");
    at_.SkipStatement();
    return;
  }
  at_.SkipBlanks();
  if (at_.Peek() != '=') {
    FaultHere("falta '=' depois de FIELD " + name->text);
    at_.SkipStatement();
    return;
  }
  at_.Advance();
  at_.SkipBlanks();
  if (at_.Peek() != '[') {
    FaultHere("FIELD pede uma lista entre colchetes: [A3..0] ou [A3, A2, B]");
    at_.SkipStatement();
    return;
  }
  at_.Advance();
  TVectorField field{std::move(*name), {}};
  if (!FieldMembers(field)) return;
  if (field.members.empty()) Fault(field.name.line, field.name.column, "campo vazio");
  if (std::any_of(file_.fields.begin(), file_.fields.end(),
                  [&](const TVectorField& other) { return other.name.text == field.name.text; })) {
    Fault(field.name.line, field.name.column, "o campo " + field.name.text + " aparece duas vezes");
  }
  file_.fields.push_back(std::move(field));
  EndStatement("FIELD");
}

// The list to its ']'; false after a fault (the statement skipped).
bool TVectorReader::FieldMembers(TVectorField& field) {
  while (true) {
    at_.SkipBlanks();
    if (at_.Peek() == ']') {
      at_.Advance();
      return true;
    }
    if (at_.Peek() == ',') {
      at_.Advance();
      continue;
    }
    std::optional<TVectorName> member = at_.Name();
    bool ok = member.has_value();
    if (!ok) FaultHere("esperava um nome na lista do campo, não " + Shown(at_.Peek()));
    if (ok && at_.Peek() == '.' && at_.Peek(1) == '.') {
      at_.Advance(2);
      ok = Range(*member, field.members);
    } else if (ok) {
      field.members.push_back(std::move(*member));
    }
    if (ok && field.members.size() > kMaxFieldBits) {
      Fault(field.name.line, field.name.column,
            "campo largo demais (mais de " + std::to_string(kMaxFieldBits) + " nomes)");
      ok = false;
    }
    if (!ok) {
      at_.SkipStatement();
      return false;
    }
  }
}

// "A7..0" or "A7..A0" after "A7..": the names from the first number to the last.
bool TVectorReader::Range(const TVectorName& first, std::vector<TVectorName>& members) {
  const std::string& text = first.text;
  std::size_t digits = text.size();
  while (digits > 0 && IsDigit(text[digits - 1])) --digits;
  if (digits == text.size() || text.size() - digits > 6) {
    Fault(first.line, first.column, "um intervalo começa por um nome numerado: [A7..0]");
    return false;
  }
  const std::string prefix = text.substr(0, digits);
  const std::uint32_t line = at_.Line();
  const std::uint32_t column = at_.Column();
  std::optional<std::uint64_t> last;
  if (const std::optional<TVectorName> end = at_.Name()) {
    if (!end->text.starts_with(prefix)) {
      Fault(line, column, "o intervalo termina noutro nome: " + end->text);
      return false;
    }
    const std::string number = end->text.substr(prefix.size());
    if (!number.empty() && number.size() <= 6 &&
        std::all_of(number.begin(), number.end(), [](char c) { return IsDigit(c); })) {
      last = std::stoul(number);
    }
  } else {
    last = at_.Number(999999);
  }
  if (!last) {
    Fault(line, column, "falta o número onde o intervalo termina: [A7..0]");
    return false;
  }
  const long from = std::stol(text.substr(digits));
  const auto to = static_cast<long>(*last);
  if (static_cast<std::size_t>(std::labs(to - from)) >= kMaxFieldBits) {
    Fault(first.line, first.column, "campo largo demais (mais de " + std::to_string(kMaxFieldBits) +
                                        " nomes)");
    return false;
  }
  for (long i = from;; i += to >= from ? 1 : -1) {
    members.push_back({prefix + std::to_string(i), first.line, first.column});
    if (i == to) break;
  }
  return true;
}

} // namespace prombin::logic::detail::vectors
