#pragma once

// The description's text as statements, names not yet resolved (internal).
//
// Where each piece of the reader lives, one statement family a file:
//   lexer.*             text to tokens, for the descriptions, filters and microcode blocks
//   dialect.cpp         which dialect a text is (CUPL, GALasm, plain), from its first lines;
//                       the text without what its dialect does not read
//   parse.cpp           the statement loop and the dispatcher: one table line a statement kind
//   parser.h            the cursor over the tokens every statement function reads with
//   declarations.cpp    CHIP, ADDRESS, DATA, FIELD; the name ranges (A7..A0) every statement reads
//   expressions.cpp     equations and the expression grammar
//   directives.cpp      $DEFINE and the other $ lines
//   cupl_header.cpp     CUPL's header statements and PIN
//   galasm.cpp          GALasm's layout: device and signature lines, pin rows
//   table.cpp           TABLE
//   sequence.cpp        SEQUENCE and SEQUENCED
//   constant.*          numbers and field values as written
// The MICROCODE block's reader is logic/microcode/reader.cpp; the test vectors
// have a reader of their own (logic/vectors/).

#include "logic/description/lexer.h"
#include "logic/logic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::logic::detail {

struct TName {
  std::string text;
  TWhere where;
};

// One node of an expression in postfix order.
enum class TNodeKind : std::uint8_t { nkName, nkZero, nkOne, nkNot, nkAnd, nkOr, nkXor, nkFieldEqual, nkFieldRange };

struct TNode {
  TNodeKind kind;
  std::uint32_t text = 0; // nkName and fields: index into TParsed::texts
  std::uint32_t low = 0;  // fields: index of the value's text
  TWhere where;
  std::uint32_t high = 0; // ranges: index of the high value's text
};

// Products of names taken from an equation's top OR as they are read: the
// sums of products equations print, 16 bytes a product. Bit t of a mask
// stands for parsed.texts[t] (only the first 64 texts).
struct TProduct {
  std::uint64_t care = 0;  // the names in it
  std::uint64_t value = 0; // those not negated
};

struct TExpression {
  std::vector<TNode> nodes; // postfix
  std::size_t terms = 1;     // OR operands
  // ORed with the nodes' value. Taken only while the statement is a sum at
  // its top (summed: some were); reread: it turned out not to be, so read it
  // again as nodes.
  std::vector<TProduct> products;
  bool summed = false;
  bool reread = false;
};

struct TEquation {
  TName target;
  std::string extension; // after '.', upper case: "D", "OE", "AR", "R", "T", "E", ...; empty: none
  bool activeLow = false;
  bool registered = false; // PALASM's ":="
  TExpression expression;
  TLexerStart start; // where the statement is read again from
  std::size_t defines = 0; // the $DEFINEs before it: read again, it sees no later one
};

// A device pin: CUPL's PIN statements, GALasm's pin rows.
struct TPin {
  int number = 0;
  TName name;
  bool activeLow = false; // "PIN 2 = !CS", "/CS": CS is true when the pin is low
};

// "$DEFINE NAME value": NAME stands for value (one name or number) from there on.
struct TDefine {
  TName name;
  TToken value;
};

struct TFieldDeclaration {
  TName name;
  std::vector<TName> members; // as given, ranges expanded
  std::string text;
};

// A list of names in a TABLE, SEQUENCE or OUT: "[A7..A4]", "[!RAM, ROM]", or
// one name (perhaps a FIELD's).
struct TNameList {
  std::vector<TName> names;   // ranges expanded
  std::vector<bool> inverted; // "!NAME", one for each name
  std::string text;           // as written, blanks made regular
  TWhere where;
  bool bracketed = false;
};

struct TTableInputText {
  TName low; // a value as written
  std::optional<TName> high;
};

struct TTableRowText {
  std::vector<TTableInputText> inputs;
  TName output;
  TWhere where;
};

struct TTableText {
  TWhere where;
  TNameList inputs;
  TNameList outputs;
  std::vector<TTableRowText> rows;
};

enum class TSeqKind : std::uint8_t {
  skNext,        // NEXT s
  skIfNext,      // IF expr NEXT s
  skDefaultNext, // DEFAULT NEXT s: where no IF ... NEXT of the state holds
  skOut,         // OUT y: on every word of the state
  skIfOut,       // IF expr OUT y
  skDefaultOut,  // DEFAULT OUT y: where no IF ... OUT of the state holds
};

struct TSeqStatementText {
  TSeqKind kind = TSeqKind::skNext;
  TExpression condition; // the IF kinds
  TName next;            // the NEXT kinds: the state's code
  std::string nextShown; // the $DEFINE name it was written as, or empty
  TNameList outs;
  TWhere where;
};

struct TPresentText {
  TName code;
  std::string shown; // the $DEFINE name it was written as, or empty
  std::vector<TSeqStatementText> statements;
};

struct TSequenceText {
  TWhere where;
  TNameList field; // the state's lines
  std::vector<TPresentText> presents;
};

struct TMicroBlock; // logic/microcode/block.h

struct TParsed {
  TDialect dialect = TDialect::dlPlain;
  std::optional<TName> chip;
  std::optional<TName> device; // CUPL's Device, GALasm's first line: a part only if the catalogue knows it
  std::string signature;       // GALasm's second line, as written
  std::vector<TPin> pins;
  std::vector<TPin> nodes; // NODE, PINNODE: buried, a line only as a register ("N.d = ...")
  std::vector<TDefine> defines;
  std::vector<TFault> notes;
  std::optional<std::vector<TName>> address;
  std::optional<std::vector<TName>> data;
  std::vector<TFieldDeclaration> fields;
  std::vector<TEquation> equations;
  std::vector<TTableText> tables;
  std::vector<TSequenceText> sequences;
  // The names TABLE and SEQUENCE drive (before ".d"), kept from faulty ones
  // too: their lines stay outputs; registers: a state field's.
  std::vector<std::string> blockOutputs;
  std::vector<std::string> blockRegisters;
  std::vector<std::string> texts; // names and constants the nodes refer to
  std::shared_ptr<TMicroBlock> microcode;
  // A CHIP, ADDRESS, DATA or FIELD statement was faulty: names it would have
  // declared are missing, so their uses are not faults of their own.
  bool declarationFaulty = false;
  bool palasm4 = false; // a TITLE or PATTERN line: PALASM 4's header lines follow
};

// The faults of one text: the kMaxFaults first in text order (whole-text
// ones, line 0, after the others), and how many in all.
class TFaults {
public:
  void Add(TFault fault);
  [[nodiscard]] bool Empty() const { return count_ == 0; }
  [[nodiscard]] std::size_t Count() const { return count_; }
  [[nodiscard]] std::vector<TFault> Take() { return std::move(kept_); }

private:
  std::vector<TFault> kept_;
  std::size_t count_ = 0;
};

// Every statement read; a faulty one is skipped, its fault added. False when
// any was faulty.
[[nodiscard]] bool ParseText(std::string_view text, TParsed& parsed, TFaults& faults);

// An equation read again from its start, as nodes alone (for faults and
// for what its products cannot say); false when it no longer reads.
[[nodiscard]] bool ReparseEquation(std::string_view text, const TEquation& equation, TParsed& parsed,
                                   TExpression& expression);

// One expression alone (a filter): the nodes refer to parsed.texts.
[[nodiscard]] bool ParseExpression(std::string_view text, TParsed& parsed, TExpression& expression,
                                   TFault& fault);

} // namespace prombin::logic::detail
