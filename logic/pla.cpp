// espresso's PLA format, read into a logic and written from covers.

#include "logic/logic.h"
#include "logic/program.h"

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

// Lines without their '#' comments and line ends.
std::vector<TLine> Lines(std::string_view text) {
  std::vector<TLine> lines;
  std::size_t number = 1;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    lines.push_back({line, number++});
    at = end + 1;
  }
  return lines;
}

bool Number(std::string_view text, int most, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= most;
}

std::size_t Column(const TLine& line, std::string_view part) {
  return static_cast<std::size_t>(part.data() - line.text.data()) + 1;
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

TReadResult ReadPlaText(std::string_view text, const std::optional<TChipShape>& device) {
  TReadResult result;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const auto fail = [&](const TLine& line, std::size_t column, std::string message) {
    result.fault = {line.number, column, std::move(message)};
    return result;
  };
  const int mostOutputs = device ? device->dataBits : kMaxDataBits;
  int inputs = -1, outputs = -1, declaredRows = -1;
  unsigned type = kF | kD; // espresso's default
  std::vector<std::string_view> inputNames, outputNames;
  std::vector<std::vector<std::uint64_t>> on, dc, off;
  std::size_t rows = 0;
  TLine rowsLine{};
  for (const TLine& line : Lines(text)) {
    if (line.text.size() > kMaxLineLength) {
      return fail(line, kMaxLineLength + 1,
                  "linha longa demais (mais de " + std::to_string(kMaxLineLength) + " caracteres)");
    }
    const std::vector<std::string_view> words = Words(line.text);
    if (words.empty()) continue;
    const std::string_view key = words.front();
    const std::size_t keyColumn = Column(line, key);
    if (key.front() == '.') {
      if (key == ".e" || key == ".end") break;
      const bool bodyStarted = rows > 0;
      if (key == ".i" || key == ".o") {
        int& value = key == ".i" ? inputs : outputs;
        const int most = key == ".i" ? (device ? device->addressLines : kMaxAddressLines) : mostOutputs;
        if (value >= 0) return fail(line, keyColumn, std::string(key) + " aparece mais de uma vez");
        if (words.size() != 2 || !Number(words[1], 64, value) || (key == ".o" && value == 0)) {
          return fail(line, keyColumn, std::string(key) + " pede um número");
        }
        if (key == ".i" && device && value != device->addressLines) {
          return fail(line, Column(line, words[1]),
                      ".i " + std::string(words[1]) + " não são as " +
                          std::to_string(device->addressLines) + " linhas de endereço do " +
                          device->part);
        }
        if (value > most) {
          return fail(line, Column(line, words[1]),
                      key == ".i" ? "mais de " + std::to_string(most) + " entradas (1 MiB)"
                                  : "mais de " + std::to_string(most) + " saídas");
        }
        continue;
      }
      if (key == ".ilb" || key == ".ob") {
        auto& names = key == ".ilb" ? inputNames : outputNames;
        names.assign(words.begin() + 1, words.end());
        continue;
      }
      if (key == ".p") {
        if (words.size() != 2 || !Number(words[1], 1 << 30, declaredRows)) {
          return fail(line, keyColumn, ".p pede um número");
        }
        rowsLine = line;
        continue;
      }
      if (key == ".type") {
        if (bodyStarted) return fail(line, keyColumn, ".type vem antes das linhas de produto");
        const std::string_view kind = words.size() == 2 ? words[1] : "";
        if (kind == "f") type = kF;
        else if (kind == "fd") type = kF | kD;
        else if (kind == "fr") type = kF | kR;
        else if (kind == "fdr") type = kF | kD | kR;
        else return fail(line, keyColumn, ".type aceita f, fd, fr ou fdr");
        continue;
      }
      return fail(line, keyColumn, "palavra-chave de PLA não aceita: " + std::string(key));
    }
    // A product term: inputs 0 1 - (2), then outputs 0 1 - ~ (4 and 2 as espresso reads them).
    if (inputs < 0 || outputs < 0) return fail(line, keyColumn, "linha de produto antes de .i e .o");
    if (on.empty()) {
      const std::size_t words = WordsOf(inputs);
      on.assign(static_cast<std::size_t>(outputs), std::vector<std::uint64_t>(words));
      dc = on;
      off = on;
    }
    TCube cube;
    int column = 0;
    std::vector<char> outs;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      const char c = line.text[i];
      if (c == ' ' || c == '\t' || c == '|' || c == '\r') continue;
      if (column < inputs) {
        const int address = inputs - 1 - column;
        if (c == '0' || c == '1') {
          cube.care |= 1u << address;
          if (c == '1') cube.value |= 1u << address;
        } else if (c != '-' && c != '2') {
          return fail(line, i + 1, std::string("entrada inválida: '") + c + "' (0, 1 ou -)");
        }
      } else if (column < inputs + outputs) {
        if (c != '0' && c != '1' && c != '-' && c != '~' && c != '2' && c != '4') {
          return fail(line, i + 1, std::string("saída inválida: '") + c + "' (0, 1, - ou ~)");
        }
        outs.push_back(c);
      } else {
        return fail(line, i + 1, "a linha tem mais que as " + std::to_string(inputs) + " + " +
                                     std::to_string(outputs) + " colunas de .i e .o");
      }
      ++column;
    }
    if (column < inputs + outputs) {
      return fail(line, line.text.size() + 1,
                  "a linha tem menos que as " + std::to_string(inputs) + " + " +
                      std::to_string(outputs) + " colunas de .i e .o");
    }
    for (int j = 0; j < outputs; ++j) {
      const char c = outs[static_cast<std::size_t>(j)];
      const std::size_t bit = static_cast<std::size_t>(outputs - 1 - j);
      if ((c == '1' || c == '4') && (type & kF)) AddCube(cube, inputs, on[bit]);
      if (c == '0' && (type & kR)) AddCube(cube, inputs, off[bit]);
      if ((c == '-' || c == '2') && (type & kD)) AddCube(cube, inputs, dc[bit]);
    }
    ++rows;
  }
  if (inputs < 0 || outputs < 0) {
    result.fault = {0, 0, "falta .i ou .o: isto não parece um PLA"};
    return result;
  }
  if (declaredRows >= 0 && static_cast<std::size_t>(declaredRows) != rows) {
    return fail(rowsLine, 1, ".p diz " + std::to_string(declaredRows) + " linhas de produto, há " +
                             std::to_string(rows));
  }
  if (!inputNames.empty() && inputNames.size() != static_cast<std::size_t>(inputs)) {
    result.fault = {0, 0, ".ilb tem " + std::to_string(inputNames.size()) + " nomes e .i é " +
                              std::to_string(inputs)};
    return result;
  }
  if (!outputNames.empty() && outputNames.size() != static_cast<std::size_t>(outputs)) {
    result.fault = {0, 0, ".ob tem " + std::to_string(outputNames.size()) + " nomes e .o é " +
                              std::to_string(outputs)};
    return result;
  }
  TLogic& logic = result.logic;
  logic.fromPla = true;
  if (device) {
    logic.shape = *device;
  } else {
    logic.shape = TChipShape{};
    logic.shape.addressLines = inputs;
    logic.shape.dataBits = kMaxDataBits;
  }
  logic.names = DefaultNames(logic.shape.addressLines, logic.shape.dataBits);
  for (std::size_t j = 0; j < inputNames.size(); ++j) {
    logic.names.address[inputNames.size() - 1 - j] = std::string(inputNames[j]);
  }
  for (std::size_t j = 0; j < outputNames.size(); ++j) {
    logic.names.data[outputNames.size() - 1 - j] = std::string(outputNames[j]);
  }
  const std::size_t words = WordsOf(inputs);
  const std::uint64_t lastMask = LastWordMask(inputs);
  logic.bits.assign(static_cast<std::size_t>(logic.shape.dataBits), TBitFunction{});
  for (std::size_t b = 0; b < static_cast<std::size_t>(outputs); ++b) {
    TBitFunction& bit = logic.bits[b];
    bit.given = true;
    bit.on.assign(words, 0);
    bit.dc.assign(words, 0);
    if (on.empty()) continue; // no rows: every point off (f, fd) or open (fr, fdr)
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t mask = w + 1 == words ? lastMask : ~std::uint64_t{0};
      std::uint64_t f = on[b][w], d = dc[b][w], r = off[b][w];
      if ((type & kR) && (f & r & ~d) != 0) {
        result.fault = {0, 0, "a saída " + logic.names.data[b] +
                                  " é 1 e 0 no mesmo endereço (ON e OFF se cruzam)"};
        return result;
      }
      // fd: a point in ON and DC is a don't-care; fr and fdr: what no row gives is open.
      if (type & kR) d |= ~(f | r);
      bit.on[w] = f & ~d & mask;
      bit.dc[w] = d & mask;
    }
  }
  if (on.empty() && (type & kR)) {
    for (std::size_t b = 0; b < static_cast<std::size_t>(outputs); ++b) {
      logic.bits[b].dc.assign(words, ~std::uint64_t{0});
      logic.bits[b].dc.back() &= lastMask;
    }
  }
  result.ok = true;
  return result;
}

} // namespace

// A PLA's first fault ends its reading: its rows follow from its header.
TReadResult ReadPla(std::string_view text, const std::optional<TChipShape>& device) {
  TReadResult result = ReadPlaText(text, device);
  if (result.ok) {
    result.activeLow.assign(result.logic.bits.size(), false);
  } else {
    result.faults = {result.fault};
    result.faultCount = 1;
  }
  return result;
}

TReadResult ReadLogic(std::string_view text, const std::optional<TChipShape>& device,
                      const TChipLookup& lookup) {
  return LooksLikePla(text) ? ReadPla(text, device) : ReadDescription(text, device, lookup);
}

std::string WritePla(const TMinimised& minimised, const TNames& given) {
  const int inputs = minimised.shape.addressLines;
  const int outputs = minimised.shape.dataBits;
  TNames names;
  if (!CompleteNames(given, inputs, outputs, names).empty()) names = DefaultNames(inputs, outputs);
  // Rows of the same input part share one line, an output column for each.
  std::map<std::pair<std::uint32_t, std::uint32_t>, unsigned> rows;
  for (const TOutputCover& output : minimised.outputs) {
    if (output.constant) {
      if (*output.constant) rows[{0u, 0u}] |= 1u << output.bit;
      continue;
    }
    for (const TCube& cube : output.cubes) rows[{cube.care, cube.value & cube.care}] |= 1u << output.bit;
  }
  std::string text = ".i " + std::to_string(inputs) + "\n.o " + std::to_string(outputs) + "\n.ilb";
  for (int i = inputs - 1; i >= 0; --i) text += " " + names.address[static_cast<std::size_t>(i)];
  text += "\n.ob";
  for (int b = outputs - 1; b >= 0; --b) text += " " + names.data[static_cast<std::size_t>(b)];
  text += "\n.type f\n.p " + std::to_string(rows.size()) + "\n";
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const auto [care, value] = row->first;
    for (int i = inputs - 1; i >= 0; --i) {
      text += (care >> i) & 1 ? ((value >> i) & 1 ? '1' : '0') : '-';
    }
    text += ' ';
    for (int b = outputs - 1; b >= 0; --b) text += (row->second >> b) & 1 ? '1' : '0';
    text += '\n';
  }
  return text + ".e\n";
}

} // namespace prombin::logic
