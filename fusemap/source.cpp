// A decoded map as a GALasm or CUPL source that prombin's logic reader reads
// back, and as the image of a combinational part.

#include "fusemap/fusemap.h"

#include <algorithm>
#include <cctype>

namespace prombin::fusemap {
namespace {

// A clock pin that also feeds the array takes an input's name, such as I1, since terms read it by
// that name; CLK is kept for a pure clock.
std::string DefaultName(const TPin& p) {
  switch (p.role) {
  // Ground is pin 10 of a 20-pin package and pin 12 of a 24-pin one, so the other power pin comes
  // out as VCC.
  case TPinRole::prPower: return p.pin == 10 || p.pin == 12 ? "GND" : "VCC";
  case TPinRole::prClock: return p.alsoInput ? "I" + std::to_string(p.pin) : "CLK";
  case TPinRole::prOutputEnable: return "OE";
  case TPinRole::prOutput: return "O" + std::to_string(p.pin);
  case TPinRole::prInput: return "I" + std::to_string(p.pin);
  case TPinRole::prUnused: return "NC";
  }
  return "NC";
}

// The GAL whose layout a source of this device declares.
std::string GalOf(const TDevice& d) {
  if (d.family == TFamily::fmGal22V10) return "GAL22V10";
  return d.pins == 20 ? "GAL16V8" : "GAL20V8";
}

// Swaps the name's first three letters for a 'g' or a 'p': GAL16V8 becomes g16v8. A 22V10 is told
// apart by its fuses instead, as a map with a signature is written as g22v10. substr throws on a
// name shorter than three letters.
std::string CuplDevice(const TDevice& d) {
  std::string n(d.name);
  if (d.family == TFamily::fmGal22V10) return d.signatureBase >= 0 ? "g22v10" : "p22v10";
  std::string lower;
  for (char c : n) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (d.family == TFamily::fmGalV8) return "g" + lower.substr(3);
  return "p" + lower.substr(3);
}

struct TSigns {
  const char* notSign;
  const char* andSign;
  const char* orSign;
  const char* end;
};

// The constructor settles all pin names first, so that declarations and equations agree on them;
// Run then appends the source to text_. Since text_ isn't cleared, a writer serves for one Run.
class TSourceWriter {
public:
  TSourceWriter(const TDecoded& d, TSourceStyle style)
      : d_(d), cupl_(style == TSourceStyle::ssCupl),
        s_(cupl_ ? TSigns{"!", " & ", "# ", ";"} : TSigns{"/", " * ", "+ ", ""}) {
    // Power pins are GND and VCC whatever NOTE PINS calls them: the sources' readers know them so.
    for (const auto& p : d.pins)
      names_.push_back(p.name.empty() || p.role == TPinRole::prPower ? DefaultName(p) : p.name);
    // A default name a given one already took (NOTE PINS calling pin 2 "O19") gets a '_' more.
    auto upper = [](std::string n) {
      // The cast to unsigned char matters because toupper is undefined for negative values, which
      // letters outside ASCII give where char is signed.
      for (auto& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return n;
    };
    for (std::size_t i = 0; i < names_.size(); ++i) {
      const TPin& p = d.pins[i];
      // Given names stay as they are and only defaults yield. NC may repeat, as it stands for no
      // signal.
      if (!p.name.empty() || names_[i] == "NC" || p.role == TPinRole::prPower) continue;
      // Tries again after each '_', since the longer name may be taken too: with O19 and O19_ both
      // given elsewhere, the default ends as O19__. Case is ignored in the comparison.
      for (bool taken = true; taken;) {
        taken = false;
        for (std::size_t j = 0; j < names_.size(); ++j)
          if (j != i && upper(names_[j]) == upper(names_[i])) taken = true;
        if (taken) names_[i] += "_";
      }
    }
  }

  std::string Run() {
    cupl_ ? Cupl() : Galasm();
    return text_;
  }

private:
  // Relies on d.pins being in pin order from pin 1, because names_ is filled by position: pin 1 is
  // element 0.
  const std::string& Name(int pin) const { return names_[static_cast<std::size_t>(pin - 1)]; }

  std::string Term(const TTerm& t) const {
    // A product of no literals is always true, so it is written as the style's constant for 1.
    if (t.literals.empty()) return cupl_ ? "1" : "VCC";
    std::string s;
    for (std::size_t i = 0; i < t.literals.size(); ++i) {
      if (i > 0) s += s_.andSign;
      if (t.literals[i].negated) s += s_.notSign;
      s += Name(t.literals[i].pin);
    }
    return s;
  }

  // "left = t1\n    + t2" ending with the style's end.
  void Equation(const std::string& left, const std::vector<TTerm>& terms) {
    // The pad is left's length plus one, and the two characters of orSign bring it to the width of
    // "left = ", so later terms line up under the first.
    std::string pad(left.size() + 1, ' ');
    text_ += left + " = ";
    // A sum without terms is always false, the opposite of a term without literals.
    if (terms.empty()) text_ += cupl_ ? "0" : "GND";
    for (std::size_t i = 0; i < terms.size(); ++i) {
      if (i > 0) text_ += "\n" + pad + s_.orSign;
      text_ += Term(terms[i]);
    }
    text_ += std::string(s_.end) + "\n";
  }

  // Sorts pointers rather than outputs, which leaves the decoded map untouched and gives a source
  // in pin order. The suffixes come from the caller because the two styles spell them differently.
  void Outputs(const char* reg, const char* oe, const char* ar, const char* sp) {
    std::vector<const TOutput*> byPin;
    for (const auto& o : d_.outputs) byPin.push_back(&o);
    std::sort(byPin.begin(), byPin.end(),
              [](const TOutput* a, const TOutput* b) { return a->pin < b->pin; });
    for (const TOutput* output : byPin) {
      const TOutput& o = *output;
      // The polarity goes on the left side, so the terms are written just as decoded: an
      // active-low output on pin 19 gives "/O19 = ..." in GALasm and "!O19 = ..." in CUPL.
      std::string left = (o.activeHigh ? "" : s_.notSign) + Name(o.pin) + (o.registered ? reg : "");
      Equation(left, o.terms);
      // An enable that is present but has no terms still gets an equation, with the constant 0; an
      // absent one gets none.
      if (o.enable) Equation(Name(o.pin) + oe, *o.enable);
    }
    // Reset and preset are a single product each, wrapped here as a sum of one term.
    if (d_.reset) Equation(ar, {*d_.reset});
    if (d_.preset) Equation(sp, {*d_.preset});
  }

  void Galasm() {
    const TDevice& dev = *d_.device;
    text_ += GalOf(dev) + "\n";
    text_ += Signature("PROMBIN") + "\n\n";
    for (int pin = 1; pin <= dev.pins; ++pin) {
      text_ += Name(pin);
      // Breaks the pin list after each half of the package: after pins 12 and 24 on a 24-pin part.
      text_ += pin == dev.pins / 2 || pin == dev.pins ? "\n" : " ";
    }
    text_ += "\n";
    Outputs(".R", ".E", "AR", "SP");
    // The first line names the GAL whose layout is used, so the device the map was really decoded
    // for is recorded here.
    text_ += "\nDESCRIPTION\n\n" + std::string(dev.name) + ", modo " + std::string(ModeName(d_.mode)) +
             ": equações lidas de um mapa de fusíveis por prombin.\n";
  }

  void Cupl() {
    const TDevice& dev = *d_.device;
    text_ += "/* " + std::string(dev.name) + ", modo " + std::string(ModeName(d_.mode)) +
             ": equações lidas de um mapa de fusíveis por prombin */\n";
    text_ += "Name     " + Signature("prombin") + ";\n";
    text_ += "Device   " + CuplDevice(dev) + ";\n\n";
    for (const auto& p : d_.pins) {
      if (p.role == TPinRole::prPower || p.role == TPinRole::prUnused) continue;
      text_ += "PIN " + std::to_string(p.pin) + " = " + Name(p.pin) + ";\n";
    }
    text_ += "\n";
    // CUPL gives a 22V10's reset and preset through any registered output.
    std::string reg;
    for (const auto& o : d_.outputs)
      if (o.registered) {
        reg = Name(o.pin);
        break;
      }
    // The temporary strings behind c_str() live until the end of this full expression, so the
    // pointers hold throughout the call.
    Outputs(".d", ".oe", (reg + ".ar").c_str(), (reg + ".sp").c_str());
  }

  // The signature's letters and digits, or otherwise when it has none.
  std::string Signature(const char* otherwise) const {
    std::string c;
    for (std::uint8_t b : d_.signatureBytes)
      if (std::isalnum(b)) c += static_cast<char>(b);
    return c.empty() ? otherwise : c;
  }

  // Held by reference: the decoded map must outlive the writer.
  const TDecoded& d_;
  // Must stay declared before s_, whose initializer reads it; members are initialized in
  // declaration order.
  bool cupl_;
  TSigns s_;
  std::vector<std::string> names_;
  std::string text_;
};

} // namespace

std::string WriteSource(const TDecoded& decoded, TSourceStyle style) {
  return TSourceWriter(decoded, style).Run();
}

TImageOfMap ImageOfMap(const TDecoded& decoded, const std::vector<int>* addressPins,
                       const std::vector<int>* dataPins) {
  TImageOfMap r;
  auto pinName = [&](int pin) {
    const auto& p = decoded.pins[static_cast<std::size_t>(pin - 1)];
    return "pino " + std::to_string(pin) + (p.name.empty() ? "" : " (" + p.name + ")");
  };
  for (const auto& o : decoded.outputs)
    if (o.registered) {
      r.fault = pinName(o.pin) +
                " é registrado: a imagem de uma PROM só dá a lógica combinacional (o fonte que "
                "equations escreve, logic lê como uma PROM ao lado de um registrador)";
      return r;
    }
  const auto& pins = decoded.pins;
  // Indexed by pin number, with slot 0 unused; -1 marks a pin that is no output.
  std::vector<int> outputOf(pins.size() + 1, -1); // pin -> index in decoded.outputs
  for (std::size_t i = 0; i < decoded.outputs.size(); ++i)
    outputOf[static_cast<std::size_t>(decoded.outputs[i].pin)] = static_cast<int>(i);
  if (addressPins) {
    r.inputPins = *addressPins;
  } else {
    // The pins the sums read (an enable is no part of an image), in pin order.
    std::vector<bool> read(pins.size() + 1, false);
    for (const auto& o : decoded.outputs)
      for (const auto& t : o.terms)
        for (const auto& l : t.literals) read[static_cast<std::size_t>(l.pin)] = true;
    // Outputs that are read back are left out: their level is computed from the sums, not set by
    // the address.
    for (const auto& p : pins)
      if (read[static_cast<std::size_t>(p.pin)] && outputOf[static_cast<std::size_t>(p.pin)] < 0)
        r.inputPins.push_back(p.pin);
  }
  if (dataPins) {
    r.outputPins = *dataPins;
  } else {
    for (const auto& o : decoded.outputs) r.outputPins.push_back(o.pin);
    std::sort(r.outputPins.begin(), r.outputPins.end());
  }
  for (int pin : r.inputPins)
    if (pin < 1 || pin > static_cast<int>(pins.size()) || outputOf[static_cast<std::size_t>(pin)] >= 0) {
      r.fault = pinName(pin) + " não é uma entrada";
      return r;
    }
  for (int pin : r.outputPins)
    if (pin < 1 || pin > static_cast<int>(pins.size()) || outputOf[static_cast<std::size_t>(pin)] < 0) {
      r.fault = "o pino " + std::to_string(pin) + " não é uma saída";
      return r;
    }
  // Every pin a term reads must be an address line or an output.
  std::vector<int> lineOf(pins.size() + 1, -1);
  for (std::size_t i = 0; i < r.inputPins.size(); ++i)
    lineOf[static_cast<std::size_t>(r.inputPins[i])] = static_cast<int>(i);
  // Covers outputs missing from the data pins too, since the evaluation below computes all of
  // them.
  for (const auto& o : decoded.outputs)
    for (const auto& t : o.terms)
      for (const auto& l : t.literals)
        if (lineOf[static_cast<std::size_t>(l.pin)] < 0 && outputOf[static_cast<std::size_t>(l.pin)] < 0) {
          r.fault = pinName(o.pin) + " lê o " + pinName(l.pin) + ", que não é uma linha de endereço";
          return r;
        }
  // Also bounds the allocation below, which doubles with each line.
  if (r.inputPins.size() > static_cast<std::size_t>(logic::kMaxAddressLines)) {
    r.fault = std::to_string(r.inputPins.size()) + " entradas: uma imagem de PROM endereça até " +
              std::to_string(logic::kMaxAddressLines) + " (escolha-as com --names)";
    return r;
  }
  if (r.outputPins.size() > 8) {
    r.fault = std::to_string(r.outputPins.size()) +
              " saídas: um byte tem 8 (divida-as em duas imagens com --names)";
    return r;
  }
  if (r.outputPins.empty()) {
    r.fault = "nenhuma saída";
    return r;
  }
  // Outputs in an order where each comes after those it reads back.
  std::vector<int> order, state(decoded.outputs.size(), 0);
  std::string loop;
  // Depth-first walk: state 0 is unvisited, 1 in progress, 2 placed in order. If pin 19 reads back
  // pin 18, visiting 19 first visits 18, so 18 is pushed before it. The lambda takes itself as a
  // parameter because it can't name itself.
  auto visit = [&](auto&& self, int i) -> bool {
    if (state[static_cast<std::size_t>(i)] == 2) return true;
    // Coming back to an output still in progress means the path closed on itself, so no order
    // exists.
    if (state[static_cast<std::size_t>(i)] == 1) {
      loop = pinName(decoded.outputs[static_cast<std::size_t>(i)].pin);
      return false;
    }
    state[static_cast<std::size_t>(i)] = 1;
    for (const auto& t : decoded.outputs[static_cast<std::size_t>(i)].terms)
      for (const auto& l : t.literals) {
        int j = outputOf[static_cast<std::size_t>(l.pin)];
        if (j >= 0 && lineOf[static_cast<std::size_t>(l.pin)] < 0 && !self(self, j)) return false;
      }
    state[static_cast<std::size_t>(i)] = 2;
    order.push_back(i);
    return true;
  };
  for (std::size_t i = 0; i < decoded.outputs.size(); ++i)
    if (!visit(visit, static_cast<int>(i))) {
      r.fault = "laço combinacional pelo " + loop + ": a saída depende dela mesma";
      return r;
    }
  for (const auto& o : decoded.outputs)
    if (o.enable)
      r.notes.push_back(pinName(o.pin) + ": tri-state; a imagem dá o valor com a saída habilitada");

  const int lines = static_cast<int>(r.inputPins.size());
  r.shape.addressLines = lines;
  r.shape.dataBits = 8;
  // One byte per combination of inputs: 3 address lines give 8 bytes.
  const std::size_t size = std::size_t{1} << lines;
  r.image.assign(size, 0);
  // Holds inputs and outputs alike, by pin, so a literal reads either in the same way. It isn't
  // cleared between addresses: inputs are set first and order sets each output before another
  // reads it.
  std::vector<std::uint8_t> level(pins.size() + 1, 0);
  for (std::size_t a = 0; a < size; ++a) {
    // Bit i of the address drives inputPins[i]: with inputs 2, 3 and 4, address 5 sets pins 2 and
    // 4 high and 3 low.
    for (int i = 0; i < lines; ++i)
      level[static_cast<std::size_t>(r.inputPins[static_cast<std::size_t>(i)])] = (a >> i) & 1;
    for (int i : order) {
      const auto& o = decoded.outputs[static_cast<std::size_t>(i)];
      bool any = false;
      for (const auto& t : o.terms) {
        bool all = true;
        // A literal fails when its level equals its negation: a plain pin at 0 or a negated one at
        // 1. A term without literals stays true.
        for (const auto& l : t.literals)
          if ((level[static_cast<std::size_t>(l.pin)] != 0) == l.negated) {
            all = false;
            break;
          }
        if (all) {
          any = true;
          break;
        }
      }
      // An active-low output inverts its sum: a true sum gives 0, and one without terms gives 1.
      level[static_cast<std::size_t>(o.pin)] = (any == o.activeHigh) ? 1 : 0;
    }
    // The first output pin is bit 0; levels 1, 0, 1 on three outputs give 5, and unused high bits
    // stay 0.
    std::uint8_t byte = 0;
    for (std::size_t b = 0; b < r.outputPins.size(); ++b)
      if (level[static_cast<std::size_t>(r.outputPins[b])])
        byte = static_cast<std::uint8_t>(byte | (1u << b));
    r.image[a] = byte;
  }
  r.ok = true;
  return r;
}

} // namespace prombin::fusemap
