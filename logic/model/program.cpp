#include "logic/model/program.h"

#include <algorithm>

namespace prombin::logic::detail {

namespace {

// Address line i of the 64 addresses of one word, for i < 6.
constexpr std::uint64_t kLowLines[6] = {
    0xAAAAAAAAAAAAAAAA, 0xCCCCCCCCCCCCCCCC, 0xF0F0F0F0F0F0F0F0,
    0xFF00FF00FF00FF00, 0xFFFF0000FFFF0000, 0xFFFFFFFF00000000,
};

// Words evaluated together: the stack stays small however large the image.
constexpr std::size_t kBlock = 64;

std::size_t StackDepth(std::span<const TStep> steps) {
  std::size_t depth = 0;
  std::size_t most = 0;
  for (const TStep& step : steps) {
    switch (step.op) {
    case opLine: case opData: case opZero: case opOne: case opCubes:
      most = std::max(most, ++depth);
      break;
    case opAnd: case opOr: case opXor:
      --depth;
      break;
    default:
      break;
    }
  }
  return std::max<std::size_t>(most, 1);
}

// The words first..first+n-1 of a column.
struct TBlock {
  std::size_t first;
  std::size_t n;
};

// The values of an evaluation, a block of kBlock words each.
class TBlockStack {
public:
  explicit TBlockStack(std::size_t depth) : words_(depth * kBlock) {}
  void Clear() { top_ = nullptr; }
  std::uint64_t* Push() { return top_ = top_ == nullptr ? words_.data() : top_ + kBlock; }
  // The top block, taken off; it stays readable until the next Push.
  const std::uint64_t* Pop() {
    const std::uint64_t* above = top_;
    top_ -= kBlock;
    return above;
  }
  [[nodiscard]] std::uint64_t* Top() const { return top_; }

private:
  std::vector<std::uint64_t> words_;
  std::uint64_t* top_ = nullptr;
};

// The two top values replaced by op of them, word by word.
template <class Op>
void Combine(TBlockStack& stack, std::size_t n, Op op) {
  const std::uint64_t* b = stack.Pop();
  std::uint64_t* top = stack.Top();
  for (std::size_t k = 0; k < n; ++k) top[k] = op(top[k], b[k]);
}

// top &= address line (or its inverse, opAndNotLine).
void AndLine(const TStep& step, const TBlock& block, std::uint64_t* top) {
  const bool inverted = step.op == opAndNotLine;
  if (step.arg < 6) {
    const std::uint64_t mask = inverted ? ~kLowLines[step.arg] : kLowLines[step.arg];
    for (std::size_t k = 0; k < block.n; ++k) top[k] &= mask;
    return;
  }
  const unsigned shift = step.arg - 6;
  for (std::size_t k = 0; k < block.n; ++k) {
    if ((((block.first + k) >> shift) & 1) == (inverted ? 1u : 0u)) top[k] = 0;
  }
}

// The union of count cubes, each as two steps (care, value) from args. A cube
// fixes the low lines within a word and the high lines by the word's number:
// one mask and one compare a word, whatever its size.
void UnionOfCubes(const TStep* args, std::uint32_t count, const TBlock& block, std::uint64_t* top) {
  std::fill_n(top, block.n, std::uint64_t{0});
  for (std::uint32_t c = 0; c < count; ++c) {
    const std::uint32_t care = args[2 * c].arg;
    const std::uint32_t value = args[2 * c + 1].arg;
    std::uint64_t low = ~std::uint64_t{0};
    for (int line = 0; line < 6; ++line) {
      if ((care >> line) & 1) low &= (value >> line) & 1 ? kLowLines[line] : ~kLowLines[line];
    }
    const std::size_t highCare = care >> 6;
    const std::size_t highValue = (value & care) >> 6;
    for (std::size_t k = 0; k < block.n; ++k) {
      if (((block.first + k) & highCare) == highValue) top[k] |= low;
    }
  }
}

// steps[i] on the block; returns how many steps after it it took as arguments.
std::size_t Apply(std::span<const TStep> steps, std::size_t i, const TBlock& block,
                  std::span<const std::vector<std::uint64_t>> data, TBlockStack& stack) {
  const TStep& step = steps[i];
  const std::size_t n = block.n;
  switch (step.op) {
  case opLine:
    LineColumn(static_cast<int>(step.arg), block.first, n, stack.Push());
    return 0;
  case opData:
    std::copy_n(data[step.arg].data() + block.first, n, stack.Push());
    return 0;
  case opZero:
    std::fill_n(stack.Push(), n, std::uint64_t{0});
    return 0;
  case opOne:
    std::fill_n(stack.Push(), n, ~std::uint64_t{0});
    return 0;
  case opNot: {
    std::uint64_t* top = stack.Top();
    for (std::size_t k = 0; k < n; ++k) top[k] = ~top[k];
    return 0;
  }
  case opAnd:
    Combine(stack, n, [](std::uint64_t a, std::uint64_t b) { return a & b; });
    return 0;
  case opOr:
    Combine(stack, n, [](std::uint64_t a, std::uint64_t b) { return a | b; });
    return 0;
  case opXor:
    Combine(stack, n, [](std::uint64_t a, std::uint64_t b) { return a ^ b; });
    return 0;
  case opAndLine: case opAndNotLine:
    AndLine(step, block, stack.Top());
    return 0;
  case opCubes:
    UnionOfCubes(steps.data() + i + 1, step.arg, block, stack.Push());
    return 2 * std::size_t{step.arg};
  default:
    return 0;
  }
}

} // namespace

void LineColumn(int line, std::size_t first, std::size_t count, std::uint64_t* out) {
  if (line < 6) {
    std::fill(out, out + count, kLowLines[line]);
    return;
  }
  const int shift = line - 6;
  for (std::size_t k = 0; k < count; ++k) {
    out[k] = ((first + k) >> shift) & 1 ? ~std::uint64_t{0} : 0;
  }
}

std::vector<TStep> Fused(const std::vector<TStep>& steps) {
  std::vector<TStep> fused;
  fused.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TStep& step = steps[i];
    if (step.op == opCubes) {
      fused.insert(fused.end(), steps.begin() + static_cast<std::ptrdiff_t>(i),
                   steps.begin() + static_cast<std::ptrdiff_t>(i + 1 + 2 * step.arg));
      i += 2 * step.arg;
      continue;
    }
    if (step.op == opLine && !fused.empty()) {
      if (i + 1 < steps.size() && steps[i + 1].op == opAnd) {
        fused.push_back({opAndLine, step.arg});
        ++i;
        continue;
      }
      if (i + 2 < steps.size() && steps[i + 1].op == opNot && steps[i + 2].op == opAnd) {
        fused.push_back({opAndNotLine, step.arg});
        i += 2;
        continue;
      }
    }
    fused.push_back(step);
  }
  return fused;
}

void Evaluate(std::span<const TStep> steps, std::size_t words,
              std::span<const std::vector<std::uint64_t>> data, std::uint64_t* out) {
  TBlockStack stack(StackDepth(steps));
  for (std::size_t first = 0; first < words; first += kBlock) {
    const TBlock block{first, std::min(kBlock, words - first)};
    stack.Clear();
    for (std::size_t i = 0; i < steps.size(); ++i) i += Apply(steps, i, block, data, stack);
    std::copy_n(stack.Top(), block.n, out + first);
  }
}

void AddCube(const TCube& cube, int lines, std::vector<std::uint64_t>& set) {
  std::uint64_t low = ~std::uint64_t{0};
  for (int i = 0; i < std::min(lines, 6); ++i) {
    if ((cube.care >> i) & 1) low &= (cube.value >> i) & 1 ? kLowLines[i] : ~kLowLines[i];
  }
  low &= LastWordMask(lines);
  if (lines <= 6) {
    set[0] |= low;
    return;
  }
  // The words whose high lines match: each subset of the free high lines.
  const std::size_t care = (cube.care >> 6) & ((std::size_t{1} << (lines - 6)) - 1);
  const std::size_t value = (cube.value >> 6) & care;
  const std::size_t free = ~care & ((std::size_t{1} << (lines - 6)) - 1);
  std::size_t sub = 0;
  do {
    set[value | sub] |= low;
    sub = (sub - free) & free;
  } while (sub != 0);
}

std::vector<std::uint64_t> DataColumn(std::span<const std::uint8_t> image, int bit,
                                      std::size_t words) {
  std::vector<std::uint64_t> column(words);
  for (std::size_t a = 0; a < image.size(); ++a) {
    column[a >> 6] |= std::uint64_t{(image[a] >> bit) & 1u} << (a & 63);
  }
  return column;
}

} // namespace prombin::logic::detail
