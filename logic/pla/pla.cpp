// espresso's PLA format, read into a logic and written from covers.

#include "logic/description/lexer.h"
#include "logic/logic.h"
#include "logic/model/program.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace prombin::logic {

using namespace detail;

namespace {

enum TPlaType : unsigned { kF = 1, kD = 2, kR = 4 };

struct TLine {
  std::string_view text;
  std::size_t number;
};

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t start = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

// Lines without their '#' comments and line ends: LF, CR LF, or a CR alone
// (old Mac editors), as descriptions read them.
std::vector<TLine> Lines(std::string_view text) {
  std::vector<TLine> lines;
  std::size_t number = 1;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    lines.push_back({line, number++});
    at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

// Characters, not bytes: an é is one column, as in descriptions.
std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterLength(text.substr(at))) ++count;
  return count;
}

bool Number(std::string_view text, int most, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= most;
}

std::size_t Column(const TLine& line, std::string_view part) {
  return Characters(line.text.substr(0, static_cast<std::size_t>(part.data() - line.text.data()))) + 1;
}

} // namespace

bool LooksLikePla(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (const TLine& line : Lines(text)) {
    const std::vector<std::string_view> words = Words(line.text);
    if (!words.empty()) return words.front().front() == '.';
  }
  return false;
}

namespace {

// A PLA read line by line: the header's keywords, the product rows into each
// output's ON, DC and OFF sets, then those sets into bit functions as the
// PLA's type says. The first fault ends the reading.
class TPlaReader {
public:
  explicit TPlaReader(const std::optional<TChipShape>& device) : device_(device) {}

  TReadResult Read(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    result_.ok = ReadLines(text) && CheckTotals() && MakeLogic();
    return std::move(result_);
  }

private:
  bool Fail(const TLine& line, std::size_t column, std::string message) {
    result_.fault = {line.number, column, std::move(message)};
    return false;
  }

  bool Fail(std::string message) {
    result_.fault = {0, 0, std::move(message)};
    return false;
  }

  bool ReadLines(std::string_view text) {
    for (const TLine& line : Lines(text)) {
      if (line.text.size() > kMaxLineLength && Characters(line.text) > kMaxLineLength) {
        return Fail(line, kMaxLineLength + 1,
                    "linha longa demais (mais de " + std::to_string(kMaxLineLength) + " caracteres)");
      }
      const std::vector<std::string_view> words = Words(line.text);
      if (words.empty()) continue;
      if (words.front() == ".e" || words.front() == ".end") break;
      if (!(words.front().front() == '.' ? Keyword(line, words) : Row(line, words.front()))) {
        return false;
      }
    }
    return true;
  }

  bool Keyword(const TLine& line, const std::vector<std::string_view>& words) {
    const std::string_view key = words.front();
    if (key == ".i" || key == ".o") return Count(line, words);
    if (key == ".ilb" || key == ".ob") {
      (key == ".ilb" ? inputNames_ : outputNames_).assign(words.begin() + 1, words.end());
      return true;
    }
    if (key == ".p") {
      if (words.size() != 2 || !Number(words[1], 1 << 30, declaredRows_)) {
        return Fail(line, Column(line, key), ".p pede um número");
      }
      rowsLine_ = line;
      return true;
    }
    if (key == ".type") return Type(line, words);
    return Fail(line, Column(line, key), "palavra-chave de PLA não aceita: " + std::string(key));
  }

  // .i or .o: the number of inputs (the part's address lines, when it is given) or outputs.
  bool Count(const TLine& line, const std::vector<std::string_view>& words) {
    const std::string_view key = words.front();
    const bool isInputs = key == ".i";
    int& value = isInputs ? inputs_ : outputs_;
    const int most = isInputs ? (device_ ? device_->addressLines : kMaxAddressLines)
                              : (device_ ? device_->dataBits : kMaxDataBits);
    const std::size_t keyColumn = Column(line, key);
    if (value >= 0) return Fail(line, keyColumn, std::string(key) + " aparece mais de uma vez");
    if (words.size() != 2 || !Number(words[1], 64, value) || (!isInputs && value == 0)) {
      return Fail(line, keyColumn, std::string(key) + " pede um número");
    }
    if (isInputs && device_ && value != device_->addressLines) {
      return Fail(line, Column(line, words[1]),
                  ".i " + std::string(words[1]) + " não são as " +
                      std::to_string(device_->addressLines) + " linhas de endereço do " +
                      device_->part);
    }
    if (value > most) {
      return Fail(line, Column(line, words[1]),
                  isInputs ? "mais de " + std::to_string(most) + " entradas (1 MiB)"
                           : "mais de " + std::to_string(most) + " saídas");
    }
    return true;
  }

  bool Type(const TLine& line, const std::vector<std::string_view>& words) {
    const std::size_t keyColumn = Column(line, words.front());
    if (rows_ > 0) return Fail(line, keyColumn, ".type vem antes das linhas de produto");
    const std::string_view kind = words.size() == 2 ? words[1] : "";
    if (kind == "f") type_ = kF;
    else if (kind == "fd") type_ = kF | kD;
    else if (kind == "fr") type_ = kF | kR;
    else if (kind == "fdr") type_ = kF | kD | kR;
    else return Fail(line, keyColumn, ".type aceita f, fd, fr ou fdr");
    return true;
  }

  // A product row: its cube added to the sets its outputs name.
  bool Row(const TLine& line, std::string_view first) {
    if (inputs_ < 0 || outputs_ < 0) {
      return Fail(line, Column(line, first), "linha de produto antes de .i e .o");
    }
    if (on_.empty()) {
      on_.assign(static_cast<std::size_t>(outputs_), std::vector<std::uint64_t>(WordsOf(inputs_)));
      dc_ = on_;
      off_ = on_;
    }
    TCube cube;
    std::vector<char> outs;
    if (!RowColumns(line, cube, outs)) return false;
    for (int j = 0; j < outputs_; ++j) {
      const char c = outs[static_cast<std::size_t>(j)];
      const std::size_t bit = static_cast<std::size_t>(outputs_ - 1 - j);
      if ((c == '1' || c == '4') && (type_ & kF)) AddCube(cube, inputs_, on_[bit]);
      if (c == '0' && (type_ & kR)) AddCube(cube, inputs_, off_[bit]);
      if ((c == '-' || c == '2') && (type_ & kD)) AddCube(cube, inputs_, dc_[bit]);
    }
    ++rows_;
    return true;
  }

  // A row's columns: inputs 0 1 - (2), then outputs 0 1 - ~ (4 and 2 as
  // espresso reads them); blanks and '|' between them.
  bool RowColumns(const TLine& line, TCube& cube, std::vector<char>& outs) {
    int column = 0;
    std::size_t place = 0; // the character's column in the line, from 1
    for (std::size_t i = 0, length = 1; i < line.text.size(); i += length) {
      length = CharacterLength(line.text.substr(i));
      ++place;
      const char c = line.text[i];
      const auto shown = [&] { return std::string(line.text.substr(i, length)); };
      if (c == ' ' || c == '\t' || c == '|') continue;
      if (column < inputs_) {
        const int address = inputs_ - 1 - column;
        if (c == '0' || c == '1') {
          cube.care |= 1u << address;
          if (c == '1') cube.value |= 1u << address;
        } else if (c != '-' && c != '2') {
          return Fail(line, place, "entrada inválida: '" + shown() + "' (0, 1 ou -)");
        }
      } else if (column < inputs_ + outputs_) {
        if (c != '0' && c != '1' && c != '-' && c != '~' && c != '2' && c != '4') {
          return Fail(line, place, "saída inválida: '" + shown() + "' (0, 1, - ou ~)");
        }
        outs.push_back(c);
      } else {
        return Fail(line, place, "a linha tem mais que as " + ColumnCounts());
      }
      ++column;
    }
    if (column < inputs_ + outputs_) {
      return Fail(line, place + 1, "a linha tem menos que as " + ColumnCounts());
    }
    return true;
  }

  std::string ColumnCounts() const {
    return std::to_string(inputs_) + " + " + std::to_string(outputs_) + " colunas de .i e .o";
  }

  // What can only be checked once every line is read.
  bool CheckTotals() {
    if (inputs_ < 0 || outputs_ < 0) return Fail("falta .i ou .o: isto não parece um PLA");
    if (declaredRows_ >= 0 && static_cast<std::size_t>(declaredRows_) != rows_) {
      return Fail(rowsLine_, 1, ".p diz " + std::to_string(declaredRows_) +
                                    " linhas de produto, há " + std::to_string(rows_));
    }
    if (!inputNames_.empty() && inputNames_.size() != static_cast<std::size_t>(inputs_)) {
      return Fail(".ilb tem " + std::to_string(inputNames_.size()) + " nomes e .i é " +
                  std::to_string(inputs_));
    }
    if (!outputNames_.empty() && outputNames_.size() != static_cast<std::size_t>(outputs_)) {
      return Fail(".ob tem " + std::to_string(outputNames_.size()) + " nomes e .o é " +
                  std::to_string(outputs_));
    }
    return true;
  }

  // The part's shape and names, then a bit function for each output.
  bool MakeLogic() {
    TLogic& logic = result_.logic;
    logic.fromPla = true;
    if (device_) {
      logic.shape = *device_;
    } else {
      logic.shape = TChipShape{};
      logic.shape.addressLines = inputs_;
      logic.shape.dataBits = kMaxDataBits;
    }
    logic.names = DefaultNames(logic.shape.addressLines, logic.shape.dataBits);
    for (std::size_t j = 0; j < inputNames_.size(); ++j) {
      logic.names.address[inputNames_.size() - 1 - j] = std::string(inputNames_[j]);
    }
    for (std::size_t j = 0; j < outputNames_.size(); ++j) {
      logic.names.data[outputNames_.size() - 1 - j] = std::string(outputNames_[j]);
    }
    logic.bits.assign(static_cast<std::size_t>(logic.shape.dataBits), TBitFunction{});
    for (std::size_t b = 0; b < static_cast<std::size_t>(outputs_); ++b) {
      if (!MakeBit(b, logic.bits[b])) return false;
    }
    return true;
  }

  // fd: a point in ON and DC is a don't-care; fr and fdr: what no row gives is
  // open. No rows: every point off (f, fd) or open (fr, fdr).
  bool MakeBit(std::size_t b, TBitFunction& bit) {
    const std::size_t words = WordsOf(inputs_);
    const std::uint64_t lastMask = LastWordMask(inputs_);
    bit.given = true;
    bit.on.assign(words, 0);
    bit.dc.assign(words, 0);
    if (on_.empty()) {
      if (type_ & kR) {
        bit.dc.assign(words, ~std::uint64_t{0});
        bit.dc.back() &= lastMask;
      }
      return true;
    }
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t mask = w + 1 == words ? lastMask : ~std::uint64_t{0};
      const std::uint64_t f = on_[b][w], r = off_[b][w];
      std::uint64_t d = dc_[b][w];
      if ((type_ & kR) && (f & r & ~d) != 0) {
        return Fail("a saída " + result_.logic.names.data[b] +
                    " é 1 e 0 no mesmo endereço (ON e OFF se cruzam)");
      }
      if (type_ & kR) d |= ~(f | r);
      bit.on[w] = f & ~d & mask;
      bit.dc[w] = d & mask;
    }
    return true;
  }

  const std::optional<TChipShape>& device_;
  TReadResult result_;
  int inputs_ = -1, outputs_ = -1, declaredRows_ = -1;
  unsigned type_ = kF | kD; // espresso's default
  std::vector<std::string_view> inputNames_, outputNames_;
  std::vector<std::vector<std::uint64_t>> on_, dc_, off_; // per output, as the rows give them
  std::size_t rows_ = 0;
  TLine rowsLine_{};
};

} // namespace

// A PLA's first fault ends its reading: its rows follow from its header.
TReadResult ReadPla(std::string_view text, const std::optional<TChipShape>& device) {
  TReadResult result = TPlaReader(device).Read(text);
  if (result.ok) {
    result.activeLow.assign(result.logic.bits.size(), false);
  } else {
    result.faults = {result.fault};
    result.faultCount = 1;
  }
  return result;
}

std::string WritePla(const TMinimised& minimised, const TNames& given) {
  const int inputs = minimised.shape.addressLines;
  const int outputs = minimised.shape.dataBits;
  TNames names;
  if (!CompleteNames(given, inputs, outputs, names).empty()) names = DefaultNames(inputs, outputs);
  // Rows of the same input part share one line, an output column for each.
  std::map<std::pair<std::uint32_t, std::uint32_t>, unsigned> rows;
  unsigned open = 0;
  for (const TOutputCover& output : minimised.outputs) {
    if (!output.given) {
      open |= 1u << output.bit;
    } else if (output.constant) {
      if (*output.constant) rows[{0u, 0u}] |= 1u << output.bit;
    } else {
      for (const TCube& cube : output.cubes) {
        rows[{cube.care, cube.value & cube.care}] |= 1u << output.bit;
      }
    }
  }
  std::string text = ".i " + std::to_string(inputs) + "\n.o " + std::to_string(outputs) + "\n.ilb";
  for (int i = inputs - 1; i >= 0; --i) text += " " + names.address[static_cast<std::size_t>(i)];
  text += "\n.ob";
  for (int b = outputs - 1; b >= 0; --b) text += " " + names.data[static_cast<std::size_t>(b)];
  text += std::string("\n.type ") + (open != 0 ? "fd" : "f") + "\n.p " +
          std::to_string(rows.size() + (open != 0 ? 1 : 0)) + "\n";
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const auto [care, value] = row->first;
    for (int i = inputs - 1; i >= 0; --i) {
      text += (care >> i) & 1 ? ((value >> i) & 1 ? '1' : '0') : '-';
    }
    text += ' ';
    for (int b = outputs - 1; b >= 0; --b) text += (row->second >> b) & 1 ? '1' : '0';
    text += '\n';
  }
  if (open != 0) {
    // Under fd, '-' leaves a bit open and '0' says nothing.
    text += std::string(static_cast<std::size_t>(inputs), '-') + ' ';
    for (int b = outputs - 1; b >= 0; --b) text += (open >> b) & 1 ? '-' : '0';
    text += '\n';
  }
  return text + ".e\n";
}

} // namespace prombin::logic
