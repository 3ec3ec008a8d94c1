#pragma once

// CUPL's SEQUENCE (SEQUENCED) for a PROM whose state lines go through a D
// register and back to its address lines, names resolved: PRESENT blocks
// turned into the next-state bits and the outputs (internal).

#include "logic/model/program.h"
#include "logic/resolve/linelist.h"

#include <vector>

namespace prombin::logic::detail {

// A data bit an OUT names; inverted ("OUT !Y") says when it is low.
struct TOutName {
  int bit = 0;
  bool inverted = false;
  std::string name;
  TWhere where;
};


struct TSeqStatement {
  TSeqKind kind = TSeqKind::skNext;
  std::vector<TStep> condition; // skIfNext, skIfOut: over the address lines
  TNumber next;                 // the three NEXT kinds
  std::vector<TOutName> outs;   // on a NEXT, true where the transition is taken
  TWhere where;
};

struct TPresent {
  TNumber code; // where: the PRESENT keyword
  std::vector<TSeqStatement> statements;
};

struct TSequence {
  TWhere where;
  TLineList present;         // the state's address lines
  std::vector<int> nextBits; // the data bit (".d") that loads each of them
  std::vector<TPresent> presents;
};

// The next-state bits and the outputs the machine names, over addressLines
// lines. A word of a state where no NEXT holds goes to state 0; the codes no
// PRESENT names give 0 in the image and are open (dc) for equations; both
// with a note. OUT on a transition is true on the words that take it (a ".d"
// line's register then holds it in the next state). Faults: a code that does
// not fit, a state twice, NEXT beside IF ... NEXT, a second DEFAULT, an OUT of
// a state bit, a bit both OUT and OUT !, a bit that already has an equation.
void ApplySequence(const TSequence& sequence, int addressLines, std::vector<TBitFunction>& bits,
                   TFaults& faults, std::vector<TFault>& notes);

} // namespace prombin::logic::detail
