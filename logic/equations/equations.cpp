// An image's bits as minimal sums of products, written as a description.

#include "logic/logic.h"
#include "logic/model/program.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace prombin::logic {

using namespace detail;

namespace {

std::size_t Literals(const TCover& cover) {
  std::size_t count = 0;
  for (const TCube& cube : cover.cubes) count += static_cast<std::size_t>(std::popcount(cube.care));
  return count;
}

// Fewer terms, then fewer literals.
bool Smaller(const TCover& a, const TCover& b) {
  if (a.cubes.size() != b.cubes.size()) return a.cubes.size() < b.cubes.size();
  return Literals(a) < Literals(b);
}

// Terms in a steady order: the highest lines first, 1 before 0 before absent.
bool TermBefore(const TCube& a, const TCube& b) {
  for (int i = kMaxAddressLines - 1; i >= 0; --i) {
    const int ra = (a.care >> i) & 1 ? 2 - static_cast<int>((a.value >> i) & 1) : 3;
    const int rb = (b.care >> i) & 1 ? 2 - static_cast<int>((b.value >> i) & 1) : 3;
    if (ra != rb) return ra < rb;
  }
  return false;
}

// How a style writes NOT, AND, OR and a statement's end.
struct TSigns {
  explicit TSigns(TStyle style)
      : cupl(style == TStyle::stCupl), notSign(cupl ? "!" : "/"), andSign(cupl ? " & " : " * "),
        orSign(cupl ? "# " : "+ ") {}
  bool cupl;
  std::string notSign, andSign, orSign;
};

std::string FieldLine(const TField& field, const TNames& names) {
  std::string text = "FIELD " + field.name + " = ";
  if (!field.text.empty()) return text + field.text + "\n";
  text += "[";
  for (std::size_t i = 0; i < field.lines.size(); ++i) {
    text += (i ? ", " : "") + names.address[static_cast<std::size_t>(field.lines[i])];
  }
  return text + "]\n";
}

// The CHIP (when the part is known), ADDRESS, DATA and FIELD lines, and a blank line.
std::string Declarations(const TChipShape& shape, const TNames& names) {
  std::string text;
  if (!shape.part.empty()) text += "CHIP " + shape.part + "\n";
  if (shape.addressLines > 0) {
    text += "ADDRESS";
    for (const std::string& name : names.address) text += " " + name;
    text += "\n";
  }
  text += "DATA";
  for (const std::string& name : names.data) text += " " + name;
  text += "\n";
  for (const TField& field : names.fields) text += FieldLine(field, names);
  return text + "\n";
}

// A product term, the highest line first; "1" for the cube of every address.
std::string Term(const TCube& cube, int lines, const TNames& names, const TSigns& signs) {
  std::string text;
  for (int i = lines - 1; i >= 0; --i) {
    if (((cube.care >> i) & 1) == 0) continue;
    if (!text.empty()) text += signs.andSign;
    if (((cube.value >> i) & 1) == 0) text += signs.notSign;
    text += names.address[static_cast<std::size_t>(i)];
  }
  return text.empty() ? "1" : text;
}

// One data bit's statement, a term a line, marked as proven minimal or not.
std::string Equation(const TOutputCover& output, int lines, const TNames& names,
                     const TSigns& signs) {
  const std::string& name = names.data[static_cast<std::size_t>(output.bit)];
  const std::string mark = output.exact ? "mínimo" : "heurístico";
  const std::string end = signs.cupl ? "; /* " + mark + " */\n" : " ; " + mark + "\n";
  if (output.constant) return name + " = " + (*output.constant ? "1" : "0") + end;
  const std::string left = (output.activeLow ? signs.notSign : "") + name + " = ";
  const std::string indent(left.size() - 2, ' ');
  std::string text = left;
  for (std::size_t t = 0; t < output.cubes.size(); ++t) {
    if (t > 0) text += "\n" + indent + signs.orSign;
    text += Term(output.cubes[t], lines, names, signs);
  }
  return text + end;
}

// options.dontCare of bit (empty: none); a set of the wrong size is refused.
const std::vector<std::uint64_t>& DontCare(const TMinimiseOptions& options, int bit, int lines) {
  static const std::vector<std::uint64_t> kNone;
  const auto b = static_cast<std::size_t>(bit);
  if (b >= options.dontCare.size() || options.dontCare[b].empty()) return kNone;
  if (options.dontCare[b].size() != WordsOf(lines)) {
    throw std::invalid_argument("MinimiseImage: don't-cares of the wrong size");
  }
  return options.dontCare[b];
}

// The addresses in a or b (either may be empty: none).
std::vector<std::uint64_t> Union(const std::vector<std::uint64_t>& a,
                                 const std::vector<std::uint64_t>& b) {
  if (a.empty()) return b;
  std::vector<std::uint64_t> both = a;
  for (std::size_t w = 0; w < both.size() && w < b.size(); ++w) both[w] |= b[w];
  return both;
}

// A bit's cover over on, free at dc (empty: nowhere): a constant when no
// address that matters differs, else the fewest terms (then literals), in the
// polarity with fewer terms when options allow.
void MinimiseBit(std::span<const std::uint64_t> on, std::span<const std::uint64_t> dc, int lines,
                 const TMinimiseOptions& options, TOutputCover& output) {
  const std::size_t words = WordsOf(lines);
  if (on.size() != words || (!dc.empty() && dc.size() != words)) {
    throw std::invalid_argument("MinimiseImage: a bit's addresses of the wrong size");
  }
  const std::uint64_t lastMask = LastWordMask(lines);
  std::vector<std::uint64_t> ones(words), zeros(words);
  bool anyOn = false, anyOff = false;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t valid = w + 1 == words ? lastMask : ~std::uint64_t{0};
    const std::uint64_t open = dc.empty() ? 0 : dc[w];
    ones[w] = on[w] & ~open & valid;
    zeros[w] = ~on[w] & ~open & valid;
    anyOn |= ones[w] != 0;
    anyOff |= zeros[w] != 0;
  }
  if (!anyOn || !anyOff) {
    output.constant = anyOn;
    output.exact = true;
    return;
  }
  TCover high = Minimise(ones, dc, lines, options.cancel);
  if (options.choosePolarity) {
    TCover low = Minimise(zeros, dc, lines, options.cancel);
    output.exact = high.exact && low.exact;
    output.activeLow = Smaller(low, high);
    output.cubes = std::move(output.activeLow ? low.cubes : high.cubes);
  } else {
    output.exact = high.exact;
    output.cubes = std::move(high.cubes);
  }
  for (TCube& cube : output.cubes) cube.value &= cube.care;
  std::sort(output.cubes.begin(), output.cubes.end(), TermBefore);
}

// One output for each data bit, made by cover(bit, output), with progress and
// cancel as options give them.
template <class F>
TMinimised MinimiseEach(const TChipShape& shape, const TMinimiseOptions& options, F&& cover) {
  TMinimised minimised;
  minimised.shape = shape;
  for (int b = 0; b < shape.dataBits; ++b) {
    TOutputCover output;
    output.bit = b;
    cover(b, output);
    minimised.outputs.push_back(std::move(output));
    if (options.progress) options.progress(b + 1, shape.dataBits);
  }
  minimised.cancelled = options.cancel != nullptr && options.cancel->load();
  if (minimised.cancelled) {
    for (TOutputCover& output : minimised.outputs) output.exact = output.exact && output.constant;
  }
  return minimised;
}

} // namespace

TMinimised MinimiseImage(std::span<const std::uint8_t> image, const TChipShape& shape,
                         const TMinimiseOptions& options) {
  const std::size_t words = WordsOf(shape.addressLines);
  return MinimiseEach(shape, options, [&](int b, TOutputCover& output) {
    const std::vector<std::uint64_t> on = DataColumn(image, b, words);
    MinimiseBit(on, DontCare(options, b, shape.addressLines), shape.addressLines, options, output);
  });
}

TMinimised MinimiseLogic(const TLogic& logic, const TMinimiseOptions& options) {
  const TChipShape& shape = logic.shape;
  if (logic.bits.size() != static_cast<std::size_t>(shape.dataBits)) {
    throw std::invalid_argument("MinimiseLogic: a function for each data bit");
  }
  const int lines = shape.addressLines;
  return MinimiseEach(shape, options, [&](int b, TOutputCover& output) {
    const TBitFunction& bit = logic.bits[static_cast<std::size_t>(b)];
    output.given = bit.given;
    if (!bit.given) return;
    MinimiseBit(bit.on, Union(bit.dc, DontCare(options, b, lines)), lines, options, output);
  });
}

std::string WriteEquations(const TMinimised& minimised, const TNames& given, TStyle style) {
  const TChipShape& shape = minimised.shape;
  TNames names;
  if (!CompleteNames(given, shape.addressLines, shape.dataBits, names).empty()) {
    names = DefaultNames(shape.addressLines, shape.dataBits);
  }
  const TSigns signs(style);
  std::string text = Declarations(shape, names);
  for (const TOutputCover& output : minimised.outputs) {
    if (output.given) text += Equation(output, shape.addressLines, names, signs);
  }
  return text;
}

} // namespace prombin::logic
