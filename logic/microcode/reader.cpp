// MICROCODE { ... }: the block's own statements, one a line, each faulty one
// dropped with its fault and reading going on with the next.

#include "logic/description/parser.h"
#include "logic/microcode/block.h"

#include <cctype>
#include <memory>

namespace prombin::logic::detail {

namespace {

// The token kind is tested too, so a number or a sign does not match a word even if its text did.
bool IsWord(const TToken& token, std::string_view word) {
  return token.kind == TTok::tkName && SameWord(token.text, word);
}

// The words a statement of the block starts with.
bool IsKeyword(const TToken& token) {
  // JoinStepsLine uses this list to see that a line starts a new statement. A keyword added to
  // Statement must be added here as well, or such a line could be taken for the first step of the
  // instruction above it.
  for (const std::string_view word : {"SIGNALS", "OPCODE", "STEP", "FLAGS", "SLICE", "FETCH",
                                      "UNUSED", "SEQUENCER", "NEXT", "JUMP", "MAP"}) {
    if (IsWord(token, word)) return true;
  }
  return false;
}

// These words belong inside a step. Statement refuses them as the start of a line, which keeps a
// stray THEN or ELSE from being read as an instruction's name or a signal.
bool IsBlockWord(const TToken& token) {
  return IsWord(token, "IF") || IsWord(token, "THEN") || IsWord(token, "ELSE");
}

// A recursive-descent reader over the block's tokens. Its methods return false once Fail has set
// the fault; Statements is the one place that stores the fault, undoes the statement's signals and
// moves on. Most methods fill a local object and move it into the block at the end, so a failed
// statement leaves little behind.
class TBlockReader {
public:
  // The fault must be the same object the parser was built with: Fail writes through the parser,
  // and Statements then copies it from here.
  TBlockReader(TParser& parser, TMicroBlock& block, TFault& fault)
      : parser_(parser), block_(block), fault_(fault) {}

  // The statements up to the block's '}' (left to read) or the text's end.
  void Statements() {
    while (!BlockEnd(Peek())) {
      if (Peek().kind == TTok::tkNewline) {
        // A ';' arrives as a newline token with that text. It is remembered so that a failure at
        // the next statement can mention comments.
        afterSemicolon_ = Peek().text == ";";
        Skip();
        continue;
      }
      // Signals adds to the block as it reads, so the count is kept to take back what a failed
      // line had added.
      const std::size_t signals = block_.signals.size();
      // A copy, because the tokens move on while the statement is read and its first word is still
      // needed after a failure.
      const TToken first = Peek();
      bool ok = Statement();
      // A statement that stops before the line's end is a fault too. This catches, for example, "A
      // ELSE B": Sets stops at ELSE, and nobody takes it when the step did not start with IF.
      if (ok && Peek().kind != TTok::tkNewline && !BlockEnd(Peek())) {
        ok = Fail(Peek(), "esperado o fim da linha, não " + TParser::Describe(Peek()));
      }
      afterSemicolon_ = false;
      if (ok) continue;
      block_.faults.push_back(fault_);
      // What a dropped statement would have declared is missing: its uses are no faults.
      block_.signals.resize(signals);
      // The resolver must know that names may be missing, or one bad SIGNALS line would bring a
      // fault for every step that uses its signals.
      if (IsWord(first, "SIGNALS")) block_.signalsFaulty = true;
      if (IsWord(first, "OPCODE") || IsWord(first, "STEP") || IsWord(first, "FLAGS") ||
          IsWord(first, "SLICE")) {
        block_.rolesFaulty = true;
      }
      SkipStatement();
    }
  }

private:
  const TToken& Peek(std::size_t ahead = 0) { return parser_.Peek(ahead); }
  void Skip() { parser_.Skip(); }
  bool Fail(const TToken& token, std::string message) { return parser_.Fail(token, std::move(message)); }

  // The text's end counts as the block's end, so loops that test this stop even without a '}'.
  static bool BlockEnd(const TToken& token) {
    return token.kind == TTok::tkCloseBrace || token.kind == TTok::tkEnd;
  }
  static bool EndsStatement(const TToken& token) {
    return token.kind == TTok::tkNewline || BlockEnd(token);
  }
  // Tokens after which a line end does not close the statement. SkipStatement needs them to pass
  // over the same continued lines that the normal reading joins.
  static bool Continues(const TToken& token) {
    return token.kind == TTok::tkComma || IsWord(token, "IF") || IsWord(token, "THEN") ||
           IsWord(token, "ELSE");
  }

  // A line end after ',', IF, THEN or ELSE, or before ',', ends no statement.
  void JoinAfter() {
    while (Peek().kind == TTok::tkNewline) Skip();
  }
  // The newline goes only when THEN follows it; otherwise it stays, and the caller reports the
  // missing THEN at that place.
  void JoinAfterCondition() {
    if (Peek().kind == TTok::tkNewline && IsWord(Peek(1), "THEN")) Skip();
  }
  void JoinBeforeComma() {
    if (Peek().kind == TTok::tkNewline && Peek(1).kind == TTok::tkComma) Skip();
  }

  // Past the rest of a faulty statement, its continued lines too.
  void SkipStatement() {
    // True while the last token passed was one that carries the statement over a line end.
    bool joined = false;
    while (!BlockEnd(Peek())) {
      if (Peek().kind == TTok::tkOpenBrace) {
        // A field's "{...}": its '}' is not the block's.
        while (Peek().kind != TTok::tkCloseBrace && Peek().kind != TTok::tkEnd) Skip();
        if (Peek().kind == TTok::tkCloseBrace) Skip();
        joined = false;
        continue;
      }
      if (Peek().kind == TTok::tkNewline) {
        // Stops before the newline without taking it; Statements skips it. A following line that
        // starts with ',' still belongs to the faulty statement and is skipped with it.
        if (!joined && Peek(1).kind != TTok::tkComma) return;
        Skip();
        joined = false;
        continue;
      }
      joined = Continues(Peek());
      Skip();
    }
  }

  // A ':' on the line from the token ahead: an instruction's or a label's.
  bool ColonAhead(std::size_t ahead) {
    // The search stops at the statement's end, so a colon on a later line does not count.
    for (;; ++ahead) {
      const TToken& token = Peek(ahead);
      if (EndsStatement(token)) return false;
      if (token.kind == TTok::tkColon) return true;
    }
  }

  // Chooses the statement by its first tokens, and the order of the tests matters. Forms with a
  // colon come before the keywords, so "JUMP 20: ..." is an instruction named JUMP and not a JUMP
  // statement.
  bool Statement() {
    const TToken first = Peek();
    if ((first.kind == TTok::tkName || first.kind == TTok::tkNumber) &&
        (Peek(1).kind == TTok::tkName || Peek(1).kind == TTok::tkNumber) &&
        Peek(2).kind == TTok::tkColon) {
      return Instruction();
    }
    if (first.kind == TTok::tkName && Peek(1).kind == TTok::tkColon) return Label();
    if (IsWord(first, "SIGNALS")) return Signals();
    if (IsWord(first, "OPCODE")) return Role(block_.opcode);
    if (IsWord(first, "STEP")) return Role(block_.step);
    if (IsWord(first, "FLAGS")) return Role(block_.flags);
    if (IsWord(first, "SLICE")) return Role(block_.slice);
    if (IsWord(first, "SEQUENCER")) return Role(block_.sequencer);
    if (IsWord(first, "NEXT")) return FieldName(block_.next);
    if (IsWord(first, "JUMP")) return FieldName(block_.jump);
    if (IsWord(first, "MAP")) return Map();

    if (IsWord(first, "FETCH")) {
      if (block_.fetch) return Fail(first, "FETCH aparece mais de uma vez");
      block_.fetchWhere = first.where;
      Skip();
      // Steps go to a local list, so a FETCH that fails leaves block_.fetch unset and a later,
      // correct one is not refused as a repeat.
      std::vector<TMicroStepText> steps;
      if (!Steps(steps)) return false;
      block_.fetch = std::move(steps);
      return true;
    }
    if (IsWord(first, "UNUSED")) return Unused();
    // Catches the longer opcode forms that the three-token test above misses, such as "LD 10..1F:"
    // or "MOV 10 RA[2]:". It comes after the keywords, so their lines do not get this far.
    if (first.kind == TTok::tkName && !IsBlockWord(first) && ColonAhead(1)) return Instruction();
    // A line of bare words is accepted once a SEQUENCER statement has been read, so that statement
    // must stand above the words. The entry has no name and no opcodes.
    if (block_.sequencer && first.kind == TTok::tkName && !IsBlockWord(first)) {
      TMicroInstructionText words;
      if (!Steps(words.steps)) return false;
      block_.instructions.push_back(std::move(words));
      return true;
    }
    return Fail(first, "esperado SIGNALS, OPCODE, STEP, FLAGS, SLICE, FETCH, UNUSED ou uma "
                       "instrução (NOME OPCODE: passos), não " + TParser::Describe(first) +
                       (afterSemicolon_ ? " (nas chaves ';' termina o comando; comentários vão "
                                          "entre /* */)"
                                        : ""));
  }

  // "SIGNALS HLT /MI ALU[3] SEL[2]=3 NC", highest bit first.
  bool Signals() {
    const TToken keyword = Peek();
    // Several SIGNALS lines add to one list; the place of the first is kept for messages.
    if (!block_.signalsWhere) block_.signalsWhere = keyword.where;
    Skip();
    // The list may hold signals of earlier lines, so an empty statement is seen by comparing the
    // size and not by testing for empty.
    const std::size_t before = block_.signals.size();
    while (true) {
      JoinBeforeComma();
      if (Peek().kind == TTok::tkComma) {
        Skip();
        JoinAfter();
        continue;
      }
      if (Peek().kind != TTok::tkName && Peek().kind != TTok::tkNot) break;
      TMicroSignalText signal;
      if (Peek().kind == TTok::tkNot) {
        signal.activeLow = true;
        Skip();
        if (Peek().kind != TTok::tkName) {
          return Fail(Peek(), "esperado o nome de um sinal depois de '/', não " +
                                  TParser::Describe(Peek()));
        }
      }
      const TToken name = Peek();
      if (!parser_.NameLength(name)) return false;
      signal.name = TParser::NameOf(name);
      // NC is kept in the list like a signal, since it takes up a bit of the word.
      signal.unconnected = IsWord(name, "NC");
      Skip();
      if (Peek().kind == TTok::tkOpenBracket && !Width(signal)) return false;
      if (signal.activeLow && signal.unconnected) {
        return Fail(name, "NC é um bit sem ligação e não tem nível ativo");
      }
      // A field carries a number, so '/' has no meaning for it. The message shows how to give a
      // rest value instead.
      if (signal.activeLow && signal.width > 1) {
        return Fail(name, "um campo não tem nível ativo; dê o valor de repouso: " +
                              signal.name.text + "[" + std::to_string(signal.width) + "]=...");
      }
      block_.signals.push_back(std::move(signal));
    }
    if (block_.signals.size() == before) {
      return Fail(Peek(), "faltam os sinais depois de " + std::string(keyword.text));
    }
    return true;
  }

  // "[3]" and maybe "=7" after a field's name.
  bool Width(TMicroSignalText& signal) {
    Skip();
    const TToken width = Peek();
    int bits = 0;
    // At most two characters, the last a digit. Without the digit test "1F" would pass, because
    // stoi stops at the F and gives 1; the length limit keeps the number within an int.
    if (width.kind == TTok::tkNumber && width.text.size() <= 2 &&
        std::isdigit(static_cast<unsigned char>(width.text.back()))) {
      bits = std::stoi(std::string(width.text));
    }
    // A token that is no width left bits at 0, so one test covers both a wrong token and a number
    // out of range.
    if (bits < 1 || bits > kMaxWordBits) {
      return Fail(width, "esperada a largura do campo, de 1 a " + std::to_string(kMaxWordBits) +
                             " bits, não " + TParser::Describe(width));
    }
    signal.width = bits;
    Skip();
    if (Peek().kind != TTok::tkCloseBracket) {
      return Fail(Peek(), "esperado ']', não " + TParser::Describe(Peek()));
    }
    Skip();
    if (Peek().kind != TTok::tkEquals) return true;
    Skip();
    // A brace after '=' holds value names, and a second '=' may follow with the rest:
    // "ALU[3]={PASS, ADD}=1". Without a brace the first '=' gives the rest itself.
    if (Peek().kind == TTok::tkOpenBrace) {
      if (!ValueNames(signal)) return false;
      if (Peek().kind != TTok::tkEquals) return true;
      Skip();
    }
    if (Peek().kind != TTok::tkName && Peek().kind != TTok::tkNumber) {
      return Fail(Peek(), "esperado o valor de repouso do campo (hexadecimal), não " +
                              TParser::Describe(Peek()));
    }
    // Kept as text with its place, not converted here.
    signal.rest = TParser::NameOf(Peek());
    Skip();
    return true;
  }

  // "{PASS, ADD, SUB=5}": names of a field's values, each the one before plus 1 where no code is given.
  bool ValueNames(TMicroSignalText& signal) {
    Skip(); // '{'
    while (true) {
      // Line ends count as tokens here, so they are skipped before and after each name to let a
      // list run over several lines.
      JoinAfter();
      if (Peek().kind != TTok::tkName) {
        return Fail(Peek(), "esperado o nome de um valor de " + signal.name.text + ", não " +
                                TParser::Describe(Peek()));
      }
      if (!parser_.NameLength(Peek())) return false;
      TMicroValueName value{TParser::NameOf(Peek()), std::nullopt};
      Skip();
      if (Peek().kind == TTok::tkEquals) {
        Skip();
        if (Peek().kind != TTok::tkName && Peek().kind != TTok::tkNumber) {
          return Fail(Peek(), "esperado o código de " + value.name.text + " (hexadecimal), não " +
                                  TParser::Describe(Peek()));
        }
        value.code = TParser::NameOf(Peek());
        Skip();
      }
      signal.values.push_back(std::move(value));
      JoinAfter();
      if (Peek().kind == TTok::tkComma) {
        Skip();
        // A name must follow the comma, so "{PASS, }" is a fault at the '}'.
        continue;
      }
      if (Peek().kind == TTok::tkCloseBrace) {
        Skip();
        return true;
      }
      return Fail(Peek(), "esperado ',' ou '}', não " + TParser::Describe(Peek()));
    }
  }

  // "[S2..S0]" or "[C, Z]".
  bool List(std::vector<TName>& names) {
    // Passes the '[', which the caller has seen but not taken.
    Skip();
    while (true) {
      const TToken first = Peek();
      if (first.kind != TTok::tkName) {
        return Fail(first, "esperado um nome, não " + TParser::Describe(first));
      }
      if (!parser_.NameLength(first)) return false;
      Skip();
      if (Peek().kind == TTok::tkDots) {
        Skip();
        const TToken last = Peek();
        if (last.kind != TTok::tkName && last.kind != TTok::tkNumber) {
          return Fail(last, "esperado um nome depois de '..', não " + TParser::Describe(last));
        }
        Skip();
        // "S2..S0" is expanded into separate names, so the lists in a role hold one name for each
        // line.
        if (!ReadRange(parser_, first, last, names)) return false;
      } else {
        names.push_back(TParser::NameOf(first));
      }
      // Gives up early on a list that is already too long, with its ']' unread. This is no
      // success: Role tests the same limit at the top of its loop and reports the fault.
      if (names.size() > static_cast<std::size_t>(kMaxAddressLines)) return true;
      if (Peek().kind == TTok::tkComma) {
        Skip();
        continue;
      }
      if (Peek().kind == TTok::tkCloseBracket) {
        Skip();
        return true;
      }
      return Fail(Peek(), "esperado ',' ou ']', não " + TParser::Describe(Peek()));
    }
  }

  // "OPCODE op", "STEP [S2..S0]", "FLAGS C Z": fields, lines and lists.
  bool Role(std::optional<TMicroRole>& role) {
    const TToken keyword = Peek();
    if (role) return Fail(keyword, std::string(keyword.text) + " aparece mais de uma vez");
    Skip();
    // Read into a local object and stored at the end, so a failed statement does not block a
    // later, correct one of the same keyword.
    TMicroRole read{TParser::NameOf(keyword), {}, {}};
    while (true) {
      if (read.names.size() > static_cast<std::size_t>(kMaxAddressLines)) {
        return Fail(keyword, "linhas demais em " + std::string(keyword.text) + " (mais de " +
                                 std::to_string(kMaxAddressLines) + ")");
      }
      JoinBeforeComma();
      // The statement is recognized by the address of the optional it fills. Only SLICE may have
      // inverted lines and the words HIGH FIRST.
      const bool slice = &role == &block_.slice;
      if (Peek().kind == TTok::tkComma) {
        Skip();
        JoinAfter();
      } else if (slice && IsWord(Peek(), "HIGH") && IsWord(Peek(1), "FIRST")) {
        block_.sliceHighFirst = true;
        parser_.Skip(2);
        break;
      } else if (Peek().kind == TTok::tkName || (slice && Peek().kind == TTok::tkNot)) {
        const bool inverted = Peek().kind == TTok::tkNot;
        if (inverted) {
          Skip();
          if (Peek().kind != TTok::tkName) {
            return Fail(Peek(), "esperado o nome de uma linha depois de '/', não " +
                                    TParser::Describe(Peek()));
          }
        }
        if (!parser_.NameLength(Peek())) return false;
        read.names.push_back(TParser::NameOf(Peek()));
        // Names that came from a '[...]' list have no entry in inverted yet; they are filled with
        // false first. For "[B1, B0] /C" the vector grows to 2 and then takes true, so it stays in
        // step with names.
        read.inverted.resize(read.names.size() - 1, false);
        read.inverted.push_back(inverted);
        Skip();
      } else if (Peek().kind == TTok::tkOpenBracket) {
        if (!List(read.names)) return false;
      } else {
        break;
      }
    }
    // The same filling for a list at the end of the statement.
    read.inverted.resize(read.names.size(), false);
    // "SLICE HIGH FIRST" with no lines is valid: it just orders the chips' slices.
    if (read.names.empty() && !(&role == &block_.slice && block_.sliceHighFirst)) {
      return Fail(Peek(), "faltam as linhas de endereço depois de " + std::string(keyword.text));
    }
    role = std::move(read);
    return true;
  }

  bool Unused() {
    const TToken keyword = Peek();
    Skip();
    std::optional<TMicroUnusedText>* target = nullptr;
    // STEPS and WORDS share one target, so giving both counts as a repeat.
    if (IsWord(Peek(), "STEPS") || IsWord(Peek(), "STEP") || IsWord(Peek(), "WORDS") ||
        IsWord(Peek(), "WORD")) {
      target = &block_.unusedSteps;
    }
    if (IsWord(Peek(), "OPCODES") || IsWord(Peek(), "OPCODE")) target = &block_.unusedOpcodes;
    if (IsWord(Peek(), "LINES") || IsWord(Peek(), "LINE")) {
      Skip();
      // ERASED must be the last word of the statement, since this form takes nothing else.
      if (!IsWord(Peek(), "ERASED") || !EndsStatement(Peek(1))) {
        return Fail(Peek(), "UNUSED LINES dá só ERASED: o chip fica apagado onde uma linha fora do "
                            "microcódigo vale 1");
      }
      if (block_.unusedLinesErased) return Fail(keyword, "UNUSED LINES aparece mais de uma vez");
      block_.unusedLinesErased = keyword.where;
      Skip();
      return true;
    }
    if (target == nullptr) {
      return Fail(Peek(), "esperado STEPS ou OPCODES depois de " + std::string(keyword.text) +
                              ", não " + TParser::Describe(Peek()));
    }
    if (*target) {
      return Fail(keyword, std::string(keyword.text) + " " + std::string(Peek().text) +
                               " aparece mais de uma vez");
    }
    TMicroUnusedText unused{TParser::NameOf(keyword), {}, false, std::nullopt};
    Skip();
    // ERASED counts as the keyword when it stands alone. Followed by more words it is read by Step
    // as a signal's name, and the same holds for AS unless exactly one name or number follows it.
    if (IsWord(Peek(), "ERASED") && EndsStatement(Peek(1))) {
      unused.erased = true;
      unused.step.where = Peek().where;
      Skip();
    } else if (IsWord(Peek(), "AS") && (Peek(1).kind == TTok::tkName ||
                                        Peek(1).kind == TTok::tkNumber) &&
               EndsStatement(Peek(2))) {
      unused.step.where = Peek().where;
      unused.as = TParser::NameOf(Peek(1));
      parser_.Skip(2);
    } else {
      if (!Step(unused.step)) return false;
      // Step stops at a comma, which here would begin a second step; the comma is refused, even at
      // the start of the next line.
      JoinBeforeComma();
      if (Peek().kind == TTok::tkComma) {
        return Fail(Peek(), "UNUSED dá um só passo, que vale para cada passo sem uso");
      }
    }
    *target = std::move(unused);
    return true;
  }

  // "NEXT UA", "JUMP JC": a field of SIGNALS.
  bool FieldName(std::optional<TName>& field) {
    const TToken keyword = Peek();
    if (field) return Fail(keyword, std::string(keyword.text) + " aparece mais de uma vez");
    Skip();
    if (Peek().kind != TTok::tkName) {
      return Fail(Peek(), "esperado o nome de um campo de SIGNALS depois de " +
                              std::string(keyword.text) + ", não " + TParser::Describe(Peek()));
    }
    // Just the name is stored. Whether SIGNALS has such a field is not checked here, so NEXT and
    // JUMP may stand above SIGNALS.
    field = TParser::NameOf(Peek());
    Skip();
    return true;
  }

  // "MAP 8", "MAP 8 WIDTH 4": the opcode-to-micro-address PROMs, over opcodes
  // of 8 bits, chips 8 (or 4) bits wide.
  bool Map() {
    const TToken keyword = Peek();
    if (block_.map) return Fail(keyword, "MAP aparece mais de uma vez");
    Skip();
    const TToken bits = Peek();
    int count = 0;
    // First and last character must be digits, so the whole two-character text is decimal before
    // stoi sees it. Other tokens leave count at 0, which the range test refuses.
    if (bits.kind == TTok::tkNumber && bits.text.size() <= 2 &&
        std::isdigit(static_cast<unsigned char>(bits.text.front())) &&
        std::isdigit(static_cast<unsigned char>(bits.text.back()))) {
      count = std::stoi(std::string(bits.text));
    }
    if (count < 1 || count > kMaxAddressLines) {
      return Fail(bits, "esperados os bits do opcode da PROM de mapa, de 1 a " +
                            std::to_string(kMaxAddressLines) + ", não " + TParser::Describe(bits));
    }
    block_.map = TParser::NameOf(bits);
    Skip();
    // WIDTH is optional; without it mapWidth keeps its 8.
    if (!IsWord(Peek(), "WIDTH")) return true;
    Skip();
    if (Peek().kind != TTok::tkNumber || (Peek().text != "4" && Peek().text != "8")) {
      return Fail(Peek(), "a PROM de mapa tem palavras de 4 ou 8 bits: MAP " + block_.map->text +
                              " WIDTH 4, não " + TParser::Describe(Peek()));
    }
    block_.mapWidth = Peek().text == "4" ? 4 : 8;
    Skip();
    return true;
  }

  // "LABEL:" and maybe its first words: in a sequencer, the address of the word that follows.
  bool Label() {
    const TToken name = Peek();
    // The SEQUENCER statement must come before the first label, as it must for bare words.
    if (!block_.sequencer) {
      return Fail(name, "um rótulo (" + std::string(name.text) + ":) marca uma palavra de um "
                        "SEQUENCER; uma instrução é NOME OPCODE: passos");
    }
    if (!parser_.NameLength(name)) return false;
    TMicroInstructionText label;
    label.name = TParser::NameOf(name);
    label.label = true;
    parser_.Skip(2);
    JoinStepsLine();
    // No words after the label is valid: the entry is stored with empty steps and so marks
    // whatever word comes next.
    if (!Steps(label.steps)) return false;
    block_.instructions.push_back(std::move(label));
    return true;
  }

  // After "NAME OP:" at a line's end, a line that starts no statement holds the first step.
  void JoinStepsLine() {
    // A ';' ends the statement for good; a plain line end may still be followed by the steps.
    if (Peek().kind != TTok::tkNewline || Peek().text == ";") return;
    const TToken& next = Peek(1);
    // The next line is joined if it starts with a name that is no keyword and has no colon on it.
    // After "LDA 01:" a line "MO RI" is its first step, while "ADD 02: EO" is the next
    // instruction.
    if (next.kind != TTok::tkName || IsKeyword(next) || ColonAhead(1)) return;
    Skip();
  }

  // "NAME OP: steps"
  bool Instruction() {
    TMicroInstructionText instruction;
    if (!parser_.NameLength(Peek())) return false;
    instruction.name = TParser::NameOf(Peek());
    Skip();
    while (true) {
      // An instruction may own several opcodes, divided by commas: "NOP 00, 10..1F:" gives two
      // members.
      instruction.opcodes.emplace_back();
      if (!Opcode(instruction.opcodes.back())) return false;
      if (Peek().kind == TTok::tkColon) break;
      if (Peek().kind != TTok::tkComma) {
        return Fail(Peek(), "esperado ',' ou ':' depois do opcode de " + instruction.name.text +
                                ", não " + TParser::Describe(Peek()));
      }
      Skip();
    }
    Skip(); // ':'
    JoinStepsLine();
    if (!Steps(instruction.steps)) return false;
    block_.instructions.push_back(std::move(instruction));
    return true;
  }

  // "1F", "10..1F", "'b'1000XXXX", "'b'10 RA[2] RB[2]" or "10 RA[2] RB[2]".
  bool Opcode(TMicroOpcodeText& opcode) {
    bool bits = false;
    if (Peek().kind == TTok::tkBase) {
      // The token starts with a quote, so the base letter is its second character.
      const char base = static_cast<char>(std::toupper(static_cast<unsigned char>(Peek().text[1])));
      if (base != 'B' && base != 'H') {
        return Fail(Peek(), "um opcode vai em hexadecimal ou, depois de 'b', em bits, não " +
                                TParser::Describe(Peek()));
      }
      // After 'b' the digits are bits even when they stand alone: "'b'10" is two bits, where a
      // bare "10" is hexadecimal.
      bits = base == 'B';
      Skip();
    }
    const auto part = [](const TToken& token) {
      return token.kind == TTok::tkName || token.kind == TTok::tkNumber;
    };
    if (!part(Peek())) {
      return Fail(Peek(), "esperado o opcode (hexadecimal, um intervalo 10..1F ou bits), não " +
                              TParser::Describe(Peek()));
    }
    // This is filled for the bit form too, with its first piece. What tells the forms apart is
    // whether bits is empty.
    opcode.from = TParser::NameOf(Peek());
    if (!bits && Peek(1).kind == TTok::tkDots) {
      parser_.Skip(2);
      if (!part(Peek())) {
        return Fail(Peek(), "esperado o fim do intervalo de opcodes, não " + TParser::Describe(Peek()));
      }
      opcode.to = TParser::NameOf(Peek());
      Skip();
      return true;
    }
    // One token with no further piece and no '[' behind it is a plain hexadecimal opcode. "10"
    // stays hexadecimal, while the same "10" in "10 RA[2]" is read as two bits.
    if (!bits && !part(Peek(1)) && Peek(1).kind != TTok::tkOpenBracket) {
      Skip();
      return true;
    }
    // Bits, high first: constants of 0, 1 and X, and variables of a width.
    while (part(Peek())) {
      const TToken token = Peek();
      TMicroBits piece{TParser::NameOf(token), 0, false};
      Skip();
      if (Peek().kind == TTok::tkOpenBracket) {
        const TToken width = Peek(1);
        if (width.kind != TTok::tkNumber || width.text.size() > 2 ||
            !std::isdigit(static_cast<unsigned char>(width.text.front())) ||
            !std::isdigit(static_cast<unsigned char>(width.text.back())) ||
            Peek(2).kind != TTok::tkCloseBracket) {
          return Fail(width, "esperada a largura da variável do opcode, não " +
                                 TParser::Describe(width));
        }
        piece.width = std::stoi(std::string(width.text));
        piece.variable = true;
        parser_.Skip(3);
        // Two digits can still give 0 or more than the address lines allowed, so the range is
        // tested after the conversion.
        if (piece.width < 1 || piece.width > kMaxAddressLines) {
          return Fail(width, "largura inválida para " + piece.text.text + ": " +
                                 std::string(width.text));
        }
      } else {
        for (const char c : piece.text.text) {
          if (c != '0' && c != '1' && c != 'X' && c != 'x') {
            return Fail(token, "um opcode em bits tem 0, 1, X e variáveis NOME[n], não " +
                                   TParser::Describe(token));
          }
        }
        // Each character is one bit, X included: "10XX" is 4 bits wide.
        piece.width = static_cast<int>(piece.text.text.size());
      }
      opcode.bits.push_back(std::move(piece));
    }
    return true;
  }

  // Steps separated by ',': none when the statement ends here.
  bool Steps(std::vector<TMicroStepText>& steps) {
    // An empty list is a success here, which "NAME OP:" and a lone label rely on.
    if (EndsStatement(Peek())) return true;
    while (true) {
      // The step is built in place, so after a failure the list holds an unfinished one; the
      // callers then drop their local list. Two commas in a row give a step without signals: "A, ,
      // B" is three steps.
      steps.emplace_back();
      if (!Step(steps.back())) return false;
      JoinBeforeComma();
      if (Peek().kind != TTok::tkComma) return true;
      Skip();
      JoinAfter();
    }
  }

  // Signals, or IF cond THEN signals [ELSE IF ... | ELSE signals].
  bool Step(TMicroStepText& step) {
    step.where = Peek().where;
    // A plain step becomes a single branch without a condition, so both kinds of step have the
    // same form afterwards.
    if (!IsWord(Peek(), "IF")) {
      step.branches.push_back({std::nullopt, {}, Peek().where});
      return Sets(step.branches.back().sets);
    }
    while (true) {
      // The condition is set to an empty expression at once, because ReadExpression writes into it
      // through the optional.
      TMicroBranch branch{TExpression{}, {}, Peek().where};
      Skip(); // IF
      JoinAfter();
      if (IsWord(Peek(), "THEN") || IsWord(Peek(), "ELSE")) {
        return Fail(Peek(), "falta a condição sobre as flags depois de IF");
      }
      if (!ReadExpression(parser_, *branch.condition)) return false;
      JoinAfterCondition();
      if (!IsWord(Peek(), "THEN")) {
        return Fail(Peek(), "esperado THEN, não " + TParser::Describe(Peek()));
      }
      Skip();
      JoinAfter();
      if (!Sets(branch.sets)) return false;
      step.branches.push_back(std::move(branch));
      // ELSE may start the next line. The newline is taken only when ELSE really follows, since
      // otherwise it ends the statement.
      if (Peek().kind == TTok::tkNewline && IsWord(Peek(1), "ELSE")) Skip();
      if (!IsWord(Peek(), "ELSE")) return true;
      const TWhere elseWhere = Peek().where;
      Skip();
      JoinAfter();
      // Goes round again with IF as the current token, so a chain of ELSE IF adds one more branch
      // each time, in text order.
      if (IsWord(Peek(), "IF")) continue;
      // The final ELSE is a branch without a condition. It must stay last, because the first
      // branch that holds gives the step.
      step.branches.push_back({std::nullopt, {}, elseWhere});
      return Sets(step.branches.back().sets);
    }
  }

  bool Sets(std::vector<TMicroSet>& sets) {
    while (Peek().kind == TTok::tkName || Peek().kind == TTok::tkNot) {
      if (Peek().kind == TTok::tkNot) {
        return Fail(Peek(), "num passo os sinais vêm sem '/': o nível ativo é o de SIGNALS");
      }
      // ELSE is left for Step to take, which knows whether an IF is open.
      if (IsWord(Peek(), "ELSE")) return true;
      if (IsWord(Peek(), "IF") || IsWord(Peek(), "THEN")) {
        return Fail(Peek(), std::string(Peek().text) +
                                " fora de lugar: um passo condicional começa com IF");
      }
      if (!parser_.NameLength(Peek())) return false;
      // A bare name keeps value empty, which sets it apart from "NAME=0".
      TMicroSet set{TParser::NameOf(Peek()), std::nullopt};
      Skip();
      if (Peek().kind == TTok::tkEquals) {
        Skip();
        if (Peek().kind != TTok::tkName && Peek().kind != TTok::tkNumber) {
          return Fail(Peek(), "esperado o valor de " + set.signal.text + " (hexadecimal), não " +
                                  TParser::Describe(Peek()));
        }
        set.value = TParser::NameOf(Peek());
        Skip();
      }
      sets.push_back(std::move(set));
    }
    // The loop ended at something that is no name. Only a comma or the statement's end may follow
    // a set of signals; they are left unread for the caller.
    if (Peek().kind != TTok::tkComma && !EndsStatement(Peek())) {
      return Fail(Peek(), "esperado o nome de um sinal, ',' ou o fim da linha, não " +
                              TParser::Describe(Peek()));
    }
    return true;
  }

  TParser& parser_;
  TMicroBlock& block_;
  // Overwritten at each failure; Statements saves a copy before it reads on.
  TFault& fault_;
  bool afterSemicolon_ = false; // the statement follows a ';' (a comment, maybe, by habit)
};

} // namespace

// "MICROCODE {" (the brace maybe on the next line), the block's statements, "}".
// The statement loop reads the block as one statement (the line ends inside
// braces joined); its own statements are read again from the '{' by a reader
// of their own, on tokens that keep them: a statement ends at a line end
// (outside CUPL) or at ';', as a TABLE's rows do.
bool ReadMicrocode(TParser& parser) {
  const TToken keyword = parser.Peek();
  if (parser.parsed.microcode) {
    return parser.Fail(keyword, "MICROCODE aparece mais de uma vez (a primeira: linha " +
                                    std::to_string(parser.parsed.microcode->where.line) + ")");
  }
  parser.Skip();
  while (parser.Peek().kind == TTok::tkNewline) parser.Skip();
  if (parser.Peek().kind != TTok::tkOpenBrace) {
    return parser.Fail(parser.Peek(),
                       "esperado '{' depois de MICROCODE, não " + TParser::Describe(parser.Peek()));
  }
  // Must be taken while '{' is still the current token, so that the second reading starts with the
  // brace itself.
  const TLexerStart start = parser.StartHere();
  parser.Skip();
  // The lexer's faults inside are its own: the block is then not read.
  bool marked = false;
  // A '{' is accepted inside the block just after '=', where it opens a field's value names.
  // Elsewhere it most likely means that the block was not closed, and it is reported there.
  bool afterEquals = false;
  bool inValues = false; // a field's "= {...}"
  // Walks to the block's own '}'. While inValues is set, a '}' closes the value names and the walk
  // goes on.
  while ((parser.Peek().kind != TTok::tkCloseBrace || inValues) && parser.Peek().kind != TTok::tkEnd) {
    if (parser.Peek().kind == TTok::tkOpenBrace) {
      if (inValues || !afterEquals) {
        return parser.Fail(parser.Peek(), "'{' dentro de MICROCODE, que ainda não se fechou");
      }
      inValues = true;
    } else if (parser.Peek().kind == TTok::tkCloseBrace) {
      inValues = false;
    }
    afterEquals = parser.Peek().kind == TTok::tkEquals;
    marked = marked || parser.Peek().kind == TTok::tkBad;
    parser.Skip();
  }
  // Reported at the word MICROCODE, as the end of the text would not show which block is open.
  if (parser.Peek().kind == TTok::tkEnd) return parser.Fail(keyword, "MICROCODE sem '}' que o feche");
  // The outer parser is now past the block, so whatever the second reading finds, the text after
  // it is read as usual.
  parser.Skip();

  auto block = std::make_shared<TMicroBlock>();
  block->where = keyword.where;
  block->lexerFaulty = marked;
  if (!marked) {
    const TDialect dialect = parser.parsed.dialect;
    TLexer lexer(parser.Source(), {.dialect = dialect}, nullptr, start);
    // From depth -1: the block's '{' brings it to 0, where line ends count.
    TTokenStream tokens(lexer, -1, dialect != TDialect::dlCupl);
    // A fault of its own: errors of single statements go to block->faults and do not make this
    // function fail.
    TFault fault;
    TParser inner(parser.Source(), tokens, parser.parsed, fault);
    inner.ExpandDefines(tokens, true); // $DEFINEd names stand for their values in the block too
    inner.Skip(); // '{'
    TBlockReader(inner, *block, fault).Statements();
  }
  // Stored even when the lexer found a fault, so a second MICROCODE is still reported as a repeat
  // and lexerFaulty can be seen later.
  parser.parsed.microcode = std::move(block);
  return true;
}

} // namespace prombin::logic::detail
