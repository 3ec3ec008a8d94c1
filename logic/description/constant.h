#pragma once

// A number as the description language writes it (internal): hex without a
// prefix, or CUPL's 'b' 'o' 'd' 'h' (any case) before the digits.

#include <cstdint>
#include <string_view>

namespace prombin::logic::detail {

struct TConstant {
  std::uint64_t value = 0;
  std::uint64_t dontCare = 0; // the bits of X digits
};

// False when text is no number or needs more than 32 bits. Digits not
// written are zeros; an X digit (not in decimal) leaves its bits open.
[[nodiscard]] bool ReadConstant(std::string_view text, TConstant& constant);

} // namespace prombin::logic::detail
