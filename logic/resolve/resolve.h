#pragma once

// A read description resolved (internal): which name is which line, then each
// equation into its data bit, its register or a note.

#include "logic/resolve/compile.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::logic::detail {

// What an equation gives, by its extension (CUPL, GALasm and PALASM spell them apart).
enum class TRole {
  roValue,        // the name's value: no extension, GALasm's .T (a tri-state output's value)
  roRegistered,   // a D register's input: .D, GALasm's .R, PALASM's :=
  roEnable,       // .OE, GALasm's .E: the PROM's own enable pin does that
  roReset,        // .AR, GALasm's .ARST: the board's signal that clears the registers
  roIgnored,      // preset, clock and the like: nothing a PROM holds
  roNotDRegister, // CUPL's .T, .J, .K, .S, .R: flip-flops a PROM does not feed
};

[[nodiscard]] TRole RoleOf(const TEquation& equation, TDialect dialect);

struct TResolution {
  TResolution(std::string_view text, TParsed& parsed, TReadResult& result, TFaults& faults)
      : parsed(parsed), result(result), faults(faults), compiler(text, parsed, result.fault) {}

  TParsed& parsed;
  TReadResult& result;
  TFaults& faults;
  TCompiler compiler;
  std::vector<TRole> roles;                 // of each equation
  std::set<std::string, std::less<>> used;  // names the expressions use
  std::map<std::string, int, std::less<>> dataOf; // a data line's name (before .d) to its bit
  std::vector<bool> registered;             // per data bit: DATA names it NAME.d
  std::map<std::string, bool, std::less<>> pinLow; // the pins' names: true when active-low
  std::vector<TStep> steps;                 // reused from equation to equation

  [[nodiscard]] bool FromPins() const { return !parsed.pins.empty(); }
  [[nodiscard]] bool PinLow(std::string_view name) const {
    const auto pin = pinLow.find(name);
    return pin != pinLow.end() && pin->second;
  }
  void Note(const TWhere& where, std::string message) {
    result.notes.push_back(At(where, std::move(message)));
  }
};

// lines.cpp: the part's shape, the lines' names, every name's symbol;
// false when no shape is known (its fault added).
bool ResolveLines(TResolution& resolution, const std::optional<TChipShape>& device,
                  const TChipLookup& lookup, const TNames* names);

using TNameSet = std::set<std::string, std::less<>>;

// The names the tables and state machines read (inputs, present states) and
// drive (outputs; the state lines' registers in registered), for the lines a
// source's pins give and for names in ADDRESS and DATA both.
void MachineInputs(const TParsed& parsed, TNameSet& used);
void MachineOutputs(const TParsed& parsed, TNameSet& outputs, TNameSet* registered);

// The names of one kind of line: declared, then the defaults; false, with the
// fault, past count.
bool LineNames(std::optional<std::vector<TName>>& declared, int count, char prefix,
               const char* what, const TChipShape& shape, std::vector<std::string>& names,
               TFaults& faults);

// Address, data and field names into compiler.symbols (ReadNames too); a
// name in ADDRESS and DATA both is one line read back when driven holds it.
void DeclareNames(const TParsed& parsed, TNames& names, TCompiler& compiler, TFaults& faults,
                  std::vector<TFault>* notes,
                  const std::set<std::string, std::less<>>* driven = nullptr);

// equations.cpp: each equation into a bit, a register, a note or a fault.
void ResolveEquations(TResolution& resolution);

} // namespace prombin::logic::detail
