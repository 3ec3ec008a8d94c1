#include "ui/bits/palette.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

bool Drives(const TPaletteBit& bit) { return bit.gun != TGun::None && bit.ohms > 0; }

// Three guns, their bits' resistors from the lightest to the heaviest weight.
// Blue has two bits, red and green three.
TPaletteWiring Wiring(TGun low, TGun middle, TGun high) {
  static constexpr double kThree[] = {1000, 470, 220};
  TPaletteWiring wiring;
  std::size_t bit = 0;
  for (const TGun gun : {low, middle, high}) {
    const std::size_t first = gun == TGun::Blue ? 1 : 0;
    for (std::size_t n = first; n < std::size(kThree); ++n) wiring[bit++] = {gun, kThree[n]};
  }
  return wiring;
}

} // namespace

TPaletteWiring WiringRRRGGGBB() { return Wiring(TGun::Red, TGun::Green, TGun::Blue); }

TPaletteWiring WiringBBGGGRRR() { return Wiring(TGun::Blue, TGun::Green, TGun::Red); }

TPalette::TPalette(const TPaletteWiring& wiring) : wiring_(wiring) {
  // Rn against R0 = the others in parallel is Gn over the gun's whole conductance.
  std::array<double, 4> conductance{};
  for (const TPaletteBit& bit : wiring_)
    if (Drives(bit)) conductance[static_cast<std::size_t>(bit.gun)] += 1 / bit.ohms;
  std::array<double, 4> full{};
  for (std::size_t n = 0; n < wiring_.size(); ++n) {
    const TPaletteBit& bit = wiring_[n];
    if (!Drives(bit)) continue;
    const auto gun = static_cast<std::size_t>(bit.gun);
    weights_[n] = 255 * (1 / bit.ohms) / conductance[gun];
    full[gun] += weights_[n];
  }
  const double largest = *std::max_element(full.begin(), full.end());
  if (largest > 0) {
    for (double& weight : weights_) weight *= 255 / largest;
  }
  for (unsigned byte = 0; byte < colours_.size(); ++byte) {
    std::array<double, 4> sum{};
    for (std::size_t n = 0; n < wiring_.size(); ++n)
      if ((byte >> n & 1) != 0) sum[static_cast<std::size_t>(wiring_[n].gun)] += weights_[n];
    const auto value = [&](TGun gun) {
      const double rounded = std::round(sum[static_cast<std::size_t>(gun)]);
      return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
    };
    colours_[byte] = {value(TGun::Red), value(TGun::Green), value(TGun::Blue)};
  }
}
