#pragma once

// The colour a palette PROM's byte makes: each bit drives a resistor into the
// red, green or blue gun. Standard library only; the Bits window shows it.

#include <array>
#include <cstdint>

enum class TGun : std::uint8_t { None, Red, Green, Blue };

// What one bit of the byte drives: a gun through a resistor, or nothing.
struct TPaletteBit {
  TGun gun = TGun::None;
  double ohms = 0; // > 0 for a bit that drives a gun
  friend bool operator==(const TPaletteBit&, const TPaletteBit&) = default;
};

// Bit 0 first.
using TPaletteWiring = std::array<TPaletteBit, 8>;

// Bits 0-2 red, 3-5 green, 6-7 blue; 1k/470/220 and 470/220, the lowest bit
// of a gun through the largest resistor.
[[nodiscard]] TPaletteWiring WiringRRRGGGBB();
// The mirror: bits 0-1 blue, 2-4 green, 5-7 red, each gun as above.
[[nodiscard]] TPaletteWiring WiringBBGGGRRR();

struct TRgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

class TPalette {
public:
  TPalette() : TPalette(WiringRRRGGGBB()) {}
  // A bit with no gun, or with no positive resistance, adds nothing.
  explicit TPalette(const TPaletteWiring& wiring);

  [[nodiscard]] const TPaletteWiring& Wiring() const { return wiring_; }
  // What the bit adds to its gun's value, 0 to 255: 255 * R0 / (Rn + R0),
  // R0 the gun's other resistors in parallel, with one factor for all guns so
  // that the largest gun's full value is 255.
  [[nodiscard]] double Weight(int bit) const { return weights_[static_cast<std::size_t>(bit)]; }
  // Each gun the rounded sum of the weights of its set bits.
  [[nodiscard]] TRgb Colour(std::uint8_t byte) const { return colours_[byte]; }

private:
  TPaletteWiring wiring_;
  std::array<double, 8> weights_{};
  std::array<TRgb, 256> colours_{};
};
