// The fit itself: outputs minimised (in parallel, a polarity each), then per
// mode from the least one up pins matched to inputs and outputs, the first
// mode where everything fits written into fuses.

#include "fusemap/fit_model.h"

#include "logic/minimise.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <functional>
#include <thread>

namespace prombin::fusemap::detail {

namespace {

// Points in neither on nor dc, one bit a point, 64 to a word. The dc table may be shorter than on,
// or empty; missing words count as no free points.
std::vector<std::uint64_t> Complement(const std::vector<std::uint64_t>& on,
                                      const std::vector<std::uint64_t>& dc, int lines) {
  std::vector<std::uint64_t> off(on.size());
  for (std::size_t i = 0; i < on.size(); ++i) off[i] = ~on[i] & ~(i < dc.size() ? dc[i] : 0);
  // Under six lines the table fills part of one word, and the inversion sets the unused bits too.
  // They must be cleared or they would count as real points: with 3 lines the mask is (1 << 8) - 1
  // = 0xFF.
  if (lines < 6) off.back() &= (std::uint64_t{1} << (1u << lines)) - 1;
  return off;
}

// Each task run once, on up to threads threads; results land where each task
// puts them, so the order they run in changes nothing. With threads 0 the
// first task, run here, tells whether starting threads pays (a decoder's
// outputs take microseconds, a random table's milliseconds).
void RunAll(const std::vector<std::function<void()>>& tasks, int threads) {
  // Index of the first task still to run; it becomes 1 once the timed one is done, so that task is
  // not run twice.
  std::size_t first = 0;
  if (threads <= 0 && !tasks.empty()) {
    const auto start = std::chrono::steady_clock::now();
    tasks.front()();
    first = 1;
    const bool quick = std::chrono::steady_clock::now() - start < std::chrono::microseconds(200);
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
    threads = quick ? 1 : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }
  // No more threads than tasks left. This can give 0, when the timed task was the last one, and
  // the loop below then has nothing to do.
  threads = std::min<int>(threads, static_cast<int>(tasks.size() - first));
  if (threads <= 1) {
    for (std::size_t i = first; i < tasks.size(); ++i) tasks[i]();
    return;
  }
  // Workers draw indices from one atomic counter, so each index is handed out once and a slow task
  // does not hold up the others.
  std::atomic<std::size_t> next{first};
  const auto worker = [&] {
    for (std::size_t i = next++; i < tasks.size(); i = next++) tasks[i]();
  };
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread is a worker too: threads = 4 starts three.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  // Tasks refer to the caller's locals, so all threads must end before this returns.
  for (std::thread& thread : pool) thread.join();
}

// What the minimiser left of one output, in the polarity chosen for it. Slots, capacities and
// fuses are worked out from this rather than from the truth tables.
struct TCovered {
  std::vector<logic::TCube> terms; // of the pin's level (activeHigh) or of its complement
  bool activeHigh = true;
  // Empty does not by itself mean always driven: enableNever and enableTerms have to be read with
  // it.
  std::optional<logic::TCube> enable; // the enable's one term; none: always driven
  bool enableNever = false;           // the enable is never true
  int enableTerms = 0;                // the enable's cover size (more than 1 does not fit)
  // When set, bit `lines` of a term's care and value stands for that output's pin, and Row needs
  // this index to find the column.
  int through = -1; // another output whose pin the terms read as one more line (line `lines`)
};

// Both polarities of every output and each enable, minimised at once.
std::vector<TCovered> Minimise(const TFitProblem& problem, const TFitOptions& options) {
  const std::size_t count = problem.outputs.size();
  // Sized before the tasks are made: each one writes its own element, so no lock is needed and
  // nothing may reallocate.
  std::vector<logic::TCover> high(count), low(count), enable(count);
  std::vector<std::function<void()>> tasks;
  for (std::size_t i = 0; i < count; ++i) {
    const TFitOutput& output = problem.outputs[i];
    // The index is captured by value because the tasks run after this loop has moved on.
    tasks.emplace_back([&, i] {
      high[i] = logic::Minimise(output.on, output.dc, problem.lines, options.cancel);
    });
    tasks.emplace_back([&, i] {
      // Minimising the complement gives the terms for an active-low pin; the free points are the
      // same in both polarities.
      low[i] = logic::Minimise(Complement(output.on, output.dc, problem.lines), output.dc,
                               problem.lines, options.cancel);
    });
    if (output.enable) {
      tasks.emplace_back([&, i] {
        // An enable has no free points and no polarity choice: its row must be true exactly when
        // the pin is to drive.
        enable[i] = logic::Minimise(*output.enable, {}, problem.lines, options.cancel);
      });
    }
  }
  RunAll(tasks, options.threads);
  std::vector<TCovered> covered(count);
  for (std::size_t i = 0; i < count; ++i) {
    const TFitOutput& output = problem.outputs[i];
    const std::size_t h = high[i].cubes.size(), l = low[i].cubes.size();
    // The asynchronous reset clears Q: the pin must be Q to read 0 after it.
    const bool forcedHigh = output.registered && !problem.resetInput.empty();
    // AR and SP set the flip-flop, which the pin shows through its polarity:
    // the one the source wrote keeps their meaning.
    const bool asWritten = output.registered && (problem.reset || problem.preset);
    // Otherwise the smaller cover wins, and a tie goes to the polarity preferred by the source: 3
    // terms high against 5 low gives high; 4 against 4 with preferLow gives low.
    covered[i].activeHigh = forcedHigh || (asWritten ? !output.preferLow : h < l || (h == l && !output.preferLow));
    covered[i].terms = covered[i].activeHigh ? high[i].cubes : low[i].cubes;
    if (output.enable) {
      covered[i].enableTerms = static_cast<int>(enable[i].cubes.size());
      // Three outcomes: no cube means the pin never drives; one cube with an empty care mask is
      // constantly true, so enable stays unset; one real cube becomes the enable term. Larger
      // covers leave only enableTerms, which AddModeFaults reports.
      if (enable[i].cubes.empty()) {
        covered[i].enableNever = true;
      } else if (enable[i].cubes.size() == 1 && enable[i].cubes[0].care != 0) {
        covered[i].enable = enable[i].cubes[0];
      }
    }
  }
  return covered;
}

// Output y's function over the lines and one line more, output x's pin:
// where that line differs from x's function the point cannot occur (free).
void Through(const TFitOutput& y, const TFitOutput& x, int lines, std::vector<std::uint64_t>& on,
             std::vector<std::uint64_t>& dc) {
  // The new line is the highest address bit, so the doubled table is two copies of the old point
  // range, its pin low in the first half and high in the second.
  const std::size_t points = std::size_t{1} << lines;
  on.assign(logic::TruthWords(lines + 1), 0);
  dc.assign(on.size(), 0);
  const auto bit = [](const std::vector<std::uint64_t>& set, std::size_t a) {
    // Words beyond the end read as 0, which lets an empty dc table pass for one without free
    // points.
    return a / 64 < set.size() && ((set[a / 64] >> (a % 64)) & 1) != 0;
  };
  for (std::size_t a = 0; a < points; ++a) {
    const bool xValue = bit(x.on, a);
    for (std::size_t level = 0; level < 2; ++level) {
      const std::size_t at = a + level * points;
      const std::uint64_t mask = std::uint64_t{1} << (at % 64);
      // With 3 lines and x true at point 5, point 13 (level 1) takes y's value, while point 5
      // (level 0) is free because x's pin cannot be low there. Half of the new table is thus free,
      // which is what lets the minimiser drop terms.
      if ((level == 1) != xValue || bit(y.dc, a)) dc[at / 64] |= mask;
      else if (bit(y.on, a)) on[at / 64] |= mask;
    }
  }
}

// x's pin can stand for a part of y only where one of them, or its
// complement, implies the other's (y = x + ..., y = /x * ...): anything else
// is not worth a minimisation of one line more.
bool Implies(const TFitOutput& x, const TFitOutput& y, int lines) {
  // The unused high bits are already cleared by Complement, so the word-wise tests below see real
  // points only.
  const std::vector<std::uint64_t> xOff = Complement(x.on, {}, lines);
  const std::vector<std::uint64_t> yOff = Complement(y.on, y.dc, lines);
  // Named by implication: xy is x implies y, xNy is x implies not y, and nxY and nxNy the same
  // from not x. Each starts true and falls at the first word with a counterexample.
  bool xy = true, xNy = true, nxY = true, nxNy = true;
  for (std::size_t i = 0; i < x.on.size(); ++i) {
    // y's free points are left out of both yOn and yOff, so they never count against an
    // implication. For y = x + z no point of x lies in yOff, so xy survives.
    const std::uint64_t yOn = y.on[i] & ~(i < y.dc.size() ? y.dc[i] : 0);
    xy = xy && (x.on[i] & yOff[i]) == 0;
    xNy = xNy && (x.on[i] & yOn) == 0;
    nxY = nxY && (xOff[i] & yOff[i]) == 0;
    nxNy = nxNy && (xOff[i] & yOn) == 0;
  }
  return xy || xNy || nxY || nxNy;
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Joined(const std::vector<int>& pins) {
  std::string text;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    // Gives "18", "18 e 19" or "17, 18 e 19": the last pin is joined by the conjunction, the ones
    // before by commas.
    text += (i == 0 ? "" : i + 1 == pins.size() ? " e " : ", ") + std::to_string(pins[i]);
  }
  return text;
}

std::string Named(int pin, const std::string& name) {
  // The parentheses matter beyond the wording: Run finds the fault belonging to an output by
  // looking for its name in them.
  return "pino " + std::to_string(pin) + " (" + name + ")";
}

// One output's place in a mode.
// One output (or, with output -1, one input past the dedicated pins) to be given a pin.
struct TPinItem {
  // The -1 stands for some input without saying which; AssignPins decides that after the matching.
  int output = -1;
  std::vector<int> pins; // allowed, preferred first
};

// An output block as one mode sees it. The block pointer leads into the device's static layout, so
// slots may be copied freely.
struct TSlot {
  const TBlock* block = nullptr;
  int column = -1; // the pin's column in this mode, -1 none
  bool feedback = false; // an output there can be read back
};

// The outcome of one mode. It counts as a fit when faults is empty; modeFaults is the part of
// faults that ranks modes against each other in Run.
struct TAttempt {
  TMode mode = TMode::mdSimple;
  const TLayout* layout = nullptr;
  std::vector<std::string> faults;
  int modeFaults = 0; // what the mode cannot do at all (registers, enables)
  // 0 while the output has no pin; Run relies on this to list the unplaced ones.
  std::vector<int> outputPin; // per output
  std::vector<int> linePin;   // per line, 0 when no pin reads it (a state line, or unused)
};

// Fits one problem to one device. Run must fill covered_, lineUsed_, stateOf_ and arsp_ before Try
// is called, as the matching and the fuse writing read them. After that only ShareThroughPins
// changes covered_, between two rounds of modes.
class TFitter {
public:
  TFitter(const TFitProblem& problem, const TFitOptions& options, const TDevice& device)
      : problem_(problem), options_(options), device_(device) {}

  TFitResult Run();

private:
  bool V8() const { return device_.family == TFamily::fmGalV8; }
  // True when another output's terms take this one's pin as a line, so the pin needs a feedback
  // column.
  bool ReadBack(int output) const {
    return std::any_of(covered_.begin(), covered_.end(), [&](const TCovered& c) { return c.through == output; });
  }
  bool ShareThroughPins();
  // Terms of an output there: a 16V8/20V8 block less its enable row where it has one.
  int Capacity(const TBlock& block, TMode mode, bool registered) const;
  bool HasEnableRow(TMode mode, bool registered) const;
  std::vector<TSlot> Slots(const TLayout& layout) const;
  std::vector<int> DedicatedInputs(const TLayout& layout) const;
  TAttempt Try(const TLayout& layout);
  void AddModeFaults(const TLayout& layout, TAttempt& attempt) const;
  std::vector<bool> TakeAskedInputs(const TLayout& layout, const std::string& deviceText,
                                    TAttempt& attempt) const;
  std::vector<TPinItem> PinItems(const TLayout& layout, const std::vector<TSlot>& slots,
                                 const std::string& deviceText, int extraInputs,
                                 const std::vector<bool>& pinTaken, TAttempt& attempt) const;
  bool MatchPins(const std::vector<TPinItem>& items, std::vector<int>& owner) const;
  void AssignPins(const std::vector<TPinItem>& items, const std::vector<int>& owner,
                  const std::vector<int>& dedicated, std::vector<bool>& pinTaken,
                  TAttempt& attempt) const;
  std::string TermsHelp(int terms, bool tristate) const;
  void Build(const TAttempt& attempt, TFitResult& result) const;
  void Row(std::vector<std::uint8_t>& fuses, int row, const logic::TCube& cube,
           const TAttempt& attempt, int through = -1) const;

  // References, not copies: the problem, the options and the device must outlive the fitter.
  const TFitProblem& problem_;
  const TFitOptions& options_;
  const TDevice& device_;
  // One entry per output, in the order of problem_.outputs.
  std::vector<TCovered> covered_;
  // Lines that need a pin or a register to read from. Besides those in terms it holds lines with
  // an asked pin, the reset input, and all lines under promLayout.
  std::vector<bool> lineUsed_;
  std::vector<int> stateOf_; // per line: the output whose register it reads, -1 none
  std::optional<std::vector<logic::TCube>> arsp_[2]; // the AR and SP covers, when given
};

// Whether the block's first row is an enable term. On a 22V10 it is for any output; on a V8 it
// depends on the mode, and in registered mode on the output, since registers there follow the /OE
// pin.
bool TFitter::HasEnableRow(TMode mode, bool registered) const {
  if (!V8()) return true;
  if (mode == TMode::mdSimple) return false;
  if (mode == TMode::mdRegistered) return !registered;
  return true;
}

int TFitter::Capacity(const TBlock& block, TMode mode, bool registered) const {
  // A 17-row 22V10 block gives 16 terms. A V8 block of 8 gives 8 in simple mode, 7 in complex, and
  // in registered mode 8 for a register and 7 for a combinational output.
  return block.rows - (HasEnableRow(mode, registered) ? 1 : 0);
}

// Keeps the order of the layout's blocks, highest pin first, which PinItems uses as its preference
// and as the PROM order.
std::vector<TSlot> TFitter::Slots(const TLayout& layout) const {
  std::vector<TSlot> slots;
  for (const TBlock& block : layout.blocks) {
    TSlot slot{&block, layout.column[static_cast<std::size_t>(block.pin)], false};
    // In simple mode a column on an output pin serves that pin as an input; an output placed there
    // is not read back.
    slot.feedback = slot.column >= 0 && layout.mode != TMode::mdSimple;
    slots.push_back(slot);
  }
  return slots;
}

// Pins that feed the array and have no output block. For a GAL22V10 that is 2-11, 13 and 1, twelve
// in all; for a GAL16V8 in registered mode 2-9, eight.
std::vector<int> TFitter::DedicatedInputs(const TLayout& layout) const {
  std::vector<int> pins;
  for (int pin = 2; pin <= device_.pins; ++pin) {
    const bool output = std::any_of(layout.blocks.begin(), layout.blocks.end(),
                                    [&](const TBlock& block) { return block.pin == pin; });
    if (!output && layout.column[static_cast<std::size_t>(pin)] >= 0) pins.push_back(pin);
  }
  // Pin 1 goes last because inputs are handed out in this order: a 22V10's clock pin is then used
  // as an input only after the others run out.
  if (layout.column[1] >= 0) pins.push_back(1);
  return pins;
}

// The hint that ends a fault about too many terms; empty when there is nothing to add.
std::string TFitter::TermsHelp(int terms, bool tristate) const {
  if (V8()) {
    // Exactly 8 terms with an enable miss by one row: the enable takes the eighth row of a V8
    // block.
    if (tristate && terms <= 8) return "sem habilitação o pino teria 8";
    if (terms <= 16) return "o GAL22V10 tem até 16 nos pinos 18 e 19";
    return "nem o GAL22V10 (16 nos pinos 18 e 19) basta: divida a função entre dois pinos";
  }
  if (terms > 16) return "nenhum pino do GAL22V10 passa de 16: divida a função entre dois pinos";
  return "";
}

// One mode from start to end: what it cannot do, the pins asked for, the candidates, the matching,
// the assignment. It returns at the first stage that leaves faults the next cannot work with, so
// outputPin may still be all 0.
TAttempt TFitter::Try(const TLayout& layout) {
  TAttempt attempt;
  attempt.mode = layout.mode;
  attempt.layout = &layout;
  const std::string modeText = V8() ? std::string(" no modo ") + std::string(ModeName(layout.mode)) : "";
  const std::string deviceText = "o " + std::string(device_.name) + modeText;
  const std::size_t count = problem_.outputs.size();
  attempt.outputPin.assign(count, 0);
  attempt.linePin.assign(static_cast<std::size_t>(problem_.lines), 0);
  const std::vector<TSlot> slots = Slots(layout);
  AddModeFaults(layout, attempt);
  // Nothing about pins is worth reporting for a mode that lacks a needed feature.
  if (attempt.modeFaults > 0) return attempt;

  std::vector<bool> pinTaken = TakeAskedInputs(layout, deviceText, attempt);

  // Outputs and inputs past the dedicated pins matched to output pins (Kuhn's augmenting paths).
  const std::vector<int> dedicated = DedicatedInputs(layout);
  // Used lines still without a pin. A state line is not counted, because it comes from its
  // output's register and takes no input pin.
  int inputsLeft = 0;
  for (int line = 0; line < problem_.lines; ++line) {
    const auto l = static_cast<std::size_t>(line);
    if (lineUsed_[l] && stateOf_[l] < 0 && attempt.linePin[l] == 0) ++inputsLeft;
  }
  int freeDedicated = 0;
  for (const int pin : dedicated) freeDedicated += pinTaken[static_cast<std::size_t>(pin)] ? 0 : 1;
  // Inputs that must go to output pins. Ten unplaced inputs against the eight dedicated pins of a
  // GAL16V8 in registered mode leave 2, and they compete with the outputs in the matching.
  const int extraInputs = std::max(0, inputsLeft - freeDedicated);

  const std::vector<TPinItem> items = PinItems(layout, slots, deviceText, extraInputs, pinTaken, attempt);
  // Includes faults from the two steps above. They wait until here so that one attempt reports all
  // its pin and term faults together.
  if (!attempt.faults.empty()) return attempt;

  // Indexed by pin number, so one entry more than the pins, with index 0 unused.
  std::vector<int> owner(static_cast<std::size_t>(device_.pins) + 1, -1);
  const bool matched = MatchPins(items, owner);
  if (!matched) {
    int outputPins = static_cast<int>(slots.size());
    // The input count adds back the lines TakeAskedInputs already placed, as inputsLeft leaves
    // them out.
    attempt.faults.push_back(Plural(static_cast<int>(count), "saída", "saídas") + " e " +
                             Plural(inputsLeft + static_cast<int>(std::count_if(
                                                     attempt.linePin.begin(), attempt.linePin.end(),
                                                     [](int pin) { return pin != 0; })),
                                    "entrada", "entradas") +
                             ": " + deviceText + " tem " + std::to_string(dedicated.size()) +
                             " pinos só de entrada e " + std::to_string(outputPins) +
                             " de saída (que também podem ser entradas)" +
                             (V8() ? "; o GAL22V10 tem 12 e 10" : "; não cabe num GAL de 24 pinos"));
    return attempt;
  }
  AssignPins(items, owner, dedicated, pinTaken, attempt);
  return attempt;
}

// What the mode cannot do at all.
void TFitter::AddModeFaults(const TLayout& layout, TAttempt& attempt) const {
  const std::size_t count = problem_.outputs.size();
  // Records the text and raises modeFaults, which marks the mode as the wrong one rather than the
  // pins.
  const auto modeFault = [&](std::string text) {
    attempt.faults.push_back(std::move(text));
    ++attempt.modeFaults;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const TFitOutput& output = problem_.outputs[i];
    // An output that is never driven still needs an enable row, left all 0, so it counts as
    // tri-state too.
    const bool tristate = covered_[i].enable || covered_[i].enableNever;
    if (V8() && output.registered && layout.mode != TMode::mdRegistered) {
      modeFault(output.name + ": registrada; só o modo registrado tem registradores");
    }
    if (V8() && tristate && layout.mode == TMode::mdSimple) {
      modeFault(output.name + ": tem habilitação; o modo simples não tem (o complexo tem)");
    }
    // Added to faults without touching modeFaults: the limit of one enable term per pin is the
    // same in each mode and should not rank them.
    if (covered_[i].enableTerms > 1) {
      attempt.faults.push_back(output.name + ": a habilitação pede " +
                               Plural(covered_[i].enableTerms, "termo", "termos") + ", o " +
                               std::string(device_.name) + " tem 1 por pino");
    }
    if (V8() && output.registered && tristate) {
      modeFault(output.name + ": registrada com habilitação; no " + std::string(device_.name) +
                " as registradas seguem o pino /OE (o GAL22V10 tem um termo por pino)");
    }
  }
  // Holds for the device whatever the mode, so it turns up in each V8 attempt.
  if (!problem_.resetInput.empty() && V8()) {
    modeFault("reset assíncrono (" + problem_.resetInput + "): o " + std::string(device_.name) +
              " não tem; o GAL22V10 tem");
  }
  // k = 0 is the asynchronous reset and k = 1 the synchronous preset, the same order Run stores
  // them in and Build writes them.
  for (int k = 0; k < 2; ++k) {
    if (!arsp_[k]) continue;
    const char* what = k == 0 ? "AR (reset assíncrono)" : "SP (preset síncrono)";
    if (V8()) {
      modeFault(std::string(what) + ": o " + std::string(device_.name) + " não tem; o GAL22V10 tem");
    } else if (arsp_[k]->size() > 1) {
      attempt.faults.push_back(std::string(what) + ": " + Plural(static_cast<int>(arsp_[k]->size()), "termo", "termos") +
                               ", o " + std::string(device_.name) + " tem 1 (linha " +
                               std::to_string(k == 0 ? device_.resetRow : device_.presetRow) + ")");
    }
  }
}

// Pins asked for by the inputs; returns the pins they took.
std::vector<bool> TFitter::TakeAskedInputs(const TLayout& layout, const std::string& deviceText,
                                           TAttempt& attempt) const {
  // Marks pins claimed by inputs. PinItems then keeps outputs off them, and AssignPins adds the
  // outputs' pins to the same array.
  std::vector<bool> pinTaken(static_cast<std::size_t>(device_.pins) + 1, false);
  for (int line = 0; line < problem_.lines; ++line) {
    const int pin = problem_.linePins[static_cast<std::size_t>(line)];
    // Pin 0 means no wish. A wish on a state line is passed over, since that line has its output's
    // pin.
    if (pin == 0 || !lineUsed_[static_cast<std::size_t>(line)] || stateOf_[static_cast<std::size_t>(line)] >= 0) {
      continue;
    }
    const std::string& name = problem_.lineNames[static_cast<std::size_t>(line)];
    // The range must be tested before the column is looked up, as the pin number can come straight
    // from the options.
    if (pin < 1 || pin > device_.pins || layout.column[static_cast<std::size_t>(pin)] < 0) {
      std::string help;
      // Looks for another mode that reads the pin. Pin 1 asked for in the GAL16V8's registered
      // mode gets the hint that the simple mode does read it.
      for (const TLayout& other : device_.layouts) {
        if (&other != &layout && pin >= 1 && pin <= device_.pins &&
            other.column[static_cast<std::size_t>(pin)] >= 0) {
          help = " (no modo " + std::string(ModeName(other.mode)) + " é)";
          break;
        }
      }
      attempt.faults.push_back(Named(pin, name) + ": " + deviceText + " não o lê como entrada" +
                               help + "; outro pino de entrada");
      continue;
    }
    // The first line to ask keeps the pin; a later one becomes a fault rather than moving
    // elsewhere.
    if (pinTaken[static_cast<std::size_t>(pin)]) {
      attempt.faults.push_back(Named(pin, name) + ": o pino já tem outro sinal");
      continue;
    }
    pinTaken[static_cast<std::size_t>(pin)] = true;
    attempt.linePin[static_cast<std::size_t>(line)] = pin;
  }
  return pinTaken;
}

// What each output (then each input past the dedicated pins) may be matched to, preferred first.
std::vector<TPinItem> TFitter::PinItems(const TLayout& layout, const std::vector<TSlot>& slots,
                                        const std::string& deviceText, int extraInputs,
                                        const std::vector<bool>& pinTaken, TAttempt& attempt) const {
  // Each output leaves here either as an item with at least one candidate or as a fault. Try stops
  // on faults, so the items returned are matched only when they cover all outputs.
  const std::size_t count = problem_.outputs.size();
  const auto slotOf = [&](int pin) -> const TSlot* {
    for (const TSlot& slot : slots) {
      if (slot.block->pin == pin) return &slot;
    }
    return nullptr;
  };
  std::vector<TPinItem> items;
  int maxCapacity = 0;
  std::vector<int> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<int>(i);
  bool big = false;
  for (std::size_t i = 0; i < count; ++i) big = big || covered_[i].terms.size() > 8;
  // Block sizes differ on the 22V10 but not on a V8, where sorting would change nothing useful.
  // With no output above 8 terms every 22V10 block is large enough, and promLayout has an order of
  // its own.
  const bool byTerms = !V8() && big && !options_.promLayout;
  if (byTerms) {
    // Largest first, so that the big functions find the wide blocks before small ones settle
    // there.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return covered_[static_cast<std::size_t>(a)].terms.size() >
             covered_[static_cast<std::size_t>(b)].terms.size();
    });
  }
  // Being stable, this second sort brings outputs with an asked pin to the front and keeps the
  // order by terms within each group.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return (problem_.outputs[static_cast<std::size_t>(a)].pin != 0) >
           (problem_.outputs[static_cast<std::size_t>(b)].pin != 0);
  });
  std::vector<const TSlot*> preference;
  for (const TSlot& slot : slots) preference.push_back(&slot); // highest pin first
  if (byTerms) {
    // On a 22V10 this gives pins 19, 18, 20, 17, 21, 16, 22, 15, 23, 14: 17 rows down to 9, the
    // higher pin first among equals.
    std::stable_sort(preference.begin(), preference.end(), [](const TSlot* a, const TSlot* b) {
      return a->block->rows > b->block->rows;
    });
  }
  // Next slot to hand out under promLayout. Outputs with their own pin do not advance it, so the
  // first unpinned output gets the highest output pin, the second the one below.
  int promNext = 0;
  for (const int i : order) {
    const auto o = static_cast<std::size_t>(i);
    const TFitOutput& output = problem_.outputs[o];
    const bool tristate = covered_[o].enable || covered_[o].enableNever;
    // A register read by a state line, or an output another one reads through, can go only where
    // the pin has a feedback column.
    const bool needsFeedback = (output.registered && output.stateLine >= 0) || ReadBack(i);
    const int terms = static_cast<int>(covered_[o].terms.size());
    TPinItem item{i, {}};
    const auto allowed = [&](const TSlot& slot) {
      return !pinTaken[static_cast<std::size_t>(slot.block->pin)] &&
             terms <= Capacity(*slot.block, layout.mode, output.registered) &&
             (!needsFeedback || slot.feedback);
    };
    // Taken pins count too: this is the most the mode offers for such an output and is used just
    // in the fault text.
    for (const TSlot& slot : slots) {
      maxCapacity = std::max(maxCapacity, Capacity(*slot.block, layout.mode, output.registered));
    }
    // The pin from the source or the options comes first, then the PROM position; 0 leaves the
    // choice to the matching. Outputs beyond the number of slots also get 0.
    const int asked = output.pin != 0 ? output.pin
                      : options_.promLayout && promNext < static_cast<int>(slots.size())
                          ? slots[static_cast<std::size_t>(promNext)].block->pin
                          : 0;
    if (output.pin == 0 && options_.promLayout) ++promNext;
    if (asked != 0) {
      const TSlot* slot = slotOf(asked);
      if (slot == nullptr) {
        attempt.faults.push_back(Named(asked, output.name) + ": o " + std::string(device_.name) +
                                 " não tem saída nesse pino");
        continue;
      }
      const int capacity = Capacity(*slot->block, layout.mode, output.registered);
      // Tested before feedback and occupancy, so an output with several problems on its asked pin
      // reports the terms first.
      if (terms > capacity) {
        std::vector<int> better;
        // Pins of the same mode that would hold the terms, sorted for the message. On a 22V10 with
        // 14 terms asked at pin 23 they are 18 and 19 with 16 terms and 17 and 20 with 14.
        for (const TSlot& other : slots) {
          if (Capacity(*other.block, layout.mode, output.registered) >= terms) {
            better.push_back(other.block->pin);
          }
        }
        std::sort(better.begin(), better.end());
        std::string help = TermsHelp(terms, tristate);
        if (!better.empty() && !V8()) {
          help = (better.size() == 1 ? "o pino " : "os pinos ") + Joined(better) +
                 (better.size() == 1 ? " tem " : " têm ") +
                 std::to_string(Capacity(*slotOf(better.front())->block, layout.mode,
                                         output.registered)) + " ou mais";
        }
        attempt.faults.push_back(Named(asked, output.name) + ": " +
                                 Plural(terms, "termo", "termos") + ", " + deviceText + " tem " +
                                 std::to_string(capacity) + " nesse pino" +
                                 (help.empty() ? "" : "; " + help));
        continue;
      }
      if (needsFeedback && !slot->feedback) {
        attempt.faults.push_back(Named(asked, output.name) + ": lida de volta; " + deviceText +
                                 " não lê esse pino");
        continue;
      }
      if (pinTaken[static_cast<std::size_t>(asked)]) {
        attempt.faults.push_back(Named(asked, output.name) + ": o pino já tem outro sinal");
        continue;
      }
      // A single candidate makes the wish binding: augmenting paths can move other items away from
      // the pin, never this one to another.
      item.pins.push_back(asked);
    } else {
      // An output without a wish may use any slot that passes; the order of the list is the order
      // MatchPins tries.
      for (const TSlot* slot : preference) {
        if (allowed(*slot)) item.pins.push_back(slot->block->pin);
      }
      if (item.pins.empty()) {
        const std::string help = TermsHelp(terms, tristate);
        attempt.faults.push_back(output.name + ": " + Plural(terms, "termo", "termos") + ", " +
                                 deviceText + " tem até " + std::to_string(maxCapacity) +
                                 " por pino" + (help.empty() ? "" : "; " + help));
        continue;
      }
    }
    items.push_back(std::move(item));
  }
  for (int k = 0; k < extraInputs; ++k) {
    TPinItem item;
    // Outputs prefer the other end, so inputs and outputs meet as late as possible. The extra
    // inputs all get the same list, being interchangeable at this point.
    for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) { // lowest pin first
      if (slot->column >= 0 && !pinTaken[static_cast<std::size_t>(slot->block->pin)]) {
        item.pins.push_back(slot->block->pin);
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Whether every item got a pin; owner[pin] is the item holding it.
bool TFitter::MatchPins(const std::vector<TPinItem>& items, std::vector<int>& owner) const {
  // Pins visited in the current search. Without it two items wanting each other's pins would
  // recurse forever.
  std::vector<bool> seen;
  // A std::function because the lambda calls itself. It gives the item a pin if one is free or if
  // its owner can move: if A holds 19 but may also use 18, and B accepts 19 alone, B asks for 19,
  // A moves to 18 and B takes 19.
  std::function<bool(std::size_t)> augment = [&](std::size_t item) {
    for (const int pin : items[item].pins) {
      const auto p = static_cast<std::size_t>(pin);
      if (seen[p]) continue;
      seen[p] = true;
      if (owner[p] < 0 || augment(static_cast<std::size_t>(owner[p]))) {
        owner[p] = static_cast<int>(item);
        return true;
      }
    }
    return false;
  };
  bool matched = true;
  for (std::size_t item = 0; item < items.size(); ++item) {
    // A free pin first, so that earlier items keep the pins they prefer.
    const auto free = std::find_if(items[item].pins.begin(), items[item].pins.end(),
                                   [&](int pin) { return owner[static_cast<std::size_t>(pin)] < 0; });
    if (free != items[item].pins.end()) {
      owner[static_cast<std::size_t>(*free)] = static_cast<int>(item);
      continue;
    }
    // Cleared for each item, since a pin that was a dead end for one search may be open in the
    // next.
    seen.assign(owner.size(), false);
    // A failed search changes no owner, so the matches already made remain and the loop goes on.
    if (!augment(item)) matched = false;
  }
  return matched;
}

// Matched pins to outputs; the inputs left take free dedicated pins, then matched input slots.
void TFitter::AssignPins(const std::vector<TPinItem>& items, const std::vector<int>& owner,
                         const std::vector<int>& dedicated, std::vector<bool>& pinTaken,
                         TAttempt& attempt) const {
  // Output pins matched to inputs. They are held apart so that the lines use up the dedicated pins
  // first.
  std::vector<int> inputSlots;
  for (int pin = 1; pin <= device_.pins; ++pin) {
    const int item = owner[static_cast<std::size_t>(pin)];
    if (item < 0) continue;
    const int output = items[static_cast<std::size_t>(item)].output;
    if (output >= 0) {
      attempt.outputPin[static_cast<std::size_t>(output)] = pin;
      pinTaken[static_cast<std::size_t>(pin)] = true;
    } else {
      inputSlots.push_back(pin);
    }
  }
  // Free dedicated pins in DedicatedInputs order, then the matched output pins in ascending order.
  std::vector<int> inputPins;
  for (const int pin : dedicated) {
    if (!pinTaken[static_cast<std::size_t>(pin)]) inputPins.push_back(pin);
  }
  std::sort(inputSlots.begin(), inputSlots.end());
  inputPins.insert(inputPins.end(), inputSlots.begin(), inputSlots.end());
  std::size_t next = 0;
  for (int line = 0; line < problem_.lines; ++line) {
    const auto l = static_cast<std::size_t>(line);
    // The same test that counted inputsLeft in Try; the two must agree or the pins would not come
    // out even.
    if (!lineUsed_[l] || stateOf_[l] >= 0 || attempt.linePin[l] != 0) continue;
    // The index stays in range because Try asked for as many extra inputs as the free dedicated
    // pins fall short, and the matching succeeded for all of them.
    attempt.linePin[l] = inputPins[next++];
  }
}

// Writes one product term. All fuses start at 1, which disconnects the columns and makes the row
// constantly true; each literal then connects one column with a 0.
void TFitter::Row(std::vector<std::uint8_t>& fuses, int row, const logic::TCube& cube,
                  const TAttempt& attempt, int through) const {
  const auto base = static_cast<std::size_t>(row) * static_cast<std::size_t>(device_.columns);
  std::fill_n(fuses.begin() + static_cast<std::ptrdiff_t>(base), device_.columns, std::uint8_t{1});
  // Visits the set bits of care from the lowest up; care & (care - 1) clears the one just handled.
  for (std::uint32_t care = cube.care; care != 0; care &= care - 1) {
    const int line = std::countr_zero(care);
    bool high = (cube.value >> line) & 1;
    // This index is one past the real lines, so it must be caught before linePin and stateOf_ are
    // read with it.
    if (line == problem_.lines) { // another output's pin, read back at its level
      const int pin = attempt.outputPin[static_cast<std::size_t>(through)];
      const int column = attempt.layout->column[static_cast<std::size_t>(pin)];
      // The true level is at column, the complement at column + 1. A literal on pin 4 of the
      // simple GAL16V8 (column 8) clears fuse 8 of the row when high and fuse 9 when low.
      fuses[base + static_cast<std::size_t>(column + (high ? 0 : 1))] = 0;
      continue;
    }
    int pin = attempt.linePin[static_cast<std::size_t>(line)];
    const int state = stateOf_[static_cast<std::size_t>(line)];
    // A state line has no pin in linePin; its signal comes from the pin of the output that owns
    // the register.
    if (state >= 0) {
      pin = attempt.outputPin[static_cast<std::size_t>(state)];
      // A 22V10's register is read back as /Q; the pin is Q when active high.
      if (!V8() && covered_[static_cast<std::size_t>(state)].activeHigh) high = !high;
    }
    const int column = attempt.layout->column[static_cast<std::size_t>(pin)];
    fuses[base + static_cast<std::size_t>(column + (high ? 0 : 1))] = 0;
  }
}

// Called once the attempt has no faults. It works block by block, then writes the fuses common to
// the whole device.
void TFitter::Build(const TAttempt& attempt, TFitResult& result) const {
  const TLayout& layout = *attempt.layout;
  // A row of zeros connects each signal and its complement together, so it can never be true.
  // Unused rows thus need no writing.
  std::vector<std::uint8_t> fuses(static_cast<std::size_t>(device_.fuses), 0);
  const auto set = [&](int fuse, bool value) {
    fuses[static_cast<std::size_t>(fuse)] = value ? 1 : 0;
  };
  // A cube without literals: Row turns it into all ones, the constantly true term of a pin that is
  // always driven.
  const logic::TCube always{};
  // Remembers enable rows because one that is all 0 on purpose (never driven) looks like an unused
  // row when the row-enable fuses are set below.
  std::vector<bool> enableRows(static_cast<std::size_t>(device_.rows), false);
  for (const TBlock& block : layout.blocks) {
    int output = -1;
    for (std::size_t i = 0; i < problem_.outputs.size(); ++i) {
      if (attempt.outputPin[i] == block.pin) output = static_cast<int>(i);
    }
    const bool registered = output >= 0 && problem_.outputs[static_cast<std::size_t>(output)].registered;
    const bool enableRow = HasEnableRow(layout.mode, registered);
    if (V8()) {
      // AC1: simple 0 output / 1 input; complex always 1; registered 0 for a register.
      const bool ac1 = layout.mode == TMode::mdSimple ? output < 0
                       : layout.mode == TMode::mdComplex ? true
                                                         : !registered;
      set(device_.ac1Base + block.olmc, ac1);
    }
    if (output < 0) {
      // Unused or an input: every row 0, the pin not driven; a 22V10's
      // combinational form reads the pin back, not the register.
      if (!V8()) set(device_.s0s1Base + 2 * block.olmc + 1, true);
      // Leaves the rows at 0 and, on a V8, the XOR fuse too.
      continue;
    }
    const TCovered& covered = covered_[static_cast<std::size_t>(output)];
    if (V8()) {
      set(device_.xorBase + block.olmc, covered.activeHigh);
    } else {
      set(device_.s0s1Base + 2 * block.olmc, covered.activeHigh);
      set(device_.s0s1Base + 2 * block.olmc + 1, !registered);
    }
    int row = block.firstRow;
    if (enableRow) {
      enableRows[static_cast<std::size_t>(row)] = true;
      // For enableNever the row keeps its zeros, which holds the pin off.
      if (!covered.enableNever) Row(fuses, row, covered.enable ? *covered.enable : always, attempt);
      // Terms start after the enable row. The step here must agree with Capacity, which took one
      // row off for the same reason, or the last term would run into the next block.
      ++row;
    }
    // Rows of the block beyond the last term remain 0 and add nothing to the sum.
    for (const logic::TCube& term : covered.terms) Row(fuses, row++, term, attempt, covered.through);
  }
  if (V8()) {
    set(device_.synFuse, layout.mode != TMode::mdRegistered);
    set(device_.ac0Fuse, layout.mode != TMode::mdSimple);
    // A term row in use is enabled; the others (all 0, never true) switched
    // off; an enable row stays on, its fuses alone say when.
    for (int row = 0; row < device_.rows; ++row) {
      const auto base = static_cast<std::size_t>(row) * static_cast<std::size_t>(device_.columns);
      // A written row has at least one 1, since a term connects no more than one column of each
      // pair; all zeros therefore means the row was not used.
      const bool used = std::any_of(fuses.begin() + static_cast<std::ptrdiff_t>(base),
                                    fuses.begin() + static_cast<std::ptrdiff_t>(base) + device_.columns,
                                    [](std::uint8_t f) { return f != 0; });
      set(device_.ptBase + row, used || enableRows[static_cast<std::size_t>(row)]);
    }
  } else {
    for (int k = 0; k < 2; ++k) {
      // The single term is the only size to write: larger covers were refused by AddModeFaults.
      if (!arsp_[k] || arsp_[k]->size() != 1) continue; // none: the row stays never true
      const int row = k == 0 ? device_.resetRow : device_.presetRow;
      Row(fuses, row, arsp_[k]->front(), attempt);
      const bool registers = std::any_of(problem_.outputs.begin(), problem_.outputs.end(),
                                         [](const TFitOutput& output) { return output.registered; });
      result.notes.push_back(std::string(k == 0 ? "AR (reset assíncrono)" : "SP (preset síncrono)") +
                             ": 1 termo, na linha " + std::to_string(row) +
                             (registers ? "" : "; sem saída registrada, não age sobre nada"));
    }
  }
  // The reset by name: a one-literal term on its input pin, low for an active-low reset and high
  // otherwise. AddResetLine and Run's marking of the line see to it that the pin exists in
  // linePin.
  if (!V8() && !problem_.resetInput.empty()) {
    for (int line = 0; line < problem_.lines; ++line) {
      if (problem_.lineNames[static_cast<std::size_t>(line)] != problem_.resetInput) continue;
      logic::TCube reset{std::uint32_t{1} << line, problem_.resetActiveLow ? 0u : 1u << line};
      Row(fuses, device_.resetRow, reset, attempt);
    }
  }
  // A device without signature fuses is no obstacle to the fit; the text is dropped with a note.
  if (!problem_.signature.empty() && !SetSignature(fuses, device_, problem_.signature)) {
    result.notes.push_back("o " + std::string(device_.name) + " não tem assinatura: " +
                           problem_.signature + " fica de fora");
  }
  result.fuses = std::move(fuses);
}

// Outputs past the largest pin's terms tried again reading another output's
// pin (a function shared with it), each other combinational, always driven
// output in turn; the fewest terms kept. True when some output got fewer.
bool TFitter::ShareThroughPins() {
  // Reading a pin costs the minimiser one line more, so there must be room for it.
  if (problem_.lines + 1 > logic::kMaxInputs) return false;
  int largest = 0;
  for (const TBlock& block : device_.layouts.back().blocks) largest = std::max(largest, block.rows);
  // Terms of the widest block: 8 on a V8, and 17 rows less the enable, 16, on a 22V10.
  const int limit = V8() ? 8 : largest - 1;
  // One pair to test: output y reading the pin of x, with both polarities of the result.
  struct TTry {
    std::size_t y = 0, x = 0;
    logic::TCover high, low;
  };
  std::vector<TTry> tries;
  for (std::size_t y = 0; y < problem_.outputs.size(); ++y) {
    // Outputs from 8 terms up on a V8, or 16 up on a 22V10, are worth trying.
    if (static_cast<int>(covered_[y].terms.size()) <= limit - 1) continue; // fits anywhere beside an enable
    for (std::size_t x = 0; x < problem_.outputs.size(); ++x) {
      const TFitOutput& other = problem_.outputs[x];
      // The pin must show x's function at all times, so x may be neither registered nor switched
      // off by an enable.
      if (x == y || other.registered || other.enable || covered_[x].through >= 0) continue;
      if (!Implies(other, problem_.outputs[y], problem_.lines)) continue;
      tries.push_back({y, x, {}, {}});
    }
  }
  if (tries.empty()) return false;
  std::vector<std::function<void()>> tasks;
  for (TTry& each : tries) {
    // Each task keeps a reference to its element, so tries must be complete before this loop and
    // not grow after it.
    tasks.emplace_back([this, &t = each] {
      std::vector<std::uint64_t> on, dc;
      Through(problem_.outputs[t.y], problem_.outputs[t.x], problem_.lines, on, dc);
      t.high = logic::Minimise(on, dc, problem_.lines + 1, options_.cancel);
      t.low = logic::Minimise(Complement(on, dc, problem_.lines + 1), dc, problem_.lines + 1, options_.cancel);
    });
  }
  RunAll(tasks, options_.threads);
  bool better = false;
  // Results are taken in the order the pairs were made, not the order they finished, so the
  // outcome does not depend on the threads.
  for (const TTry& t : tries) {
    TCovered& y = covered_[t.y];
    // An output read by another reads none itself: no chains, no loops.
    const bool read = std::any_of(covered_.begin(), covered_.end(),
                                  [&](const TCovered& c) { return c.through == static_cast<int>(t.y); });
    if (read || covered_[t.x].through >= 0) continue;
    const bool high = t.high.cubes.size() <= t.low.cubes.size();
    const std::vector<logic::TCube>& cubes = high ? t.high.cubes : t.low.cubes;
    // Compared with y's current terms, which may already come from an earlier x: only a strictly
    // smaller cover replaces them, and of equal ones the first stays.
    if (cubes.size() >= y.terms.size()) continue;
    const bool readsPin = std::any_of(cubes.begin(), cubes.end(), [&](const logic::TCube& c) {
      return ((c.care >> problem_.lines) & 1) != 0;
    });
    // If no cube uses the added line there is nothing to read through, and setting through would
    // demand a feedback pin for no use.
    if (!readsPin) continue;
    y.terms = cubes;
    y.activeHigh = high;
    y.through = static_cast<int>(t.x);
    better = true;
  }
  return better;
}

// Minimise, mark the lines, try the modes, share pins if none fits, then describe the best
// attempt. Fuses are written only when that attempt has no faults; otherwise the result carries
// the rows and the reasons.
TFitResult TFitter::Run() {
  TFitResult result;
  result.device = &device_;
  result.notes = problem_.notes;
  covered_ = Minimise(problem_, options_);
  lineUsed_.assign(static_cast<std::size_t>(problem_.lines), false);
  // Reset and preset side by side, so one loop minimises both into arsp_.
  const std::optional<std::vector<std::uint64_t>>* tables[2] = {&problem_.reset, &problem_.preset};
  for (int k = 0; k < 2; ++k) {
    if (!*tables[k]) continue;
    arsp_[k] = logic::Minimise(**tables[k], {}, problem_.lines, options_.cancel).cubes;
    // The inputs of these terms need pins even when no output reads them.
    for (const logic::TCube& cube : *arsp_[k]) {
      for (int line = 0; line < problem_.lines; ++line) {
        if ((cube.care >> line) & 1) lineUsed_[static_cast<std::size_t>(line)] = true;
      }
    }
  }
  // Must be complete before the first Try: a line marked here is taken out of the inputs to be
  // placed.
  stateOf_.assign(static_cast<std::size_t>(problem_.lines), -1);
  for (std::size_t i = 0; i < problem_.outputs.size(); ++i) {
    const TFitOutput& output = problem_.outputs[i];
    if (output.registered && output.stateLine >= 0) {
      stateOf_[static_cast<std::size_t>(output.stateLine)] = static_cast<int>(i);
    }
    // The union of the lines in the enable and the terms. A line the minimiser dropped has no bit
    // here and takes no pin unless asked for below.
    std::uint32_t care = covered_[i].enable ? covered_[i].enable->care : 0;
    for (const logic::TCube& cube : covered_[i].terms) care |= cube.care;
    for (int line = 0; line < problem_.lines; ++line) {
      if ((care >> line) & 1) lineUsed_[static_cast<std::size_t>(line)] = true;
    }
  }
  for (int line = 0; line < problem_.lines; ++line) {
    const auto l = static_cast<std::size_t>(line);
    // An asked pin or the PROM layout reserves a pin for the line even if no term reads it.
    if (problem_.linePins[l] != 0 || options_.promLayout) lineUsed_[l] = true;
    if (problem_.lineNames[l] == problem_.resetInput && !problem_.resetInput.empty()) lineUsed_[l] = true;
  }
  std::vector<TAttempt> attempts;
  // Attempts go from the first layout on and stop at the first without faults, so a fit is the
  // last in the list. A mode given in the options skips the others.
  const auto tryModes = [&] {
    attempts.clear();
    for (const TLayout& layout : device_.layouts) {
      if (options_.mode && *options_.mode != layout.mode) continue;
      attempts.push_back(Try(layout));
      if (attempts.back().faults.empty()) return true;
    }
    return false;
  };
  // Sharing comes after a full round has failed, as it costs more minimising and needs pins with
  // feedback. If it shortened any output, the modes are tried again from the first with the new
  // terms.
  if (!tryModes() && ShareThroughPins()) {
    (void)tryModes();
    for (std::size_t i = 0; i < covered_.size(); ++i) {
      if (covered_[i].through < 0) continue;
      result.notes.push_back(problem_.outputs[i].name + " lê o pino de " +
                             problem_.outputs[static_cast<std::size_t>(covered_[i].through)].name +
                             ": " + Plural(static_cast<int>(covered_[i].terms.size()), "termo", "termos"));
    }
  }
  // Happens when the options ask for a mode the device does not have, so options_.mode is certain
  // to hold a value here.
  if (attempts.empty()) {
    result.faults.push_back("o " + std::string(device_.name) + " não tem o modo " +
                            std::string(ModeName(*options_.mode)));
    return result;
  }
  // The attempt to report: fewest mode faults, then fewest faults. Complex with 0 and 3 beats
  // simple with 1 and 1. The comparison is strict, so the earlier mode wins a tie, and a fit, at 0
  // and 0, beats any other.
  const TAttempt* best = &attempts.front();
  for (const TAttempt& attempt : attempts) {
    if (std::pair(attempt.modeFaults, attempt.faults.size()) <
        std::pair(best->modeFaults, best->faults.size())) {
      best = &attempt;
    }
  }
  result.mode = best->mode;
  const TLayout& layout = *best->layout;
  // Going by blocks lists the outputs from the highest pin down, whatever their order in the
  // problem.
  for (const TBlock& block : layout.blocks) {
    for (std::size_t i = 0; i < problem_.outputs.size(); ++i) {
      if (best->outputPin[i] != block.pin) continue;
      const TFitOutput& output = problem_.outputs[i];
      const TCovered& covered = covered_[i];
      TFitRow row;
      row.pin = block.pin;
      row.name = output.name;
      row.role = output.registered ? TFitRole::frRegistered
                 : covered.enable || covered.enableNever ? TFitRole::frTristate
                                                         : TFitRole::frOutput;
      row.termsUsed = static_cast<int>(covered.terms.size());
      row.termsAvailable = Capacity(block, layout.mode, output.registered);
      row.activeHigh = covered.activeHigh;
      row.feedback = (output.registered && output.stateLine >= 0) || ReadBack(static_cast<int>(i));
      result.outputs.push_back(std::move(row));
    }
  }
  std::vector<TPinName> names;
  for (int line = 0; line < problem_.lines; ++line) {
    const int pin = best->linePin[static_cast<std::size_t>(line)];
    if (pin == 0) continue;
    TFitRow row;
    row.pin = pin;
    row.name = problem_.lineNames[static_cast<std::size_t>(line)];
    row.role = TFitRole::frInput;
    result.inputs.push_back(row);
  }
  const bool anyRegistered = std::any_of(problem_.outputs.begin(), problem_.outputs.end(),
                                         [](const TFitOutput& o) { return o.registered; });
  // Adds the clock or /OE as an input row, under the name the source gave that pin if there is
  // one, otherwise the default.
  const auto special = [&](int pin, TFitRole role, const char* name) {
    if (pin == 0) return;
    for (TFitRow& row : result.inputs) {
      if (row.pin == pin) return; // a 22V10's pin 1 read as an input too keeps its name
    }
    TFitRow row;
    row.pin = pin;
    row.role = role;
    row.name = name;
    for (const TPinName& other : problem_.otherPins) {
      if (other.pin == pin) row.name = other.name;
    }
    result.inputs.push_back(row);
  };
  // Without registered outputs neither pin has a function to report, even in a layout that defines
  // them.
  if (anyRegistered) {
    special(layout.clockPin, TFitRole::frClock, "CLK");
    special(layout.enablePin, TFitRole::frOutputEnable, "/OE");
  }
  std::sort(result.inputs.begin(), result.inputs.end(),
            [](const TFitRow& a, const TFitRow& b) { return a.pin < b.pin; });
  // Outputs that did get a pin already have their rows; the rest are added below so that the
  // caller sees all of them.
  if (!best->faults.empty()) {
    result.faults = best->faults;
    // A row for each output not placed, with the fault that names it.
    for (std::size_t i = 0; i < problem_.outputs.size(); ++i) {
      if (best->outputPin[i] != 0) continue;
      const TFitOutput& output = problem_.outputs[i];
      TFitRow row;
      row.pin = output.pin;
      row.name = output.name;
      row.role = output.registered ? TFitRole::frRegistered
                 : covered_[i].enable || covered_[i].enableNever ? TFitRole::frTristate
                                                                 : TFitRole::frOutput;
      row.termsUsed = static_cast<int>(covered_[i].terms.size());
      for (const TBlock& block : layout.blocks) {
        const int capacity = Capacity(block, layout.mode, output.registered);
        // For an output without a wish the largest capacity in the mode is shown; for one with a
        // pin, that block's own. It stays at its default if no block has the pin.
        if (output.pin == 0 ? capacity > row.termsAvailable : block.pin == output.pin) {
          row.termsAvailable = capacity;
        }
      }
      row.activeHigh = covered_[i].activeHigh;
      for (const std::string& fault : best->faults) {
        // Fault texts name an output in two ways, "pino 19 (X)" through Named or "X:" at the
        // start, and both are looked for. The first that matches is kept.
        if (fault.find("(" + output.name + ")") != std::string::npos || fault.starts_with(output.name + ":")) {
          row.fault = fault;
          break;
        }
      }
      result.outputs.push_back(std::move(row));
    }
    return result;
  }
  // Needs outputPin and linePin complete, which an attempt without faults guarantees.
  Build(*best, result);
  // Inputs, clock, /OE and outputs in one list by pin number, for the fuse file's writer.
  for (const TFitRow& row : result.inputs) names.push_back({row.name, row.pin});
  for (const TFitRow& row : result.outputs) names.push_back({row.name, row.pin});
  std::sort(names.begin(), names.end(),
            [](const TPinName& a, const TPinName& b) { return a.pin < b.pin; });
  result.write.pinNames = std::move(names);
  // Set on this path alone, after the fuses are written.
  result.fits = true;
  return result;
}

} // namespace

// Writes eight characters, the highest bit of each first: 'A' (0x41) becomes 0 1 0 0 0 0 0 1.
// Shorter text is filled with zero bytes and anything past the eighth character is ignored.
// Returns false, touching nothing, when the device has no signature.
bool SetSignature(std::vector<std::uint8_t>& fuses, const TDevice& device, std::string_view text) {
  if (device.signatureBase < 0) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    const auto byte = static_cast<std::uint8_t>(i < text.size() ? text[i] : 0);
    for (int bit = 0; bit < 8; ++bit) {
      fuses[static_cast<std::size_t>(device.signatureBase) + 8 * i + static_cast<std::size_t>(bit)] =
          (byte >> (7 - bit)) & 1;
    }
  }
  return true;
}

namespace {

// A table over one line more, which it does not depend on.
std::vector<std::uint64_t> Doubled(const std::vector<std::uint64_t>& table, int lines) {
  // An empty table stands for no points and stays empty.
  if (table.empty()) return table;
  // From six lines up the table is whole words, so the upper half is a plain copy appended to it.
  if (lines >= 6) {
    std::vector<std::uint64_t> doubled = table;
    doubled.insert(doubled.end(), table.begin(), table.end());
    return doubled;
  }
  // Below six lines both halves fit in one word: with 2 lines the table 0110 becomes 0110 0110. At
  // 5 lines the shift is 32, still within the word.
  const unsigned points = 1u << lines;
  const std::uint64_t low = table[0] & ((std::uint64_t{1} << points) - 1);
  return {low | (low << points)};
}

// The reset input, when no equation reads it, as a line of its own: it needs a pin.
void AddResetLine(TFitProblem& problem) {
  if (problem.resetInput.empty() || problem.lines >= logic::kMaxInputs ||
      std::find(problem.lineNames.begin(), problem.lineNames.end(), problem.resetInput) !=
          problem.lineNames.end()) {
    return;
  }
  // All tables must grow together, since they share one line count. The new line is the highest,
  // so the existing points keep their addresses.
  for (TFitOutput& output : problem.outputs) {
    output.on = Doubled(output.on, problem.lines);
    output.dc = Doubled(output.dc, problem.lines);
    if (output.enable) *output.enable = Doubled(*output.enable, problem.lines);
  }
  if (problem.reset) *problem.reset = Doubled(*problem.reset, problem.lines);
  if (problem.preset) *problem.preset = Doubled(*problem.preset, problem.lines);
  problem.lineNames.push_back(problem.resetInput);
  // Pin 0 leaves the place to the fitter, unless the options name one later.
  problem.linePins.push_back(0);
  ++problem.lines;
}

} // namespace

// Checks what can be refused without minimising, cheapest first, then applies the options to a
// copy and runs the fitter. Each refusal returns with one kind of fault and no fuses.
TFitResult Fit(const TFitProblem& problem, const TFitOptions& options) {
  TFitResult result;
  const TDevice* device = FindDevice(options.part);
  // PALs are known to FindDevice for their layouts, but this fitter writes GALs only.
  if (device == nullptr || device->family == TFamily::fmPal) {
    result.faults.push_back((device == nullptr ? "peça desconhecida: " : "não é um GAL: ") +
                            options.part + " (jed escreve GAL16V8, GAL20V8 e GAL22V10)");
    return result;
  }
  // Faults found while the problem was built end the fit before any work; the device is filled in
  // so the report can name it.
  if (!problem.faults.empty()) {
    result.device = device;
    result.faults = problem.faults;
    return result;
  }
  if (problem.outputs.empty()) {
    result.device = device;
    result.faults.push_back("nenhuma saída para o " + std::string(device->name));
    return result;
  }
  // The first layout is enough for the count, since a device's modes have the same number of
  // output blocks.
  if (problem.outputs.size() > device->layouts.front().blocks.size()) {
    result.device = device;
    result.faults.push_back(std::to_string(problem.outputs.size()) + " saídas: o " +
                            std::string(device->name) + " tem " +
                            std::to_string(device->layouts.front().blocks.size()) +
                            (device->family == TFamily::fmGalV8 ? "; o GAL22V10 tem 10" : ""));
    return result;
  }
  // A signature given in the options is refused when too long, whereas one from the source is cut
  // below with a note.
  if (options.signature.size() > 8) {
    result.device = device;
    result.faults.push_back("assinatura de " + std::to_string(options.signature.size()) +
                            " caracteres: cabem 8");
    return result;
  }
  TFitProblem withOptions = problem;
  // Before the pins are applied, so that the options can also place the reset input by name.
  AddResetLine(withOptions);
  if (!options.signature.empty()) withOptions.signature = options.signature;
  if (withOptions.signature.size() > 8) {
    withOptions.notes.push_back("assinatura cortada em 8 caracteres: " + withOptions.signature.substr(0, 8));
    withOptions.signature.resize(8);
  }
  // A name may be both a line and an output, as with a register read back, so both lists are
  // searched to the end and each match gets the pin.
  for (const TPinName& given : options.pins) {
    bool found = false;
    for (std::size_t line = 0; line < withOptions.lineNames.size(); ++line) {
      if (withOptions.lineNames[line] == given.name) {
        withOptions.linePins[line] = given.pin;
        found = true;
      }
    }
    for (TFitOutput& output : withOptions.outputs) {
      if (output.name == given.name) {
        output.pin = given.pin;
        found = true;
      }
    }
    if (!found) {
      result.device = device;
      result.faults.push_back("--pins: nome desconhecido: " + given.name);
      return result;
    }
  }
  // withOptions and options are held by reference and live until Run returns.
  TFitter fitter(withOptions, options, *device);
  return fitter.Run();
}

// Turns minimiser-independent logic into a fit problem: address lines become inputs, and each data
// bit with a function becomes an output. Pins stay 0 for the fitter or the options to choose.
TFitProblem ProblemOfLogic(const logic::TLogic& logic, const std::vector<bool>& activeLow) {
  TFitProblem problem;
  problem.lines = logic.shape.addressLines;
  problem.lineNames = logic.names.address;
  // Surplus names are dropped and missing ones come out empty, to be replaced by A0, A1 and so on.
  problem.lineNames.resize(static_cast<std::size_t>(problem.lines));
  for (int line = 0; line < problem.lines; ++line) {
    std::string& name = problem.lineNames[static_cast<std::size_t>(line)];
    if (name.empty()) name = "A" + std::to_string(line);
  }
  problem.linePins.assign(static_cast<std::size_t>(problem.lines), 0);
  const std::size_t words = logic::TruthWords(problem.lines);
  for (std::size_t bit = 0; bit < logic.bits.size(); ++bit) {
    const logic::TBitFunction& function = logic.bits[bit];
    // Skipped bits mean an output's index need not be its data bit; for that reason names,
    // polarity and registers are looked up by bit.
    if (!function.given) continue;
    TFitOutput output;
    // The part before the first dot is kept, so "Q0.d" gives Q0. Without a dot find returns npos
    // and the whole name stays.
    output.name = bit < logic.names.data.size() && !logic.names.data[bit].empty()
                      ? logic.names.data[bit].substr(0, logic.names.data[bit].find('.'))
                      : "D" + std::to_string(bit);
    output.on = function.on;
    // Tables are brought to the full word count, as the fitter's loops take their length from on.
    output.on.resize(words, 0);
    // When dcKeepsOn is set the free points are not passed on, and the minimiser has to keep the
    // on table as it stands.
    if (!function.dcKeepsOn) {
      output.dc = function.dc;
      if (!output.dc.empty()) output.dc.resize(words, 0);
    }
    // Bits beyond the end of activeLow count as active high, so an empty vector is a valid
    // argument.
    output.preferLow = bit < activeLow.size() && activeLow[bit];
    for (const logic::TRegister& reg : logic.sequential.registers) {
      if (reg.dataBit == static_cast<int>(bit)) {
        output.registered = true;
        output.stateLine = reg.stateLine;
        // The register's own name replaces the one taken from the data bit.
        output.name = reg.name;
      }
    }
    problem.outputs.push_back(std::move(output));
  }
  problem.resetInput = logic.sequential.resetInput;
  problem.resetActiveLow = logic.sequential.resetActiveLow;
  return problem;
}

} // namespace prombin::fusemap::detail

namespace prombin::fusemap {

TFitResult FitLogic(const logic::TLogic& logic, const TFitOptions& options) {
  // The empty list states no polarity, so a tie in terms goes to active high.
  return detail::Fit(detail::ProblemOfLogic(logic, {}), options);
}

// Treats a memory image as one truth table per data bit, then follows the same path as written
// equations.
TFitResult FitImage(std::span<const std::uint8_t> image, const logic::TChipShape& shape,
                    const TFitOptions& options) {
  logic::TLogic logic;
  logic.shape = shape;
  logic.names = logic::DefaultNames(shape.addressLines, shape.dataBits);
  const std::size_t size = std::size_t{1} << shape.addressLines;
  const std::size_t words = logic::TruthWords(shape.addressLines);
  for (int bit = 0; bit < shape.dataBits; ++bit) {
    logic::TBitFunction function;
    function.given = true;
    function.on.assign(words, 0);
    // Bit `bit` of byte a becomes point a: byte 70 lands in word 1, bit 6. The second bound keeps
    // a short image from being read past its end.
    for (std::size_t a = 0; a < size && a < image.size(); ++a) {
      if ((image[a] >> bit) & 1) function.on[a / 64] |= std::uint64_t{1} << (a % 64);
    }
    logic.bits.push_back(std::move(function));
  }
  detail::TFitProblem problem = detail::ProblemOfLogic(logic, {});
  // The wrong size is recorded as a problem fault, so Fit still checks the part first and then
  // returns without minimising.
  if (image.size() != size) {
    problem.faults.push_back("a imagem tem " + std::to_string(image.size()) + " bytes; a forma pede " +
                             std::to_string(size));
  }
  return detail::Fit(problem, options);
}

std::string_view RoleName(TFitRole role) {
  switch (role) {
  case TFitRole::frInput: return "entrada";
  case TFitRole::frOutput: return "saída";
  case TFitRole::frTristate: return "tri-state";
  case TFitRole::frRegistered: return "registrada";
  case TFitRole::frClock: return "clock";
  case TFitRole::frOutputEnable: return "/OE";
  }
  return "";
}

// Plain text in a fixed order: device, inputs, outputs, total, notes, faults. It works for failed
// fits too, including one where no device was found.
std::string FitReport(const TFitResult& result) {
  std::string text;
  if (result.device != nullptr) {
    text += std::string(result.device->name);
    // The mode is printed for the V8 family only, as the 22V10 has a single layout.
    if (result.device->family == TFamily::fmGalV8) text += ", modo " + std::string(ModeName(result.mode));
    text += "\n";
  }
  for (const TFitRow& row : result.inputs) {
    text += "  pino " + std::to_string(row.pin) + " " + row.name + ": " + std::string(RoleName(row.role)) + "\n";
  }
  int used = 0, available = 0;
  for (const TFitRow& row : result.outputs) {
    // Pin 0 marks an output that was neither placed nor given a pin.
    text += (row.pin == 0 ? std::string("  sem pino ") : "  pino " + std::to_string(row.pin) + " ") +
            row.name + ": " + std::string(RoleName(row.role)) + (row.activeHigh ? ", ativa alta" : ", ativa baixa") +
            (row.feedback ? ", lida de volta" : "") + ", " + std::to_string(row.termsUsed) + " de " +
            std::to_string(row.termsAvailable) + " termos\n";
    // The totals cover the listed outputs, not the whole device: two outputs using 3 of 8 and 5 of
    // 7 give 8 of 15.
    used += row.termsUsed;
    available += row.termsAvailable;
  }
  if (!result.outputs.empty()) {
    text += "  termos: " + std::to_string(used) + " de " + std::to_string(available) + "\n";
  }
  for (const std::string& note : result.notes) text += "nota: " + note + "\n";
  for (const std::string& fault : result.faults) text += "não cabe: " + fault + "\n";
  return text;
}

} // namespace prombin::fusemap
