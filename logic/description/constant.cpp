#include "logic/description/constant.h"

#include "core/hexdigit.h"

namespace prombin::logic::detail {

namespace {

// 'b' 2, 'o' 8, 'd' 10, 'h' 16; none 16.
int BaseOf(std::string_view& text) {
  if (text.size() < 3 || text[0] != '\'' || text[2] != '\'') return 16;
  const char letter = text[1];
  text.remove_prefix(3);
  switch (letter) {
  case 'b': case 'B': return 2;
  case 'o': case 'O': return 8;
  case 'd': case 'D': return 10;
  case 'h': case 'H': return 16;
  default: return 0;
  }
}

} // namespace

bool ReadConstant(std::string_view text, TConstant& constant) {
  constant = {};
  const int base = BaseOf(text);
  if (base == 0 || text.empty()) return false;
  const int bits = base == 2 ? 1 : base == 8 ? 3 : 4;
  for (const char c : text) {
    if ((c == 'X' || c == 'x') && base != 10) {
      constant.value <<= bits;
      constant.dontCare = (constant.dontCare << bits) | ((1u << bits) - 1);
    } else {
      const int digit = HexDigitValue(c);
      if (digit < 0 || digit >= base) return false;
      constant.value = base == 10 ? constant.value * 10 + static_cast<std::uint64_t>(digit)
                                  : (constant.value << bits) | static_cast<std::uint64_t>(digit);
      constant.dontCare <<= base == 10 ? 0 : bits;
    }
    if (((constant.value | constant.dontCare) >> 32) != 0) return false;
  }
  return true;
}

} // namespace prombin::logic::detail
