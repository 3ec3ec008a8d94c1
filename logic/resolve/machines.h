#pragma once

// TABLE and SEQUENCE statements as read, their names resolved against the
// part's lines and turned into data bits' functions (internal).

#include "logic/resolve/resolve.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::logic::detail {

// What the names of a description stand for, as the reader resolved them.
struct TMachineNames {
  std::function<int(std::string_view)> address; // the address line of a name, or -1
  std::function<int(std::string_view)> data;    // the data bit of a name (before ".d"), or -1
  std::function<bool(std::string_view)> low;    // the name's pin is active-low: true when low
  std::function<const TField*(std::string_view)> field;
  // An IF's expression as steps; false with its fault added (or, for a name a
  // faulty declaration left out, silently).
  std::function<bool(const TExpression&, std::vector<TStep>&)> compile;
  bool quietUnknown = false; // a faulty declaration: unknown names follow from it
};

// The tables and state machines of parsed into logic's bits (after the
// equations: a bit both give is a fault), logic.sequential.stateField set to
// the first machine's state field.
void ResolveMachines(const TParsed& parsed, const TMachineNames& names, TLogic& logic,
                     TFaults& faults, std::vector<TFault>& notes);
void ResolveMachines(TResolution& resolution);

} // namespace prombin::logic::detail
