// The JEDEC text of a fuse map, as programmers load it.

#include "fusemap/fusemap.h"

#include <algorithm>
#include <cstdio>

namespace prombin::fusemap {
namespace {

std::string Hex4(std::uint16_t v) {
  char s[5];
  std::snprintf(s, sizeof s, "%04X", static_cast<unsigned>(v));
  return s;
}

// Five digits are a minimum width, not a limit; the buffer has room for any int.
std::string Address(int n) {
  char s[16];
  std::snprintf(s, sizeof s, "%05d", n);
  return s;
}

// The fuses past the array, in the groups the device names (each its own L line).
std::vector<std::pair<int, int>> ExtraGroups(const TDevice& d) {
  // Other families get an empty list, so only their array is written.
  std::vector<std::pair<int, int>> g;
  if (d.family == TFamily::fmGalV8) {
    g = {{d.xorBase, 8}, {d.signatureBase, 64}, {d.ac1Base, 8},
         {d.ptBase, 64}, {d.synFuse, 1},        {d.ac0Fuse, 1}};
  } else if (d.family == TFamily::fmGal22V10) {
    g = {{d.s0s1Base, 20}};
    if (d.signatureBase >= 0) g.push_back({d.signatureBase, 64});
  }
  return g;
}

} // namespace

// Refuses a text over 8 characters instead of cutting it, and returns before any fuse changes.
// Shorter texts are filled up with zero bytes.
bool SetSignature(std::span<std::uint8_t> fuses, const TDevice& device, std::string_view text) {
  if (device.signatureBase < 0 || text.size() > 8 ||
      fuses.size() < static_cast<std::size_t>(device.signatureBase + 64))
    return false;
  for (std::size_t i = 0; i < 8; ++i) {
    // Each byte goes highest bit first: 'A', 0x41, sets the eight fuses to 0 1 0 0 0 0 0 1.
    const auto byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    for (std::size_t k = 0; k < 8; ++k)
      fuses[static_cast<std::size_t>(device.signatureBase) + 8 * i + k] =
          static_cast<std::uint8_t>((byte >> (7 - k)) & 1);
  }
  return true;
}

// The fuses must number at least device.fuses, as the checksum takes that many from the span.
std::string WriteJedec(std::span<const std::uint8_t> fuses, const TDevice& device,
                       const TWriteOptions& options) {
  const char* eol = "\r\n";
  std::string t;
  t += '\x02';
  t += options.header;
  t += eol;
  t += "Device: " + std::string(device.name) + "*" + eol;
  t += "QP" + std::to_string(device.pins) + "*" + eol;
  t += "QF" + std::to_string(device.fuses) + "*" + eol;
  if (!options.vectors.empty()) t += "QV" + std::to_string(options.vectors.size()) + "*" + eol;
  // Sets the default for fuses that no L line names; the all-zero rows skipped below depend on it.
  t += "F0*";
  t += eol;
  t += options.security ? "G1*" : "G0*";
  t += eol;
  if (!options.pinNames.empty()) {
    t += "NOTE PINS";
    for (const auto& p : options.pinNames) t += " " + p.name + ":" + std::to_string(p.pin);
    t += "*";
    t += eol;
  }
  for (const auto& n : options.notes) {
    t += n;
    t += "*";
    t += eol;
  }
  auto line = [&](int from, int count) {
    t += "L" + Address(from) + " ";
    for (int i = from; i < from + count; ++i) t += fuses[static_cast<std::size_t>(i)] ? '1' : '0';
    t += "*";
    t += eol;
  };
  const int array = device.rows * device.columns;
  const int length = options.rowLength > 0 ? options.rowLength : device.columns;
  for (int from = 0; from < array; from += length) {
    // The last line may be short: 100 fuses in lines of 32 end with one of 4.
    int count = std::min(length, array - from);
    auto row = fuses.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
    if (std::any_of(row.begin(), row.end(), [](std::uint8_t f) { return f != 0; })) line(from, count);
  }
  // Written even when all zero, unlike array rows.
  for (auto [from, count] : ExtraGroups(device)) line(from, count);
  // Taken over every fuse of the device, including those in skipped rows.
  t += "C" + Hex4(FuseChecksum(fuses.first(static_cast<std::size_t>(device.fuses)))) + "*" + eol;
  for (const auto& v : options.vectors) {
    char n[16];
    std::snprintf(n, sizeof n, "V%04ld ", v.number);
    t += n + v.pins + "*" + eol;
  }
  t += '\x03';
  std::uint16_t sum = 0;
  // Sums everything from the opening 0x02 through the closing 0x03, seven bits per character,
  // modulo 65536. Any text added to the file must therefore go in before this loop; the sum itself
  // isn't counted.
  for (char c : t) sum = static_cast<std::uint16_t>(sum + (static_cast<unsigned char>(c) & 0x7F));
  t += Hex4(sum);
  t += eol;
  return t;
}

} // namespace prombin::fusemap
