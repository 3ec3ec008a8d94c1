#pragma once

// The device catalogue: bipolar PROMs, UV EPROMs, EEPROMs and parallel flash
// with their size and blank value, and the PAL and GAL parts, from the tables
// in catalogue/devices.md (compiled in at build time). Shared by prombin-cli
// and the window; standard library only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace prombin::catalogue {

// Every bit of an unprogrammed part. Unknown where no source confirms it:
// a caller then asks for a fill value rather than guess one.
enum class TBlank { bkZero, bkOne, bkUnknown };

struct TDevice {
  std::string_view part;                  // the name the table lists it under
  std::span<const std::string_view> also; // other names of the same part, same blank
  std::uint32_t words;
  std::uint32_t bits; // 4 or 8
  TBlank blank;
  std::string_view family; // the first part of its group of compatible parts
  std::string_view source; // where the row's facts come from
};

// Every part, in the table's order.
[[nodiscard]] std::span<const TDevice> Devices() noexcept;

// A part's image holds one word per byte, so as many bytes as words, 4-bit
// parts too; it is prombin's 8-bit target, a 4-bit word in the low half.
[[nodiscard]] constexpr std::uint32_t ImageBytes(const TDevice& device) noexcept {
  return device.words;
}

[[nodiscard]] constexpr bool IsFourBit(const TDevice& device) noexcept { return device.bits == 4; }

// The byte of a blank image: 0x00 for blank 0, 0xFF for blank 1 (for a 4-bit
// part too: a programmer reading either half takes 0xFF as the blank word F),
// none where the blank value is unknown.
[[nodiscard]] constexpr std::optional<std::uint8_t> BlankByte(const TDevice& device) noexcept {
  switch (device.blank) {
  case TBlank::bkZero:
    return 0x00;
  case TBlank::bkOne:
    return 0xFF;
  case TBlank::bkUnknown:
    break;
  }
  return std::nullopt;
}

struct TMatch {
  const TDevice* device = nullptr; // none when the name is unknown
  std::string_view name;           // the table's name that matched: part or one of also

  explicit operator bool() const noexcept { return device != nullptr; }
};

// The part a name stands for, as makers print it. Case, blanks and the usual
// additions are ignored: the name is NAME from the table, with before it a
// maker's prefix of up to three letters (and a '-'), and after it nothing or
// anything that starts with a letter, '-' or '/' (revision, package,
// temperature, speed). So N82S129N, DM74S287N, SN74S287N, 82S129A, TBP24S10N,
// AM27S21PC, HM-7603-5 and 27C256-15 are found, but 27160 and 82S1290 are not.
// Where two names fit, the longer wins.
[[nodiscard]] TMatch FindDevice(std::string_view name);

// For an unknown name: up to count of the table's names nearest to it (the
// fewest letters typed in, left out, changed or swapped, after the prefix and
// suffix as FindDevice takes them), best first; none when nothing is near.
[[nodiscard]] std::vector<std::string_view> ClosestNames(std::string_view name,
                                                         std::size_t count = 5);

// The parts with a name (part or also) that contains text, case and blanks
// ignored, in the table's order; every part for an empty text.
[[nodiscard]] std::vector<const TDevice*> MatchDevices(std::string_view text);

// A PAL or GAL: an AND array burnt from a JEDEC fuse map, no memory image, so
// never one of Devices() and never found by FindDevice.
struct TPld {
  std::string_view part;
  std::span<const std::string_view> also; // other names of the same fuse map
  std::uint32_t pins;
  std::optional<std::uint32_t> inputs;  // dedicated inputs; none where no source gives them
  std::optional<std::uint32_t> outputs; // output pins; likewise
  std::uint32_t fuses;                  // the JEDEC file's fuse count (QF)
  std::string_view source;
};

// Every PAL and GAL, in the table's order.
[[nodiscard]] std::span<const TPld> Plds() noexcept;

struct TPldMatch {
  const TPld* pld = nullptr;
  std::string_view name;

  explicit operator bool() const noexcept { return pld != nullptr; }
};

// The PAL or GAL a name stands for, with the makers' additions as FindDevice
// takes them (GAL16V8D-15LP, ATF16V8B-15PU, PALCE16V8H-25).
[[nodiscard]] TPldMatch FindPld(std::string_view name);

// The PALs and GALs with a name that contains text, as MatchDevices.
[[nodiscard]] std::vector<const TPld*> MatchPlds(std::string_view text);

} // namespace prombin::catalogue
