// A sequencer's image as states, transitions and the outputs of each.

#include "logic/states.h"

#include <algorithm>
#include <bit>
#include <deque>

namespace prombin::logic {

namespace {

using TSet = std::vector<std::uint64_t>; // one bit per input combination, 64 to a word

// Terms in a steady order: the highest inputs first, 1 before 0 before absent.
bool TermBefore(const TCube& a, const TCube& b) {
  for (int i = kMaxInputs - 1; i >= 0; --i) {
    const int ra = (a.care >> i) & 1 ? 2 - static_cast<int>((a.value >> i) & 1) : 3;
    const int rb = (b.care >> i) & 1 ? 2 - static_cast<int>((b.value >> i) & 1) : 3;
    if (ra != rb) return ra < rb;
  }
  return false;
}

std::string LineName(const TNames& names, int line) {
  const auto at = static_cast<std::size_t>(line);
  return at < names.address.size() && !names.address[at].empty() ? names.address[at]
                                                                  : "A" + std::to_string(line);
}

std::string BitName(const TNames& names, int bit) {
  const auto at = static_cast<std::size_t>(bit);
  return at < names.data.size() && !names.data[at].empty() ? names.data[at]
                                                           : "D" + std::to_string(bit);
}

// The board as the graph sees it: which address lines hold the state, which
// are inputs, and what each data bit does.
struct TMachine {
  std::vector<int> stateLines;    // highest bit of the code first
  std::vector<int> stateBits;     // the data bit loaded into each of them
  std::vector<int> inputLines;    // lowest first
  std::uint32_t held = 0;         // the reset input's address bit, when held at 1
  int resetLine = -1;
  std::vector<int> outputBits;    // data bits no register takes, highest first
  std::vector<int> registeredBits; // data bits of registers that drive no address line, highest first
};

std::string ReadMachine(const TLogic& logic, TMachine& machine) {
  const int lines = logic.shape.addressLines;
  const int bits = logic.shape.dataBits;
  const TSequential& seq = logic.sequential;
  std::vector<int> stateBitOf(static_cast<std::size_t>(lines), -1);
  std::vector<bool> registered(static_cast<std::size_t>(bits), false);
  for (const TRegister& reg : seq.registers) {
    if (reg.dataBit < 0 || reg.dataBit >= bits) continue;
    registered[static_cast<std::size_t>(reg.dataBit)] = true;
    if (reg.stateLine >= 0 && reg.stateLine < lines &&
        stateBitOf[static_cast<std::size_t>(reg.stateLine)] < 0) {
      stateBitOf[static_cast<std::size_t>(reg.stateLine)] = reg.dataBit;
    } else if (reg.stateLine < 0) {
      machine.registeredBits.push_back(reg.dataBit);
    }
  }
  for (int line = lines - 1; line >= 0; --line) {
    if (stateBitOf[static_cast<std::size_t>(line)] >= 0) machine.stateLines.push_back(line);
  }
  if (machine.stateLines.empty()) {
    return "nenhuma linha .d volta a uma linha de endereço: a descrição não tem estados";
  }
  if (machine.stateLines.size() > static_cast<std::size_t>(kMaxStateLines)) {
    const std::size_t count = machine.stateLines.size();
    return "a descrição tem " + std::to_string(count) + " linhas de estado (" +
           std::to_string(std::uint64_t{1} << count) + " estados); o diagrama mostra até " +
           std::to_string(1 << kMaxStateLines) + " estados (" + std::to_string(kMaxStateLines) +
           " linhas)";
  }
  // A SEQUENCE's field orders the code's bits when it holds exactly the state lines.
  if (seq.stateField) {
    std::vector<int> field = seq.stateField->lines;
    std::vector<int> sortedField = field, sortedState = machine.stateLines;
    std::sort(sortedField.begin(), sortedField.end());
    std::sort(sortedState.begin(), sortedState.end());
    if (sortedField == sortedState) machine.stateLines = std::move(field);
  }
  for (const int line : machine.stateLines)
    machine.stateBits.push_back(stateBitOf[static_cast<std::size_t>(line)]);

  for (int line = 0; line < lines; ++line) {
    if (stateBitOf[static_cast<std::size_t>(line)] >= 0) continue;
    if (!seq.resetInput.empty() && machine.resetLine < 0 && LineName(logic.names, line) == seq.resetInput) {
      machine.resetLine = line;
      if (seq.resetActiveLow) machine.held = std::uint32_t{1} << line;
      continue;
    }
    machine.inputLines.push_back(line);
  }
  std::sort(machine.registeredBits.rbegin(), machine.registeredBits.rend());
  machine.registeredBits.erase(std::unique(machine.registeredBits.begin(), machine.registeredBits.end()),
                               machine.registeredBits.end());
  for (int bit = bits - 1; bit >= 0; --bit) {
    if (!registered[static_cast<std::size_t>(bit)]) machine.outputBits.push_back(bit);
  }
  return "";
}

// Minimal conditions over the inputs of one state.
class TConditions {
public:
  TConditions(int inputs, std::vector<std::string> names, TStyle style,
              const std::atomic<bool>* cancel)
      : inputs_(inputs), words_(TruthWords(inputs)),
        last_(inputs >= 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << inputs)) - 1),
        names_(std::move(names)), style_(style), cancel_(cancel) {}

  [[nodiscard]] TSet Empty() const { return TSet(words_, 0); }
  [[nodiscard]] bool None(const TSet& set) const {
    return std::all_of(set.begin(), set.end(), [](std::uint64_t w) { return w == 0; });
  }
  [[nodiscard]] bool Equal(const TSet& a, const TSet& b) const { return a == b; }
  [[nodiscard]] bool All(const TSet& set) const {
    for (std::size_t w = 0; w < words_; ++w)
      if (set[w] != (w + 1 == words_ ? last_ : ~std::uint64_t{0})) return false;
    return true;
  }

  // The cover of on, which may take any point outside within.
  [[nodiscard]] std::vector<TCube> Cover(const TSet& on, const TSet* within) const {
    if (All(on) || (within && Equal(on, *within))) return {TCube{}};
    TSet dc;
    if (within) {
      dc.resize(words_);
      for (std::size_t w = 0; w < words_; ++w)
        dc[w] = ~(*within)[w] & (w + 1 == words_ ? last_ : ~std::uint64_t{0});
    }
    std::vector<TCube> cubes = Minimise(on, dc, inputs_, cancel_).cubes;
    for (TCube& cube : cubes) cube.value &= cube.care;
    std::sort(cubes.begin(), cubes.end(), TermBefore);
    return cubes;
  }

  [[nodiscard]] TStyle Style() const { return style_; }

  [[nodiscard]] std::string Text(const std::vector<TCube>& cubes) const {
    return ConditionText(cubes, names_, style_);
  }

  // An output asserted on the points of on, when any, within a set of points.
  void AddOutput(const TSet& on, const TSet* within, int bit, const std::string& name,
                 std::vector<TStateOutput>& outputs) const {
    if (None(on)) return;
    TStateOutput output{bit, name, {}};
    const std::vector<TCube> cubes = Cover(on, within);
    if (!(cubes.size() == 1 && cubes[0].care == 0)) output.condition = Text(cubes);
    outputs.push_back(std::move(output));
  }

private:
  int inputs_;
  std::size_t words_;
  std::uint64_t last_;
  std::vector<std::string> names_;
  TStyle style_;
  const std::atomic<bool>* cancel_;
};

// Each state's node and transitions, read from the words its input
// combinations address.
class TStateReader {
public:
  TStateReader(const TLogic& logic, const TMachine& machine, std::span<const std::uint8_t> image,
               const std::vector<bool>& activeLow, const TConditions& conditions)
      : logic_(logic), machine_(machine), image_(image), activeLow_(activeLow),
        conditions_(conditions), points_(std::size_t{1} << machine.inputLines.size()),
        states_(std::size_t{1} << machine.stateLines.size()), inputPart_(points_, machine.held),
        words_(points_) {
    for (std::size_t x = 0; x < points_; ++x) {
      for (std::size_t i = 0; i < machine.inputLines.size(); ++i)
        if ((x >> i) & 1) inputPart_[x] |= std::uint32_t{1} << machine.inputLines[i];
    }
  }

  void Add(std::uint64_t code, TStateGraph& graph) {
    const std::vector<TSet> to = ReadWords(code);
    TStateNode node;
    node.code = code;
    for (const auto& [name, value] : logic_.sequential.stateNames) {
      if (value == code) {
        node.name = name;
        break;
      }
    }
    for (const int bit : machine_.outputBits)
      conditions_.AddOutput(Asserted(bit), nullptr, bit, ShownName(bit), node.outputs);
    graph.nodes.push_back(std::move(node));

    std::vector<TSet> registered;
    for (const int bit : machine_.registeredBits) registered.push_back(Asserted(bit));
    for (std::size_t next = 0; next < states_; ++next) {
      if (to[next].empty()) continue;
      TStateEdge edge;
      edge.from = static_cast<std::size_t>(code);
      edge.to = next;
      edge.cubes = conditions_.Cover(to[next], nullptr);
      edge.condition = conditions_.Text(edge.cubes);
      for (std::size_t r = 0; r < registered.size(); ++r) {
        TSet on = registered[r];
        for (std::size_t w = 0; w < on.size(); ++w) on[w] &= to[next][w];
        const int bit = machine_.registeredBits[r];
        conditions_.AddOutput(on, &to[next], bit, ShownName(bit), edge.outputs);
      }
      graph.edges.push_back(std::move(edge));
    }
  }

private:
  // The state's words, one an input combination, and the combinations that
  // lead to each next state (empty where none does).
  std::vector<TSet> ReadWords(std::uint64_t code) {
    const int stateCount = static_cast<int>(machine_.stateLines.size());
    std::uint32_t statePart = 0;
    for (int j = 0; j < stateCount; ++j) {
      if ((code >> (stateCount - 1 - j)) & 1)
        statePart |= std::uint32_t{1} << machine_.stateLines[static_cast<std::size_t>(j)];
    }
    std::vector<TSet> to(states_);
    for (std::size_t x = 0; x < points_; ++x) {
      const std::uint8_t word = image_[statePart | inputPart_[x]];
      words_[x] = word;
      std::uint64_t next = 0;
      for (const int bit : machine_.stateBits) next = next << 1 | ((word >> bit) & 1u);
      if (to[next].empty()) to[next] = conditions_.Empty();
      to[next][x / 64] |= std::uint64_t{1} << (x % 64);
    }
    return to;
  }

  [[nodiscard]] bool Low(int bit) const {
    return static_cast<std::size_t>(bit) < activeLow_.size() &&
           activeLow_[static_cast<std::size_t>(bit)];
  }
  [[nodiscard]] std::string ShownName(int bit) const {
    const bool cupl = conditions_.Style() == TStyle::stCupl;
    return (Low(bit) ? (cupl ? "!" : "/") : "") + BitName(logic_.names, bit);
  }
  // The combinations of the words read last where the bit is asserted.
  [[nodiscard]] TSet Asserted(int bit) const {
    TSet set = conditions_.Empty();
    const unsigned want = Low(bit) ? 0 : 1;
    for (std::size_t x = 0; x < points_; ++x)
      if (((words_[x] >> bit) & 1u) == want) set[x / 64] |= std::uint64_t{1} << (x % 64);
    return set;
  }

  const TLogic& logic_;
  const TMachine& machine_;
  std::span<const std::uint8_t> image_;
  const std::vector<bool>& activeLow_;
  const TConditions& conditions_;
  std::size_t points_;
  std::size_t states_;
  std::vector<std::uint32_t> inputPart_; // each input combination's part of the address
  std::vector<std::uint8_t> words_;
};

void MarkReachable(TStateGraph& graph) {
  std::vector<std::vector<std::size_t>> next(graph.nodes.size());
  for (const TStateEdge& edge : graph.edges) next[edge.from].push_back(edge.to);
  std::deque<std::size_t> queue{graph.reset};
  graph.nodes[graph.reset].reachable = true;
  while (!queue.empty()) {
    const std::size_t node = queue.front();
    queue.pop_front();
    for (const std::size_t to : next[node]) {
      if (graph.nodes[to].reachable) continue;
      graph.nodes[to].reachable = true;
      queue.push_back(to);
    }
  }
}

} // namespace

std::string ConditionText(const std::vector<TCube>& cubes, const std::vector<std::string>& names,
                          TStyle style) {
  if (cubes.empty()) return "0";
  const bool cupl = style == TStyle::stCupl;
  const char* notSign = cupl ? "!" : "/";
  const char* andSign = cupl ? " & " : " * ";
  const char* orSign = cupl ? " # " : " + ";
  std::string text;
  for (const TCube& cube : cubes) {
    if (!text.empty()) text += orSign;
    std::string term;
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
      if (((cube.care >> i) & 1) == 0) continue;
      if (!term.empty()) term += andSign;
      if (((cube.value >> i) & 1) == 0) term += notSign;
      term += names[static_cast<std::size_t>(i)];
    }
    if (term.empty()) return "1";
    text += term;
  }
  return text;
}

TStateGraph BuildStateGraph(const TLogic& logic, std::span<const std::uint8_t> image,
                            const std::vector<bool>& activeLow, TStyle style,
                            const std::atomic<bool>* cancel) {
  TStateGraph graph;
  TMachine machine;
  graph.fault = ReadMachine(logic, machine);
  if (!graph.fault.empty()) return graph;
  const std::size_t size = std::size_t{1} << logic.shape.addressLines;
  if (image.size() != size) {
    graph.fault = "a imagem tem " + std::to_string(image.size()) + " bytes, e a descrição pede " +
                  std::to_string(size);
    return graph;
  }
  graph.stateLines = machine.stateLines;
  graph.inputLines = machine.inputLines;
  if (machine.resetLine >= 0) {
    graph.notes.push_back(LineName(logic.names, machine.resetLine) + " fica solto (" +
                          (machine.held ? "1" : "0") +
                          ") nas condições: ativo, ele zera os registradores (estado 0)");
  }
  std::vector<std::string> inputNames;
  for (const int line : machine.inputLines) inputNames.push_back(LineName(logic.names, line));
  const TConditions conditions(static_cast<int>(machine.inputLines.size()), inputNames, style,
                               cancel);
  TStateReader reader(logic, machine, image, activeLow, conditions);
  const std::size_t states = std::size_t{1} << machine.stateLines.size();
  for (std::uint64_t code = 0; code < states; ++code) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      graph.cancelled = true;
      return graph;
    }
    reader.Add(code, graph);
  }
  MarkReachable(graph);
  return graph;
}

} // namespace prombin::logic
