#pragma once

#include <cstdint>

namespace prombin {

// The count lowest bits set, all 64 from 64 on (a shift by 64 is undefined).
[[nodiscard]] constexpr std::uint64_t LowBits(int count) noexcept {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

} // namespace prombin
