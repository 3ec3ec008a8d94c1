#include "logic/program.h"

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
  std::vector<std::uint64_t> stack(StackDepth(steps) * kBlock);
  for (std::size_t first = 0; first < words; first += kBlock) {
    const std::size_t n = std::min(kBlock, words - first);
    std::uint64_t* top = nullptr;
    const auto push = [&] { top = top == nullptr ? stack.data() : top + kBlock; };
    const auto pop = [&] {
      std::uint64_t* below = top - kBlock;
      const std::uint64_t* above = top;
      top = below;
      return above;
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const TStep& step = steps[i];
      switch (step.op) {
      case opLine:
        push();
        LineColumn(static_cast<int>(step.arg), first, n, top);
        break;
      case opData:
        push();
        std::copy_n(data[step.arg].data() + first, n, top);
        break;
      case opZero:
        push();
        std::fill_n(top, n, std::uint64_t{0});
        break;
      case opOne:
        push();
        std::fill_n(top, n, ~std::uint64_t{0});
        break;
      case opNot:
        for (std::size_t k = 0; k < n; ++k) top[k] = ~top[k];
        break;
      case opAnd: {
        const std::uint64_t* b = pop();
        for (std::size_t k = 0; k < n; ++k) top[k] &= b[k];
        break;
      }
      case opOr: {
        const std::uint64_t* b = pop();
        for (std::size_t k = 0; k < n; ++k) top[k] |= b[k];
        break;
      }
      case opXor: {
        const std::uint64_t* b = pop();
        for (std::size_t k = 0; k < n; ++k) top[k] ^= b[k];
        break;
      }
      case opAndLine:
      case opAndNotLine: {
        const bool inverted = step.op == opAndNotLine;
        if (step.arg < 6) {
          const std::uint64_t mask = inverted ? ~kLowLines[step.arg] : kLowLines[step.arg];
          for (std::size_t k = 0; k < n; ++k) top[k] &= mask;
        } else {
          const unsigned shift = step.arg - 6;
          for (std::size_t k = 0; k < n; ++k) {
            if ((((first + k) >> shift) & 1) == (inverted ? 1u : 0u)) top[k] = 0;
          }
        }
        break;
      }
      case opCubes: {
        // A cube fixes the low lines within a word and the high lines by the
        // word's number: one mask and one compare a word, whatever its size.
        push();
        std::fill_n(top, n, std::uint64_t{0});
        for (std::uint32_t c = 0; c < step.arg; ++c) {
          const std::uint32_t care = steps[i + 1 + 2 * c].arg;
          const std::uint32_t value = steps[i + 2 + 2 * c].arg;
          std::uint64_t low = ~std::uint64_t{0};
          for (int line = 0; line < 6; ++line) {
            if ((care >> line) & 1) low &= (value >> line) & 1 ? kLowLines[line] : ~kLowLines[line];
          }
          const std::size_t highCare = care >> 6;
          const std::size_t highValue = (value & care) >> 6;
          for (std::size_t k = 0; k < n; ++k) {
            if (((first + k) & highCare) == highValue) top[k] |= low;
          }
        }
        i += 2 * step.arg;
        break;
      }
      default:
        break;
      }
    }
    std::copy_n(top, n, out + first);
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
