#pragma once

// A PROM's logic, both ways: a description (equations of the data bits over the
// address lines) or a PLA read into the bits of an image, and an image written
// back as minimal equations or as a PLA. Shared by prombin-cli and the window;
// standard library only. Messages are Portuguese and carry no location: the
// caller writes "FILE:LINE:COLUMN: message".

#include "logic/minimise.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prombin::logic {

// Bounds of what a description may hold; past one is a fault, never a deep
// recursion or an allocation of the input's making.
inline constexpr int kMaxAddressLines = 20;          // 1 MiB
inline constexpr int kMaxDataBits = 8;
inline constexpr std::size_t kMaxLineLength = 4096;  // characters in one line
inline constexpr std::size_t kMaxNameLength = 100;
inline constexpr int kMaxNesting = 64;               // open parentheses
inline constexpr std::size_t kMaxTerms = std::size_t{1} << 19; // OR operands of one equation
inline constexpr std::size_t kMaxSymbols = std::size_t{1} << 22; // names, operators held for one equation
                                                                // (a sum of products keeps 16 bytes a product)
inline constexpr std::size_t kMaxFaults = 100;       // kept of one text; the rest only counted

// Where a text is wrong; line and column from 1 (column in characters), 0 for the whole text.
struct TFault {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message; // e.g. "nome desconhecido: XYZ"
  std::string file = {}; // the file $INCLUDE brought in that it is in; empty: the text's own
};

// A part as the logic sees it: 2^addressLines words of dataBits (4 or 8) bits.
struct TChipShape {
  std::string part;                 // the catalogue's name, for CHIP lines; may be empty
  int addressLines = 0;             // 0..kMaxAddressLines
  int dataBits = 8;                 // 4 or 8
  std::optional<std::uint8_t> blank; // the blank byte (00 or FF); none when unknown
};

// The part a CHIP line names, or none when it is unknown (the library knows
// no catalogue; prombin-cli and the window pass one in).
using TChipLookup = std::function<std::optional<TChipShape>(std::string_view part)>;

// A part of words x dataBits (4 or 8) as the logic sees it; none when words is
// no power of two (a part's address lines give 2^n words: any other count is a
// wrong row, and rounding it up would make an image larger than the part).
[[nodiscard]] std::optional<TChipShape> PartShape(std::string_view part, std::uint32_t words,
                                                  int dataBits, std::optional<std::uint8_t> blank);

// A CUPL field: address lines taken as one number.
struct TField {
  std::string name;
  std::vector<int> lines; // address line numbers, as the declaration lists them
  std::string text;       // the declaration as written after '=', e.g. "[A7..A0]"
  // The bit of a value each line is compared with: the number its name ends in
  // (CUPL's rule: A3 is bit 3 of port:0C). Empty: by place, the last line bit 0.
  std::vector<int> valueBits = {};
  // Bits of names the field lists that no line carries (no pin declares them),
  // each with its name: a value must leave them open. Only equations read such a field.
  std::vector<std::pair<int, std::string>> openBits = {};
};

// The names of a part's lines: address[i] names address line i, data[b] data bit b.
// An empty name is a line without one (it cannot be used in an expression).
struct TNames {
  std::vector<std::string> address;
  std::vector<std::string> data;
  std::vector<TField> fields;
};

// A0..A(n-1) and D0..D(m-1).
[[nodiscard]] TNames DefaultNames(int addressLines, int dataBits);

// One data bit's function over all 2^addressLines addresses: bit a%64 of
// word a/64 (at least one word). An address in dc takes the blank bit, or,
// with dcKeepsOn, on's value there.
struct TBitFunction {
  bool given = false;              // an equation or a PLA column gives this bit
  std::vector<std::uint64_t> on;   // addresses where the bit is 1
  std::vector<std::uint64_t> dc;   // addresses left open (PLA don't-cares); may be empty
  // dc is open for equations only: the image keeps on there (a TABLE's rows not
  // written and state codes no PRESENT names give 0, as CUPL gives them).
  bool dcKeepsOn = false;
};

// A data bit that feeds a D flip-flop beside the PROM (a ".d" line).
struct TRegister {
  int dataBit = 0;
  int stateLine = -1; // the address line the flip-flop's output drives (present state); -1: none
  std::string name;   // the name before ".d"
};

// What a description says of the board around the PROM: registers, their reset
// and the names of state codes. Only simulation and the window use it.
struct TSequential {
  std::vector<TRegister> registers;
  std::string resetInput;      // "NAME.ar = INPUT": the board's signal that clears the registers
  bool resetActiveLow = false; // "NAME.ar = !INPUT"
  std::vector<std::pair<std::string, std::uint64_t>> stateNames; // $define names of state codes
  std::optional<TField> stateField; // a SEQUENCE's state field
};

// A read description or PLA, evaluated.
struct TLogic {
  TChipShape shape;
  TNames names;
  std::vector<TBitFunction> bits; // shape.dataBits of them
  bool fromPla = false;
  TSequential sequential;
};

// Where a description's CHIP line names its part: the part's line and column.
struct TChipLine {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string part; // as written
};

struct TMicrocode; // logic/microcode.h

struct TReadResult {
  bool ok = false;
  TLogic logic;
  TFault fault;               // when !ok: the first of faults
  std::vector<TFault> faults; // when !ok: in text order (whole-text ones last), at most kMaxFaults
  std::size_t faultCount = 0; // all the faults found, those kept and those only counted
  bool unknownPart = false;   // a fault is a CHIP line's part that lookup does not know
  // Per data bit (shape.dataBits of them once the part is known): its equation
  // says when the output is low ("/NAME = ..."); set for each equation read,
  // faulty text or not. A PLA's are all false.
  std::vector<bool> activeLow;
  std::optional<TChipLine> chipLine; // a description's CHIP line, faulty text or not
  // A description's MICROCODE block, read: its chips' words (logic holds chip 0's).
  std::shared_ptr<const TMicrocode> microcode;
  // What was read in a way the user should know of (an ignored output, a line
  // mapping taken by default); never a reason to refuse the text.
  std::vector<TFault> notes;
};

// The files a text's $INCLUDE lines name. read(from, name): the file name
// names relative to the file from (the text's own, or one it includes),
// with the path that tells it from others (a loop is one path twice).
struct TIncludedFile {
  bool ok = false;
  std::string path;
  std::string text;
  std::string error; // when !ok, e.g. "não existe"
};

struct TIncludes {
  std::string file; // the text's own file; empty when it has none ($INCLUDE is then a fault)
  std::function<TIncludedFile(const std::string& from, const std::string& name)> read;
};

// A description (see the README's "Logic in a PROM"), or a CUPL, GALasm or
// PALASM source. device, when given, wins over the text's CHIP line; lookup
// finds that line's part. Without either, the size is 2^(ADDRESS names) words
// of 8 bits. names, when given (a side file's ADDRESS, DATA and FIELD lines,
// as ReadNames reads them), name the lines in place of the text's own.
// includes reads the files of $INCLUDE lines (none: each is a fault).
[[nodiscard]] TReadResult ReadDescription(std::string_view text,
                                          const std::optional<TChipShape>& device,
                                          const TChipLookup& lookup,
                                          const TNames* names = nullptr,
                                          const TIncludes* includes = nullptr);

// espresso's PLA: .i .o .ilb .ob .p .type f|fd|fr|fdr .e, inputs 0 1 -, outputs
// 0 1 - ~ (2 and 4 as espresso takes them). The leftmost input column is the
// highest address line and the leftmost output the highest data bit, so a row
// reads as address and data in binary. .i must be the part's address lines when
// device is given.
[[nodiscard]] TReadResult ReadPla(std::string_view text, const std::optional<TChipShape>& device);

// A PLA when the first line that is neither blank nor a '#' comment starts with '.'.
[[nodiscard]] bool LooksLikePla(std::string_view text);

// A description's text with what the reader does not read blanked, line ends
// kept: its comments as its dialect writes them (';' or CUPL's '//', "/* */")
// and what follows its end (GALasm's DESCRIPTION).
[[nodiscard]] std::string WithoutComments(std::string_view text);

// ReadPla or ReadDescription, as the content says.
[[nodiscard]] TReadResult ReadLogic(std::string_view text, const std::optional<TChipShape>& device,
                                    const TChipLookup& lookup, const TIncludes* includes = nullptr);

struct TNamesResult {
  bool ok = false;
  TNames names;         // as declared; address/data empty when not declared
  std::string chip;     // the CHIP line's part, empty when none
  TFault fault;
};

// The ADDRESS, DATA, FIELD and CHIP lines of a description (its equations are
// parsed but not checked against any part), e.g. a board's signal names.
[[nodiscard]] TNamesResult ReadNames(std::string_view text);

// The image of a logic: one byte per word, a 4-bit part's word in the low half
// (high half 0). Bits without a function, and don't-care addresses, take the
// blank bit: fill when given, else the part's blank.
struct TImageResult {
  bool ok = false;
  std::vector<std::uint8_t> image;
  std::vector<int> openBits; // when !ok: the data bits that need a blank value, in order
};

[[nodiscard]] TImageResult BuildImage(const TLogic& logic, std::optional<std::uint8_t> fill);

// The shape of an image for equations: its size a power of two from 2 to 2^20, or,
// with device, the part's size. Empty when it fits, otherwise the fault.
[[nodiscard]] std::string ShapeOfImage(std::size_t size, const std::optional<TChipShape>& device,
                                       TChipShape& shape);

// One data bit written as a sum of products.
struct TOutputCover {
  int bit = 0;
  bool given = true;               // false: no function gives the bit (MinimiseLogic); no cover
  bool activeLow = false;          // the cover gives where the bit is 0
  std::optional<bool> constant;    // the bit is this at every address that matters; cubes empty
  std::vector<TCube> cubes;        // of the written polarity
  bool exact = false;              // proven minimum (both polarities minimised exactly)
};

struct TMinimiseOptions {
  bool choosePolarity = true;               // false: the 1s of each bit (PLA)
  const std::atomic<bool>* cancel = nullptr; // polled; true stops early with correct covers
  std::function<void(int done, int total)> progress; // after each data bit
  // Per data bit (D0 first; fewer than the bits, or an empty one: none), the
  // addresses where its value does not matter, in TBitFunction's layout: a
  // cover may give either value there.
  std::vector<std::vector<std::uint64_t>> dontCare;
};

struct TMinimised {
  TChipShape shape;
  std::vector<TOutputCover> outputs; // one per data bit, D0 first
  bool cancelled = false;            // stopped by cancel: covers correct, maybe not minimal
};

// Minimal sums of products of every data bit of image (its size 2^shape.addressLines;
// a 4-bit part's high halves are not read), free at options.dontCare.
[[nodiscard]] TMinimised MinimiseImage(std::span<const std::uint8_t> image, const TChipShape& shape,
                                       const TMinimiseOptions& options);

// Minimal sums of products of a logic's bits: each bit's on points, free at its
// dc points and at options.dontCare. A bit no function gives gets no cover
// (given false), so that it keeps taking the blank bit.
[[nodiscard]] TMinimised MinimiseLogic(const TLogic& logic, const TMinimiseOptions& options);

enum class TStyle { stPalasm, stCupl }; // "/ * +" or "! & #" with ';' ending statements

// A description that ReadDescription turns back into the same image (at every
// address that matters): a CHIP line when shape.part is set, ADDRESS, DATA and
// FIELD lines, then one equation per data bit that has a cover, each followed
// by "; mínimo" or "; heurístico". names: from a
// description (ReadNames), completed with DefaultNames where it has none.
[[nodiscard]] std::string WriteEquations(const TMinimised& minimised, const TNames& names,
                                         TStyle style);

// The covers as a PLA of .type f (the 1s of each bit; rows shared by outputs
// merged), always with .ilb and .ob, in ReadPla's column order. minimised must
// come from choosePolarity = false. A bit without a cover makes it .type fd,
// with a row that leaves that bit open at every address (it takes the blank bit).
[[nodiscard]] std::string WritePla(const TMinimised& minimised, const TNames& names);

// Names completed: given names where set, A<i>/D<b> elsewhere. Empty when the
// result is usable, otherwise the fault (a name twice, more names than lines).
[[nodiscard]] std::string CompleteNames(const TNames& given, int addressLines, int dataBits,
                                        TNames& names);

// A filter over an image's rows, in the description's expression language
// over the address names, the field names and the data names: a data name is
// that bit's value in the image, so "/nCS0 * A8" holds where nCS0 is 0 and A8 is 1.
class TFilter {
public:
  struct TStep {
    std::uint8_t op = 0;
    std::uint32_t arg = 0;
  };
  // The rows (addresses 0..image.size()-1) where the expression holds: bit a%64
  // of word a/64, bits past the image 0. Bit-parallel, 64 rows a word.
  [[nodiscard]] std::vector<std::uint64_t> Rows(std::span<const std::uint8_t> image) const;

private:
  friend struct TFilterBuilder;
  std::vector<TStep> steps_;
  std::uint8_t dataUsed_ = 0;
};

struct TFilterResult {
  bool ok = false;
  TFilter filter;
  TFault fault; // line 1, column in the expression
};

[[nodiscard]] TFilterResult CompileFilter(std::string_view expression, const TNames& names);

} // namespace prombin::logic
