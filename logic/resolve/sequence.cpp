/*
 * Turns the PRESENT blocks of a state machine into sets of address words, one set for each
 * next-state bit and each output. A set is a bitmap with one bit per address, so a state is the
 * block of addresses whose state lines carry its code, and a condition is ANDed with that block.
 * TMachine first takes the states one by one, ORing their NEXT and OUT statements into shared
 * sets, then notes the codes left without a PRESENT, and last claims the data bits and moves the
 * sets into them. A fault along the way is recorded and the work goes on, but then no function is
 * stored.
 */
#include "logic/resolve/sequence.h"

#include <algorithm>
#include <map>
#include <set>

namespace prombin::logic::detail {

namespace {

using TSet = std::vector<std::uint64_t>;

TFault At(const TWhere& where, std::string message) {
  return {where.line, where.column, std::move(message)};
}

bool Any(const TSet& set) {
  return std::any_of(set.begin(), set.end(), [](std::uint64_t w) { return w != 0; });
}

// A cube over the list's lines as a cube over the address lines.
TCube OnChip(const TLineList& list, const TCube& cube) {
  TCube chip;
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const auto line = std::uint32_t{1} << list.lines[i].line;
    if ((cube.care >> i) & 1) chip.care |= line;
    if ((cube.value >> i) & 1) chip.value |= line;
  }
  return chip;
}

// Good for one Run: Give moves the sets out. It keeps references and pointers into the sequence,
// which must outlive it.
class TMachine {
public:
  TMachine(const TSequence& sequence, int addressLines, TFaults& faults, std::vector<TFault>& notes)
      : sequence_(sequence), list_(sequence.present), lines_(addressLines),
        words_(WordsOf(addressLines)), faults_(faults), notes_(notes), named_(words_, 0),
        next_(list_.lines.size(), TSet(words_, 0)),
        stateBits_(sequence.nextBits.begin(), sequence.nextBits.end()) {}

  // The order matters: Unnamed needs the codes and NEXT targets gathered from all the states, and
  // Give needs the finished sets.
  void Run(std::vector<TBitFunction>& bits) {
    for (const TPresent& state : sequence_.presents) State(state);
    Unnamed();
    Give(bits);
  }

private:
  // Sets faulty_ besides adding to the shared list, so that this machine's own faults can be told
  // from those already there.
  void Fault(const TWhere& where, std::string message) {
    faults_.Add(At(where, std::move(message)));
    faulty_ = true;
  }

  // The levels of a state's code, or a fault.
  bool Code(const TNumber& number, std::uint32_t& code) {
    // An X would stand for several codes at once, while a state or a NEXT needs exactly one.
    if (number.open != 0) {
      Fault(number.where, "um código de estado não aceita X: " + number.text);
      return false;
    }
    std::string error = LevelsOf(list_, number, code);
    if (error.empty()) return true;
    Fault(number.where, std::move(error));
    return false;
  }

  // Checks a state's statements go together; false when they do not.
  bool Shape(const TPresent& state) {
    // Pointers to the statements seen so far. For a repeated kind the fault is placed at the
    // repeat, and the scan goes on so that further faults are found too.
    const TSeqStatement* plain = nullptr;
    const TSeqStatement* conditional = nullptr;
    const TSeqStatement* defaultNext = nullptr;
    const TSeqStatement* defaultOut = nullptr;
    bool ok = true;
    for (const TSeqStatement& statement : state.statements) {
      switch (statement.kind) {
      case TSeqKind::skNext:
        if (plain != nullptr) {
          Fault(statement.where, "segundo NEXT no estado " + state.code.text);
          ok = false;
        }
        plain = &statement;
        break;
      case TSeqKind::skIfNext:
        conditional = conditional ? conditional : &statement;
        break;
      case TSeqKind::skDefaultNext:
        if (defaultNext != nullptr) {
          Fault(statement.where, "segundo DEFAULT NEXT no estado " + state.code.text);
          ok = false;
        }
        defaultNext = &statement;
        // DEFAULT NEXT counts as conditional: beside an unconditional NEXT it would have no words
        // left to act on.
        conditional = conditional ? conditional : &statement;
        break;
      case TSeqKind::skDefaultOut:
        if (defaultOut != nullptr) {
          Fault(statement.where, "segundo DEFAULT OUT no estado " + state.code.text);
          ok = false;
        }
        defaultOut = &statement;
        break;
      default:
        break;
      }
    }
    if (plain != nullptr && conditional != nullptr) {
      // The fault goes to whichever of the two comes second in the source, by line and then by
      // column.
      const TSeqStatement* later = plain->where.line > conditional->where.line ||
                                           (plain->where.line == conditional->where.line &&
                                            plain->where.column > conditional->where.column)
                                       ? plain
                                       : conditional;
      Fault(later->where, "no estado " + state.code.text +
                              ", NEXT sem condição não se junta a IF ... NEXT nem a DEFAULT NEXT");
      ok = false;
    }
    return ok;
  }

  // Fills the shared sets from one state. Unconditional and IF statements are taken in source
  // order, the defaults after them, and then the words without a NEXT are looked for.
  void State(const TPresent& state) {
    std::uint32_t code;
    if (!Code(state.code, code)) return;
    // emplace leaves the first entry in place, so the fault can name the line of the first
    // PRESENT; the repeated block adds nothing.
    const auto [first, added] = presentLines_.emplace(code, state.code.where.line);
    if (!added) {
      Fault(state.code.where, "o estado " + state.code.text + " já tem PRESENT na linha " +
                                  std::to_string(first->second));
      return;
    }
    TSet inState(words_, 0);
    // All the state lines are in care: 3 lines give (1 << 3) - 1 = 7. The shift is done in 64 bits
    // so that it stays defined even for a list of 32 lines.
    AddCube(OnChip(list_, {static_cast<std::uint32_t>((std::uint64_t{1} << list_.lines.size()) - 1),
                           code}),
            lines_, inState);
    for (std::size_t w = 0; w < words_; ++w) named_[w] |= inState[w];
    if (!Shape(state)) return;

    // ifNext and ifOut gather where the IFs of each kind hold, for the two defaults; covered
    // gathers where some NEXT applies; where is scratch, reused by each statement.
    TSet ifNext(words_, 0), ifOut(words_, 0), covered(words_, 0), where(words_, 0);
    const TSeqStatement* defaultNext = nullptr;
    const TSeqStatement* defaultOut = nullptr;
    bool overlapNoted = false;
    for (const TSeqStatement& statement : state.statements) {
      switch (statement.kind) {
      case TSeqKind::skNext:
      case TSeqKind::skOut:
        Take(inState, statement, covered);
        break;
      case TSeqKind::skIfNext:
      case TSeqKind::skIfOut: {
        Evaluate(statement.condition, words_, {}, where.data());
        // The condition is worked out over all addresses, so without this AND it would also act in
        // other states.
        for (std::size_t w = 0; w < words_; ++w) where[w] &= inState[w];
        TSet& taken = statement.kind == TSeqKind::skIfNext ? ifNext : ifOut;
        // Must come before this statement is added to ifNext and next_, or it would be compared
        // with itself. One note a state is enough.
        if (statement.kind == TSeqKind::skIfNext && !overlapNoted) {
          overlapNoted = Overlap(state, inState, statement, where, ifNext);
        }
        for (std::size_t w = 0; w < words_; ++w) taken[w] |= where[w];
        Take(where, statement, covered);
        break;
      }
      case TSeqKind::skDefaultNext:
        defaultNext = &statement;
        break;
      case TSeqKind::skDefaultOut:
        defaultOut = &statement;
        break;
      }
    }
    // A default holds in the rest of the state, whatever its place among the statements, which is
    // why it waits for the loop to end. The two kinds are kept apart: an IF ... OUT does not hold
    // back DEFAULT NEXT. A default with no words left still goes through Take, so its output names
    // are checked and claimed.
    const auto otherwise = [&](const TSeqStatement* statement, const TSet& taken) {
      if (statement == nullptr) return;
      for (std::size_t w = 0; w < words_; ++w) where[w] = inState[w] & ~taken[w];
      Take(where, *statement, covered);
    };
    otherwise(defaultNext, ifNext);
    otherwise(defaultOut, ifOut);
    bool open = false;
    // A word of this state outside covered has had no bit set in next_, hence the state 0 of the
    // note.
    for (std::size_t w = 0; w < words_ && !open; ++w) open = (inState[w] & ~covered[w]) != 0;
    if (open) {
      notes_.push_back(At(state.code.where, "o estado " + state.code.text +
                                                " não diz o próximo estado para todas as "
                                                "entradas: onde nenhum NEXT vale, vai para o estado 0"));
    }
  }

  // A note when this IF ... NEXT holds together with an earlier one to another
  // state: where earlier ones hold (before) and the next state taken so far is
  // not its code. The earlier one
  // is found again only then, so no set is kept for each IF.
  bool Overlap(const TPresent& state, const TSet& inState, const TSeqStatement& statement,
               const TSet& where, const TSet& before) {
    std::uint32_t code;
    // A code that does not fit is passed over here, because Take reports it right after.
    if (statement.next.open != 0 || !LevelsOf(list_, statement.next, code).empty()) return false;
    const auto differs = [&](std::size_t w) {
      std::uint64_t other = 0;
      for (std::size_t i = 0; i < next_.size(); ++i) {
        other |= ((code >> i) & 1 ? ~next_[i][w] : next_[i][w]);
      }
      return other;
    };
    std::size_t word = words_;
    std::uint64_t both = 0;
    // The first word with a clash is enough: both keeps its clashing addresses, and only this word
    // is looked at below.
    for (std::size_t w = 0; w < words_ && word == words_; ++w) {
      both = where[w] & before[w] & differs(w);
      if (both != 0) word = w;
    }
    if (word == words_) return false;
    // The first IF ... NEXT before this one that holds there, to another code.
    TSet earlier(words_, 0);
    for (const TSeqStatement& other : state.statements) {
      if (&other == &statement) break;
      // Two IFs to the same code may hold together: the OR of equal codes is that code.
      if (other.kind != TSeqKind::skIfNext || other.next.value == statement.next.value) continue;
      Evaluate(other.condition, words_, {}, earlier.data());
      if ((earlier[word] & inState[word] & both) == 0) continue;
      notes_.push_back(At(statement.where,
                          "no estado " + state.code.text + ", esta condição e a da linha " +
                              std::to_string(other.where.line) +
                              " valem juntas: o próximo estado é o OU dos códigos " +
                              other.next.text + " e " + statement.next.text +
                              " (como nas equações D)"));
      return true;
    }
    return false;
  }

  // A statement taken on the words of where: its NEXT into the state bits, its OUT into outputs.
  void Take(const TSet& where, const TSeqStatement& statement, TSet& covered) {
    const bool next = statement.kind == TSeqKind::skNext || statement.kind == TSeqKind::skIfNext ||
                      statement.kind == TSeqKind::skDefaultNext;
    if (next) {
      std::uint32_t code;
      if (Code(statement.next, code)) {
        // Kept for Unnamed, since the target's PRESENT may come later in the source.
        targets_.emplace_back(code, &statement);
        for (std::size_t i = 0; i < next_.size(); ++i) {
          // A 0 in the code needs no action, as the sets start at 0.
          if (((code >> i) & 1) == 0) continue;
          for (std::size_t w = 0; w < words_; ++w) next_[i][w] |= where[w];
        }
      }
      // Done even when the code was faulty, so that the fault does not bring a note about a
      // lacking NEXT as well.
      for (std::size_t w = 0; w < words_; ++w) covered[w] |= where[w];
    }
    for (const TOutName& out : statement.outs) {
      if (stateBits_.count(out.bit) != 0) {
        Fault(out.where, out.name + " é um bit do estado: o seu valor vem do NEXT, não de OUT");
        continue;
      }
      // The first OUT of a bit settles its polarity. The bit has one set for all states, which
      // Give complements as a whole, so the two forms cannot be mixed.
      const auto [first, added] = polarity_.emplace(out.bit, out.inverted);
      if (!added && first->second != out.inverted) {
        Fault(out.where, out.name + " aparece em OUT com '!' e sem ele");
        continue;
      }
      TSet& on = outs_.try_emplace(out.bit, words_, 0).first->second;
      for (std::size_t w = 0; w < words_; ++w) on[w] |= where[w];
      // The first mention gives the name and place for a fault in Give.
      if (outNames_.count(out.bit) == 0) outNames_.emplace(out.bit, &out);
    }
  }

  // count is the full number and codes the part to show: 12 codes with 8 shown end in "e mais 4".
  std::string Listed(const std::vector<std::uint64_t>& codes, std::size_t count) const {
    std::string text;
    for (const std::uint64_t code : codes) text += (text.empty() ? "" : ", ") + Shown(list_, code);
    if (count > codes.size()) text += " e mais " + std::to_string(count - codes.size());
    return text;
  }

  // Notes of the codes no PRESENT names, and of NEXTs into them.
  void Unnamed() {
    // After a fault a state may be absent only because its code was refused, and the notes would
    // mislead.
    if (faulty_) return;
    const std::size_t all = std::size_t{1} << list_.lines.size();
    // The keys of presentLines_ are distinct codes that fit, so a subtraction does: 3 state lines
    // and 5 states leave 3.
    const std::size_t count = all - presentLines_.size();
    if (count == 0) return;
    std::vector<std::uint64_t> shown; // the 8 lowest, in order
    for (std::uint32_t code = 0; code < all; ++code) {
      if (presentLines_.count(code) != 0) continue;
      const std::uint64_t number = ValueAt(list_, code);
      // The loop runs over line levels, whose order may differ from that of the numbers shown. So
      // shown is kept sorted by number, and a number above the eighth is dropped at once.
      if (shown.size() == 8 && number > shown.back()) continue;
      shown.insert(std::upper_bound(shown.begin(), shown.end(), number), number);
      if (shown.size() > 8) shown.pop_back();
    }
    notes_.push_back(At(sequence_.where,
                        count == 1 ? "o código de estado " + Listed(shown, count) +
                                         " não tem PRESENT: dá 0 na imagem e fica livre para "
                                         "equations"
                                   : "os códigos de estado " + Listed(shown, count) +
                                         " não têm PRESENT: dão 0 na imagem e ficam livres para "
                                         "equations"));
    std::set<std::uint32_t> told;
    for (const auto& [code, statement] : targets_) {
      // Each such code is told once, at the first NEXT that was taken into it.
      if (presentLines_.count(code) != 0 || !told.insert(code).second) continue;
      notes_.push_back(At(statement->next.where, "NEXT " + statement->next.text +
                                                     " vai para um estado sem PRESENT"));
    }
  }

  // Claims come first and run even after a fault, so clashes with other equations are reported
  // too; the functions are stored only when there is no fault at all.
  void Give(std::vector<TBitFunction>& bits) {
    const auto claim = [&](int bit, const std::string& name, const TWhere& where) {
      TBitFunction& function = bits[static_cast<std::size_t>(bit)];
      if (function.given) {
        Fault(where, "segunda equação para " + name);
        return;
      }
      function.given = true;
    };
    // nextBits runs parallel to the state lines: entry i loads line i.
    for (std::size_t i = 0; i < sequence_.nextBits.size(); ++i) {
      claim(sequence_.nextBits[i], list_.lines[i].name + ".d", list_.lines[i].where);
    }
    for (const auto& [bit, out] : outNames_) claim(bit, out->name, out->where);
    if (faulty_ || !faults_.Empty()) return; // no image comes of it

    TSet open = named_;
    for (std::uint64_t& word : open) word = ~word;
    // With fewer than 6 address lines the only word is partly used: 5 lines fill 32 of its 64
    // bits, and the complement has set the others.
    open.back() &= LastWordMask(lines_);
    const bool anyOpen = Any(open);
    const auto set = [&](int bit, TSet on) {
      TBitFunction& function = bits[static_cast<std::size_t>(bit)];
      function.on = std::move(on);
      function.on.back() &= LastWordMask(lines_);
      // An empty dc stands for no open word.
      function.dc = anyOpen ? open : TSet{};
      function.dcKeepsOn = true;
    };
    for (std::size_t i = 0; i < sequence_.nextBits.size(); ++i) {
      set(sequence_.nextBits[i], std::move(next_[i]));
    }
    for (auto& [bit, on] : outs_) {
      if (polarity_[bit]) {
        // The set held where the line is low, so its complement is where it is high, including the
        // words no OUT took. The mask in set then clears the bits past the last address.
        for (std::uint64_t& word : on) word = ~word;
      }
      set(bit, std::move(on));
    }
  }

  const TSequence& sequence_;
  const TLineList& list_;
  int lines_;
  std::size_t words_;
  TFaults& faults_;
  std::vector<TFault>& notes_;
  TSet named_;                   // the words of the states PRESENT names
  std::vector<TSet> next_;       // each state line's next level
  std::set<int> stateBits_;
  std::map<int, TSet> outs_;     // data bit: where OUT names it
  std::map<int, bool> polarity_; // data bit: OUT !NAME
  std::map<int, const TOutName*> outNames_;
  std::map<std::uint32_t, std::size_t> presentLines_; // code: its PRESENT's line
  // The NEXTs in the order taken, with their codes; the pointers lead into the sequence.
  std::vector<std::pair<std::uint32_t, const TSeqStatement*>> targets_;
  bool faulty_ = false;
};

} // namespace

void ApplySequence(const TSequence& sequence, int addressLines, std::vector<TBitFunction>& bits,
                   TFaults& faults, std::vector<TFault>& notes) {
  TMachine(sequence, addressLines, faults, notes).Run(bits);
}

} // namespace prombin::logic::detail
