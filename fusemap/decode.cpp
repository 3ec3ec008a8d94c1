// A fuse map read as the chip would run it: the mode from the architecture
// fuses, each output's rows as product terms in pin levels, each pin's role.

#include "fusemap/fusemap.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace prombin::fusemap {
namespace {

// Case folding for name comparisons. The cast to unsigned char matters because toupper is
// undefined for negative char values, which accented letters can give.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// FindDevice gives back one device, so its pointer settles only that one. The comparison with the
// name and aliases lets another device answering to the same name match too. Only the caller's
// text is folded, so a table entry matches there only if it is written in upper case.
bool NamesDevice(const TDevice& d, std::string_view name) {
  const TDevice* found = FindDevice(name);
  if (found == &d) return true;
  std::string u = Upper(name);
  if (u == d.name) return true;
  return std::any_of(d.aliases.begin(), d.aliases.end(), [&](std::string_view a) { return a == u; });
}

// Joins names as a Portuguese sentence would: three devices give "A, B e C", two give "A e B", one
// stands alone.
std::string List(const std::vector<const TDevice*>& devices) {
  std::string s;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (i > 0) s += i + 1 == devices.size() ? " e " : ", ";
    s += devices[i]->name;
  }
  return s;
}

// The index is not checked here. Decode compares the map's size with the device's fuse count
// before anything reads through this.
bool Fuse(const TFuseMap& map, int n) { return map.fuses[static_cast<std::size_t>(n)] != 0; }

// Supply pins sit at the last pin and at half the count: 20 and 10 on a 20-pin part, 24 and 12 on
// a 24-pin one.
bool Power(const TDevice& d, int pin) { return pin == d.pins || pin == d.pins / 2; }

} // namespace

// Settles the device in falling order of authority: the caller's part name, then the name in the
// map's header, then the fuse count alone. A caller's name that does not fit is a fault and never
// falls through to the others, while a header name that does not fit only leaves a note. A note
// can therefore come with either a device or a fault.
TDeviceChoice ChooseDevice(const TFuseMap& map, std::string_view part) {
  const int count = static_cast<int>(map.fuses.size());
  TDeviceChoice choice;
  if (!part.empty()) {
    std::vector<const TDevice*> named;
    for (const auto& d : Devices())
      if (NamesDevice(d, part)) named.push_back(&d);
    if (named.empty()) {
      std::string known;
      for (const auto& d : Devices()) known += (known.empty() ? "" : ", ") + std::string(d.name);
      choice.fault = "peça desconhecida: " + std::string(part) + " (conhecidas: " + known + ")";
      return choice;
    }
    // More than one device may answer to the name, so the fuse count decides among them and the
    // first that fits wins.
    for (const auto* d : named)
      if (d->fuses == count) {
        choice.device = d;
        return choice;
      }
    // With several named devices, the message quotes the fuse count of the first one only.
    choice.fault = std::string(part) + " tem " + std::to_string(named.front()->fuses) +
                   " fusíveis; o mapa tem " + std::to_string(count);
    return choice;
  }
  if (!map.device.empty()) {
    for (const auto& d : Devices())
      if (d.fuses == count && NamesDevice(d, map.device)) {
        choice.device = &d;
        return choice;
      }
  }
  // The header gave no device with this fuse count, so the count has to identify the part by
  // itself.
  auto candidates = DevicesWithFuses(count);
  if (!map.device.empty()) {
    if (const TDevice* named = FindDevice(map.device); named != nullptr && named->fuses != count) {
      choice.note = "o cabeçalho diz " + map.device + ", de " + std::to_string(named->fuses) +
                    " fusíveis; o mapa tem " + std::to_string(count);
    }
  }
  // Only a single candidate is accepted. With several, the caller is asked to choose, since the
  // same fuses would read differently on another layout.
  if (candidates.size() == 1) {
    choice.device = candidates.front();
  } else if (candidates.empty()) {
    choice.fault = "QF" + std::to_string(count) + ": nenhuma peça conhecida tem esse número de fusíveis";
  } else {
    choice.fault = "QF" + std::to_string(count) + " serve a " + List(candidates) + ": diga qual com --part";
  }
  return choice;
}

// Reads one row as an AND of pin literals. A fuse of 0 is a connection, and each pin owns two
// neighbouring columns, the true one and its complement. Returns false for a row that can never be
// true, leaving term only partly filled, so callers must drop it. A row with no connection returns
// true with no literals, which means constantly true.
bool RowTerm(std::span<const std::uint8_t> fuses, const TDevice& device, const TLayout& layout, int row,
             TTerm& term) {
  term.literals.clear();
  term.row = row;
  // Rows lie one after another in the map: with 32 columns, row 3 starts at fuse 96.
  const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(device.columns);
  for (int pin = 1; pin <= device.pins; ++pin) {
    int column = layout.column[static_cast<std::size_t>(pin)];
    // A negative column marks a pin that does not feed the array in this layout.
    if (column < 0) continue;
    bool high = fuses[base + static_cast<std::size_t>(column)] == 0;
    bool low = fuses[base + static_cast<std::size_t>(column) + 1] == 0;
    // Both columns connected ask for the pin to be high and low at once, so the whole product is
    // false.
    if (high && low) return false;
    if (high) term.literals.push_back({pin, false});
    if (low) term.literals.push_back({pin, true});
  }
  return true;
}

namespace {

// Columns no pin feeds in this layout but whose fuses are connected make a
// row read wrong; none of the known layouts leaves a column without a pin.
void CheckColumns(const TDevice& device, const TLayout& layout, std::vector<TFault>& notes) {
  std::vector<bool> used(static_cast<std::size_t>(device.columns), false);
  for (int pin = 1; pin <= device.pins; ++pin) {
    int c = layout.column[static_cast<std::size_t>(pin)];
    // The pin's complement column follows its true column, the same pairing RowTerm relies on.
    if (c >= 0) used[static_cast<std::size_t>(c)] = used[static_cast<std::size_t>(c) + 1] = true;
  }
  if (std::find(used.begin(), used.end(), false) != used.end())
    notes.push_back({0, 0, "colunas sem pino neste modo: lidas como desligadas"});
}

// A usable name: a letter or '_' then letters, digits and '_'; no word the sources reserve.
bool UsableName(const std::string& name) {
  if (name.empty() || name.size() > 31) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  // Reserved words are compared in upper case, so "Gnd" and "next" are refused as well.
  std::string u = Upper(name);
  for (const char* w :
       {"GND",    "VCC",      "NC",        "AR",       "SP",       "DESCRIPTION", "PIN",
        "FIELD",  "TABLE",    "ADDRESS",   "DATA",     "CHIP",     "NAME",        "DEVICE",
        "PARTNO", "DATE",     "REVISION",  "DESIGNER", "COMPANY",  "ASSEMBLY",    "LOCATION",
        "FORMAT", "SEQUENCE", "SEQUENCED", "PRESENT",  "APPEND",   "CONDITION",   "DEFAULT",
        "IF",     "NEXT",     "OUT",       "NODE",     "MICROCODE"})
    if (u == w) return false;
  return true;
}

} // namespace

namespace {

// Names: the caller's, else NOTE PINS (an active-low mark dropped), else none.
void NamePins(const TFuseMap& map, const TDevice& device, const std::vector<std::string>* names, TDecoded& out) {
  // Indexed by pin number, with slot 0 unused; the caller's vector follows the same numbering.
  // When the caller passes names they replace the map's completely, so a pin left empty there gets
  // no name from the map.
  std::vector<std::string> given(static_cast<std::size_t>(device.pins) + 1);
  if (names) {
    for (std::size_t i = 1; i < names->size() && i < given.size(); ++i) given[i] = (*names)[i];
  } else {
    for (const auto& n : map.pinNames) {
      if (n.pin < 1 || n.pin > device.pins) continue;
      std::string name = n.name;
      if (!name.empty() && (name[0] == '/' || name[0] == '!')) name.erase(0, 1);
      given[static_cast<std::size_t>(n.pin)] = name;
    }
  }
  for (int pin = 1; pin <= device.pins; ++pin) {
    const std::string& name = given[static_cast<std::size_t>(pin)];
    if (name.empty()) continue;
    // Compares with names already accepted on lower pins, ignoring case. If pins 3 and 5 are
    // called "clk" and "CLK", pin 3 keeps its name and pin 5 goes without. A name refused earlier
    // does not block a later pin.
    bool twice = false;
    for (int other = 1; other < pin; ++other)
      if (Upper(out.pins[static_cast<std::size_t>(other - 1)].name) == Upper(name)) twice = true;
    if (!UsableName(name) || twice) {
      out.notes.push_back({0, 0,
                           "pino " + std::to_string(pin) + ": nome \"" + name + "\" " +
                               (twice ? "repetido" : "inutilizável numa fonte") + ", deixado de lado"});
      continue;
    }
    out.pins[static_cast<std::size_t>(pin - 1)].name = name;
  }
}

// The signature bytes, and as text with the unprintable ones escaped.
void ReadSignature(const TFuseMap& map, const TDevice& device, TDecoded& out) {
  // Eight bytes of eight fuses each, the first fuse being the highest bit: 0,1,0,0,0,0,0,1 gives
  // 0x41, the letter A.
  std::string sig;
  for (int i = 0; i < 8; ++i) {
    std::uint8_t b = 0;
    for (int k = 0; k < 8; ++k)
      b = static_cast<std::uint8_t>((b << 1) | (Fuse(map, device.signatureBase + 8 * i + k) ? 1 : 0));
    out.signatureBytes.push_back(b);
  }
  // Trailing zero bytes are left out of the text only; signatureBytes keeps all eight. A zero
  // between other bytes still appears, as \x00.
  std::size_t used = out.signatureBytes.size();
  while (used > 0 && out.signatureBytes[used - 1] == 0) --used;
  for (std::size_t i = 0; i < used; ++i) {
    std::uint8_t b = out.signatureBytes[i];
    if (b >= 0x20 && b < 0x7F) {
      sig += static_cast<char>(b);
    } else {
      char x[8];
      std::snprintf(x, sizeof x, "\\x%02X", static_cast<unsigned>(b));
      sig += x;
    }
  }
  out.signature = sig;
}

// Each pin's number, feedback and role before the outputs are placed: power, input, clock, /OE.
void SetPinRoles(const TDevice& device, const TLayout& layout, TMode mode, const std::vector<bool>& columnUsed,
                 bool anyRegistered, TDecoded& out) {
  // This sizes out.pins, so it must run before Decode places the outputs and before NamePins,
  // which both index into it.
  out.pins.resize(static_cast<std::size_t>(device.pins));
  for (int pin = 1; pin <= device.pins; ++pin) {
    TPin& p = out.pins[static_cast<std::size_t>(pin - 1)];
    p.pin = pin;
    p.feedback = columnUsed[static_cast<std::size_t>(pin)];
    if (Power(device, pin))
      p.role = TPinRole::prPower;
    else if (p.feedback)
      p.role = TPinRole::prInput;
  }
  // A clock pin in the layout is not enough: it takes the clock role only if an enabled output is
  // registered, the mode is the registered one, or a PAL layout also has an enable pin. Otherwise
  // it stays an ordinary input.
  bool registeredLayout =
      layout.clockPin != 0 && (anyRegistered || mode == TMode::mdRegistered ||
                               (device.family == TFamily::fmPal && layout.enablePin != 0));
  if (registeredLayout) {
    TPin& c = out.pins[static_cast<std::size_t>(layout.clockPin - 1)];
    // The clock role replaces the input role, so this flag records that the array reads the pin as
    // well.
    c.alsoInput = c.feedback;
    c.role = TPinRole::prClock;
    if (layout.enablePin)
      out.pins[static_cast<std::size_t>(layout.enablePin - 1)].role = TPinRole::prOutputEnable;
  }
}

// The GAL mode its SYN and AC0 fuses set; empty and a fault when they name none.
std::optional<TMode> ReadMode(const TFuseMap& map, const TDevice& device, std::string& fault) {
  // Families without mode fuses keep this value.
  TMode mode = TMode::mdFixed;
  if (device.family == TFamily::fmGalV8) {
    bool syn = Fuse(map, device.synFuse), ac0 = Fuse(map, device.ac0Fuse);
    if (syn && !ac0)
      mode = TMode::mdSimple;
    else if (syn && ac0)
      mode = TMode::mdComplex;
    else if (!syn && ac0)
      mode = TMode::mdRegistered;
    else {
      fault = "modo inválido: SYN=0 e AC0=0 (fusíveis " + std::to_string(device.synFuse) + " e " +
              std::to_string(device.ac0Fuse) + ")";
      return std::nullopt;
    }
  } else if (device.family == TFamily::fmGal22V10) {
    mode = TMode::mdV10;
  }
  return mode;
}

} // namespace

// Works in two passes. The first reads every block's fuses into raws; the second turns literals
// into pin levels and fills in the pins. They cannot be merged, because a term may refer to a pin
// whose block comes later, and its inversion is not known until then. On a fault the result
// returns early with ok not set.
TDecodeResult Decode(const TFuseMap& map, const TDevice& device, const std::vector<std::string>* names) {
  TDecodeResult result;
  TDecoded& out = result.decoded;
  // Every fuse index used below comes from the device's description, so the size must agree before
  // any fuse is read.
  if (static_cast<int>(map.fuses.size()) != device.fuses) {
    result.fault = std::string(device.name) + " tem " + std::to_string(device.fuses) +
                   " fusíveis; o mapa tem " + std::to_string(map.fuses.size());
    return result;
  }
  out.device = &device;
  const std::optional<TMode> read = ReadMode(map, device, result.fault);
  if (!read) return result;
  const TMode mode = *read;
  const TLayout* layout = LayoutOf(device, mode);
  out.layout = layout;
  out.mode = mode;
  CheckColumns(device, *layout, out.notes);

  std::vector<bool> columnUsed(static_cast<std::size_t>(device.pins) + 1, false);
  auto readRow = [&](int row, TTerm& term) { return RowTerm(map.fuses, device, *layout, row, term); };
  // A negative ptBase means the device has no fuses that switch rows off. Where they exist, a 0
  // disables the row, which is different from a row without connections: that one is constantly
  // true.
  auto enabled = [&](int row) { return device.ptBase < 0 || Fuse(map, device.ptBase + row); };

  // Per pin: its column carries NOT the pin (a registered, active-high 22V10 output: /Q).
  std::vector<bool> inverted(static_cast<std::size_t>(device.pins) + 1, false);
  // The output enable has three states: enableNever set means never driven, enable set means
  // driven while that term holds, and neither means always driven.
  struct TRaw {
    TOutput output;
    std::vector<TTerm> terms;
    std::optional<TTerm> enable;
    bool enableNever = false;
  };
  std::vector<TRaw> raws;
  for (const auto& block : layout->blocks) {
    TRaw raw;
    TOutput& o = raw.output;
    o.pin = block.pin;
    TBlockKind kind = block.kind;
    if (device.family == TFamily::fmGalV8) {
      bool ac1 = Fuse(map, device.ac1Base + block.olmc);
      o.activeHigh = Fuse(map, device.xorBase + block.olmc);
      if (mode == TMode::mdSimple)
        kind = ac1 ? TBlockKind::bkInputOnly : TBlockKind::bkAlwaysOn;
      else if (mode == TMode::mdRegistered)
        kind = ac1 ? TBlockKind::bkTristate : TBlockKind::bkRegistered;
      else {
        kind = TBlockKind::bkTristate;
        if (!ac1)
          out.notes.push_back({0, 0,
                               "pino " + std::to_string(block.pin) +
                                   ": AC1=0 no modo complexo, lido como saída tri-state"});
      }
    } else if (device.family == TFamily::fmPal) {
      o.activeHigh = false; // the L and R parts' outputs invert (jedutil: "Active low" on every one)
    } else {
      // Two fuses per macrocell: block 3 reads s0s1Base + 6 for polarity and + 7 for the register,
      // where 0 means registered.
      o.activeHigh = Fuse(map, device.s0s1Base + 2 * block.olmc);
      o.registered = !Fuse(map, device.s0s1Base + 2 * block.olmc + 1);
      if (o.registered && o.activeHigh) inverted[static_cast<std::size_t>(block.pin)] = true;
    }
    // Such a block drives nothing, so it adds no output and its pin keeps the role SetPinRoles
    // gives it.
    if (kind == TBlockKind::bkInputOnly) continue;
    if (kind == TBlockKind::bkRegistered) o.registered = true;
    int first = block.firstRow;
    // In these kinds the block's first row is the output enable and not part of the sum. A row
    // that is off or contradictory never enables; one without literals always does, so enable
    // stays empty.
    if (kind == TBlockKind::bkTristate || kind == TBlockKind::bkV10) {
      TTerm e;
      if (!enabled(first) || !readRow(first, e))
        raw.enableNever = true;
      else if (!e.literals.empty())
        raw.enable = e;
      ++first;
    }
    // Counts the rows left for logic: a block of eight gives 7 when its first row is the enable,
    // otherwise 8.
    o.rows = block.firstRow + block.rows - first;
    for (int r = first; r < block.firstRow + block.rows; ++r) {
      TTerm t;
      // Rows that are off or can never be true add nothing to the OR, so they are dropped. A row
      // without literals stays, since it makes the output constant.
      if (enabled(r) && readRow(r, t)) raw.terms.push_back(std::move(t));
    }
    raws.push_back(std::move(raw));
  }
  // Flips the literals in place, so it must run exactly once on each term.
  auto toPinLevels = [&](TTerm& t) {
    for (auto& l : t.literals)
      if (inverted[static_cast<std::size_t>(l.pin)]) l.negated = !l.negated;
  };
  auto mark = [&](const TTerm& t) {
    for (const auto& l : t.literals) columnUsed[static_cast<std::size_t>(l.pin)] = true;
  };
  for (auto& raw : raws) {
    // Terms of an output that is never enabled have no effect, so the pins they mention do not
    // count as used.
    if (raw.enableNever) continue;
    for (auto& t : raw.terms) toPinLevels(t), mark(t);
    if (raw.enable) toPinLevels(*raw.enable), mark(*raw.enable);
  }
  bool anyRegistered = false;
  for (auto& raw : raws)
    if (!raw.enableNever && raw.output.registered) anyRegistered = true;
  // The shared reset and preset rows matter only if an enabled output is registered. They are
  // marked before SetPinRoles runs, so a pin used only here still counts as an input. RowTerm
  // clears its term first, and a contradictory row leaves the field empty.
  if (device.family == TFamily::fmGal22V10) {
    TTerm t;
    if (readRow(device.resetRow, t) && anyRegistered) toPinLevels(t), mark(t), out.reset = t;
    if (readRow(device.presetRow, t) && anyRegistered) toPinLevels(t), mark(t), out.preset = t;
  }

  SetPinRoles(device, *layout, mode, columnUsed, anyRegistered, out);
  // Outputs are placed after SetPinRoles so that their role replaces the input role a pin gets
  // from feeding the array; its feedback flag stays set.
  for (auto& raw : raws) {
    TPin& p = out.pins[static_cast<std::size_t>(raw.output.pin - 1)];
    if (raw.enableNever) {
      // An unused block (every row off) is the usual way to leave a pin an input.
      if (!raw.terms.empty())
        out.notes.push_back({0, 0,
                             "pino " + std::to_string(raw.output.pin) +
                                 ": habilitação nunca verdadeira, o pino é entrada e os seus " +
                                 std::to_string(raw.terms.size()) + " termos não valem"});
      continue;
    }
    raw.output.terms = std::move(raw.terms);
    // The enable is stored as a sum of products holding one term; nullopt means the output is
    // always driven.
    raw.output.enable =
        raw.enable ? std::optional<std::vector<TTerm>>(std::vector<TTerm>{*raw.enable}) : std::nullopt;
    p.role = TPinRole::prOutput;
    p.activeHigh = raw.output.activeHigh;
    p.registered = raw.output.registered;
    p.tristate = raw.output.enable.has_value();
    out.outputs.push_back(std::move(raw.output));
  }

  NamePins(map, device, names, out);

  if (device.signatureBase >= 0) ReadSignature(map, device, out);
  result.ok = true;
  return result;
}

} // namespace prombin::fusemap
