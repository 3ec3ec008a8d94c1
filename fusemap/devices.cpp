// The devices' layouts as data: pin-to-column tables per mode, each output's
// rows, the architecture fuses. Every figure is the facts file's (fusemaps.md
// T2-T7); nothing here is computed from anything else.

#include "fusemap/fusemap.h"

#include <algorithm>
#include <cctype>

namespace prombin::fusemap {
namespace {

using K = TBlockKind;

// Per pin 1..24 (index 0 unused): -1 where the pin feeds no column.
constexpr TColumns Columns(std::initializer_list<std::pair<int, int>> pins) {
  // Entries not named in the list stay -1, index 0 and the supply pins among them. The number
  // given is the column of the pin's true level; its complement sits one column higher, which
  // PinOfColumn and the fitter's Row both count on. That is why the tables hold even numbers.
  TColumns c{};
  for (auto& x : c) x = -1;
  for (auto [pin, column] : pins) c[static_cast<std::size_t>(pin)] = static_cast<std::int8_t>(column);
  return c;
}

// 20-pin parts: inputs 2..9 and 11, outputs 12..19.
constexpr TColumns k16Simple = Columns({{1, 2}, {2, 0}, {3, 4}, {4, 8}, {5, 12}, {6, 16}, {7, 20},
                                        {8, 24}, {9, 28}, {11, 30}, {12, 26}, {13, 22}, {14, 18},
                                        {17, 14}, {18, 10}, {19, 6}});
// Pins 12 and 19 have no column here, so an output placed there cannot be read back into the
// array.
constexpr TColumns k16Complex = Columns({{1, 2}, {2, 0}, {3, 4}, {4, 8}, {5, 12}, {6, 16}, {7, 20},
                                         {8, 24}, {9, 28}, {11, 30}, {13, 26}, {14, 22}, {15, 18},
                                         {16, 14}, {17, 10}, {18, 6}});
// Pins 1 and 11 are absent because this mode takes them as clock and /OE; their columns go to pins
// 19 and 12.
constexpr TColumns k16Registered = Columns({{2, 0}, {3, 4}, {4, 8}, {5, 12}, {6, 16}, {7, 20},
                                            {8, 24}, {9, 28}, {12, 30}, {13, 26}, {14, 22},
                                            {15, 18}, {16, 14}, {17, 10}, {18, 6}, {19, 2}});

// 24-pin parts with 8 outputs: inputs 2..11 and 13 (and 14, 23), outputs 15..22.
constexpr TColumns k20Simple = Columns({{1, 2}, {2, 0}, {3, 4}, {4, 8}, {5, 12}, {6, 16}, {7, 20},
                                        {8, 24}, {9, 28}, {10, 32}, {11, 36}, {13, 38}, {14, 34},
                                        {15, 30}, {16, 26}, {17, 22}, {20, 18}, {21, 14},
                                        {22, 10}, {23, 6}});
// The counterpart of k16Complex: outputs 15 and 22 are the two without a column.
constexpr TColumns k20Complex = Columns({{1, 2}, {2, 0}, {3, 4}, {4, 8}, {5, 12}, {6, 16}, {7, 20},
                                         {8, 24}, {9, 28}, {10, 32}, {11, 36}, {13, 38}, {14, 34},
                                         {16, 30}, {17, 26}, {18, 22}, {19, 18}, {20, 14},
                                         {21, 10}, {23, 6}});
// Pins 1 and 13 are clock and /OE in this mode, so neither can serve as an input.
constexpr TColumns k20Registered = Columns({{2, 0}, {3, 4}, {4, 8}, {5, 12}, {6, 16}, {7, 20},
                                            {8, 24}, {9, 28}, {10, 32}, {11, 36}, {14, 38},
                                            {15, 34}, {16, 30}, {17, 26}, {18, 22}, {19, 18},
                                            {20, 14}, {21, 10}, {22, 6}, {23, 2}});

// Twenty-two pins of two columns each fill the 44 columns. Pin 1 has a column although it is also
// the clock, so it can be read as an input as well.
constexpr TColumns k22V10 = Columns({{1, 0}, {2, 4}, {3, 8}, {4, 12}, {5, 16}, {6, 20}, {7, 24},
                                     {8, 28}, {9, 32}, {10, 36}, {11, 40}, {13, 42}, {14, 38},
                                     {15, 34}, {16, 30}, {17, 26}, {18, 22}, {19, 18}, {20, 14},
                                     {21, 10}, {22, 6}, {23, 2}});

// Eight outputs of eight rows each, the highest pin on rows 0-7.
constexpr std::array<TBlock, 8> Eight(int lastPin, K kind) {
  // Block k is pin lastPin - k, starting at row 8k. With lastPin 19, k = 3 gives pin 16 on rows
  // 24-31 and OLMC 3.
  std::array<TBlock, 8> b{};
  for (int k = 0; k < 8; ++k) b[static_cast<std::size_t>(k)] = {lastPin - k, 8 * k, 8, kind, k};
  return b;
}

// A PAL with fixed registers: registered pins lo..hi, the others OE row + 7 terms.
constexpr std::array<TBlock, 8> Pal(int lastPin, int lo, int hi) {
  // Same geometry as Eight; what varies is the kind of each block.
  std::array<TBlock, 8> b{};
  for (int k = 0; k < 8; ++k) {
    int pin = lastPin - k;
    // With lo 14 and hi 17 under lastPin 19, pins 17 to 14 become registered, while 19, 18, 13 and
    // 12 are tri-state.
    const K kind = pin >= lo && pin <= hi ? K::bkRegistered : K::bkTristate;
    b[static_cast<std::size_t>(k)] = {pin, 8 * k, 8, kind, k};
  }
  return b;
}

// These block arrays have static storage because the layouts and devices below refer to them
// through the whole run.
constexpr auto k16SimpleBlocks = Eight(19, K::bkAlwaysOn);
constexpr auto k16ComplexBlocks = Eight(19, K::bkTristate);
constexpr auto k16RegisteredBlocks = Eight(19, K::bkRegistered);
constexpr auto k20SimpleBlocks = Eight(22, K::bkAlwaysOn);
constexpr auto k20ComplexBlocks = Eight(22, K::bkTristate);
constexpr auto k20RegisteredBlocks = Eight(22, K::bkRegistered);
constexpr auto k16R4Blocks = Pal(19, 14, 17);
constexpr auto k16R6Blocks = Pal(19, 13, 18);
constexpr auto k20R4Blocks = Pal(22, 17, 20);
constexpr auto k20R6Blocks = Pal(22, 16, 21);

// OE row, then 8, 10, ... 16, ... 8 terms; pin 23 is OLMC 0.
constexpr std::array<TBlock, 10> k22V10Blocks = {{
    {23, 1, 9, K::bkV10, 0},    {22, 10, 11, K::bkV10, 1},  {21, 21, 13, K::bkV10, 2},
    {20, 34, 15, K::bkV10, 3},  {19, 49, 17, K::bkV10, 4},  {18, 66, 17, K::bkV10, 5},
    {17, 83, 15, K::bkV10, 6},  {16, 98, 13, K::bkV10, 7},  {15, 111, 11, K::bkV10, 8},
    {14, 122, 9, K::bkV10, 9},
}};

// The order matters: the fitter tries layouts front to back and stops at the first that fits. The
// last two figures are the clock and /OE pins, 0 where the mode has none.
constexpr std::array<TLayout, 3> k16V8Layouts = {{
    {TMode::mdSimple, k16Simple, k16SimpleBlocks, 0, 0},
    {TMode::mdComplex, k16Complex, k16ComplexBlocks, 0, 0},
    {TMode::mdRegistered, k16Registered, k16RegisteredBlocks, 1, 11},
}};
constexpr std::array<TLayout, 3> k20V8Layouts = {{
    {TMode::mdSimple, k20Simple, k20SimpleBlocks, 0, 0},
    {TMode::mdComplex, k20Complex, k20ComplexBlocks, 0, 0},
    {TMode::mdRegistered, k20Registered, k20RegisteredBlocks, 1, 13},
}};
// The fixed PALs reuse the V8 tables: an L8 is wired as the complex mode, an R4, R6 or R8 as the
// registered one, with the blocks alone telling the R parts apart.
constexpr std::array<TLayout, 1> k16L8Layout = {{{TMode::mdFixed, k16Complex, k16ComplexBlocks, 0, 0}}};
constexpr std::array<TLayout, 1> k16R4Layout = {{{TMode::mdFixed, k16Registered, k16R4Blocks, 1, 11}}};
constexpr std::array<TLayout, 1> k16R6Layout = {{{TMode::mdFixed, k16Registered, k16R6Blocks, 1, 11}}};
constexpr std::array<TLayout, 1> k16R8Layout = {
    {{TMode::mdFixed, k16Registered, k16RegisteredBlocks, 1, 11}}};
constexpr std::array<TLayout, 1> k20L8Layout = {{{TMode::mdFixed, k20Complex, k20ComplexBlocks, 0, 0}}};
constexpr std::array<TLayout, 1> k20R4Layout = {{{TMode::mdFixed, k20Registered, k20R4Blocks, 1, 13}}};
constexpr std::array<TLayout, 1> k20R6Layout = {{{TMode::mdFixed, k20Registered, k20R6Blocks, 1, 13}}};
constexpr std::array<TLayout, 1> k20R8Layout = {
    {{TMode::mdFixed, k20Registered, k20RegisteredBlocks, 1, 13}}};
// The clock is pin 1; there is no common /OE pin, since each output has an enable row of its own.
constexpr std::array<TLayout, 1> k22V10Layout = {{{TMode::mdV10, k22V10, k22V10Blocks, 1, 0}}};

constexpr std::array<std::string_view, 0> kNone = {};
constexpr std::array<std::string_view, 7> k16V8Aliases = {"GAL16V8A", "GAL16V8B", "GAL16V8D", "PALCE16V8",
                                                          "ATF16V8", "ATF16V8B", "ATF16V8C"};
constexpr std::array<std::string_view, 2> k20V8Aliases = {"PALCE20V8", "ATF20V10B"};
constexpr std::array<std::string_view, 2> k22V10Aliases = {"ATF22V10C", "ATF22V10"};
// ATF22V10C is also among the GAL22V10's aliases. FindDevice takes the first match in kDevices
// order, so that name gives the GAL22V10.
constexpr std::array<std::string_view, 2> k22V10PalAliases = {"PAL22V10", "ATF22V10C"};

// A PAL has nothing but the array: 64 rows of 32 columns are 2048 fuses, of 40 columns 2560. The
// architecture fields keep their defaults.
constexpr TDevice Pal(std::string_view name, int pins, int columns, std::span<const TLayout> layouts) {
  TDevice d;
  d.name = name;
  d.aliases = kNone;
  d.family = TFamily::fmPal;
  d.pins = pins;
  d.rows = 64;
  d.columns = columns;
  d.fuses = 64 * columns;
  d.layouts = layouts;
  return d;
}

// The architecture fuses follow the array without gaps: 8 XOR, 64 signature, 8 AC1, 64 row-enable,
// then SYN and AC0, 146 in all. For 32 columns the array ends at 2048, so XOR starts at 2048, the
// signature at 2056, AC1 at 2120, the row enables at 2128, SYN is 2192, AC0 2193 and the total
// 2194.
constexpr TDevice GalV8(std::string_view name, std::span<const std::string_view> aliases, int pins,
                        int columns, std::span<const TLayout> layouts) {
  TDevice d;
  d.name = name;
  d.aliases = aliases;
  d.family = TFamily::fmGalV8;
  d.pins = pins;
  d.rows = 64;
  d.columns = columns;
  int array = 64 * columns;
  d.fuses = array + 146;
  d.layouts = layouts;
  d.xorBase = array;
  d.signatureBase = array + 8;
  d.ac1Base = array + 72;
  d.ptBase = array + 80;
  d.synFuse = array + 144;
  d.ac0Fuse = array + 145;
  return d;
}

// The array is 132 x 44 = 5808 fuses, then two per output (20) up to 5828, and with ues another 64
// for the signature up to 5892. Row 0 is the reset and row 131 the preset; the output blocks fill
// rows 1-130 between them.
constexpr TDevice Gal22V10(std::string_view name, std::span<const std::string_view> aliases, bool ues) {
  TDevice d;
  d.name = name;
  d.aliases = aliases;
  d.family = TFamily::fmGal22V10;
  d.pins = 24;
  d.rows = 132;
  d.columns = 44;
  d.fuses = ues ? 5892 : 5828;
  d.layouts = k22V10Layout;
  d.s0s1Base = 5808;
  // The -1 is what makes SetSignature refuse the device instead of writing past its last fuse.
  d.signatureBase = ues ? 5828 : -1;
  d.resetRow = 0;
  d.presetRow = 131;
  if (!ues) d.note = "sem assinatura";
  return d;
}

// Pointers returned by FindDevice and DevicesWithFuses point into this array, so they stay valid
// for the program's life. Its order settles ties between names.
const std::array<TDevice, 12> kDevices = {
    Pal("PAL16L8", 20, 32, k16L8Layout),
    Pal("PAL16R4", 20, 32, k16R4Layout),
    Pal("PAL16R6", 20, 32, k16R6Layout),
    Pal("PAL16R8", 20, 32, k16R8Layout),
    Pal("PAL20L8", 24, 40, k20L8Layout),
    Pal("PAL20R4", 24, 40, k20R4Layout),
    Pal("PAL20R6", 24, 40, k20R6Layout),
    Pal("PAL20R8", 24, 40, k20R8Layout),
    GalV8("GAL16V8", k16V8Aliases, 20, 32, k16V8Layouts),
    GalV8("GAL20V8", k20V8Aliases, 24, 40, k20V8Layouts),
    Gal22V10("GAL22V10", k22V10Aliases, true),
    Gal22V10("PALCE22V10", k22V10PalAliases, false),
};

std::string Upper(std::string_view s) {
  std::string u(s);
  // The cast to unsigned char is required: toupper is undefined for a negative char other than
  // EOF.
  for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// name is what, or what followed by a maker's suffix: a letter or '-' and anything.
bool Names(std::string_view what, std::string_view name) {
  if (name.size() < what.size() || name.substr(0, what.size()) != what) return false;
  if (name.size() == what.size()) return true;
  // A digit would make it another part number: PAL16R4 accepts PAL16R4A-15 but not PAL16R40. The
  // size checks above guarantee this index exists.
  char next = name[what.size()];
  return !std::isdigit(static_cast<unsigned char>(next));
}

} // namespace

std::span<const TDevice> Devices() { return kDevices; }

// Case does not matter. Exact names are looked for first, then exact aliases, and last the longest
// name or alias that begins the text; null when nothing matches.
const TDevice* FindDevice(std::string_view name) {
  std::string u = Upper(name);
  const TDevice* best = nullptr;
  std::size_t length = 0;
  auto consider = [&](const TDevice& d, std::string_view what) {
    // Length decides, so a specific alias beats a shorter one: ATF22V10C-15 matches ATF22V10 with
    // 8 characters, then ATF22V10C with 9. Of equal lengths the earlier device stays.
    if (Names(what, u) && (what.size() > length || (what.size() == length && what == u))) {
      best = &d;
      length = what.size();
    }
  };
  for (const auto& d : Devices()) {
    if (d.name == u) return &d;
  }
  for (const auto& d : Devices()) {
    for (auto a : d.aliases)
      if (a == u) return &d;
  }
  for (const auto& d : Devices()) {
    consider(d, d.name);
    for (auto a : d.aliases) consider(d, a);
  }
  return best;
}

// A fuse count need not settle the part: 2048 is shared by the four 20-pin PALs, so callers get
// the candidates in table order, or an empty list.
std::vector<const TDevice*> DevicesWithFuses(int fuses) {
  std::vector<const TDevice*> found;
  for (const auto& d : Devices())
    if (d.fuses == fuses) found.push_back(&d);
  return found;
}

// Null when the device has no such mode. The pointer leads into the device's static layout table.
const TLayout* LayoutOf(const TDevice& device, TMode mode) {
  for (const auto& l : device.layouts)
    if (l.mode == mode) return &l;
  return nullptr;
}

// Inverse of the column table: a pin owns c for its true level and c + 1 for its complement. In
// k16Simple columns 8 and 9 both give pin 4. The result is 0 when no pin feeds the column, which
// is safe as a marker because pins count from 1.
int PinOfColumn(const TLayout& layout, int column) {
  for (int pin = 1; pin <= kMaxPins; ++pin) {
    int c = layout.column[static_cast<std::size_t>(pin)];
    if (c >= 0 && (column == c || column == c + 1)) return pin;
  }
  return 0;
}

std::string_view ModeName(TMode mode) {
  switch (mode) {
  case TMode::mdFixed: return "fixo";
  case TMode::mdSimple: return "simples";
  case TMode::mdComplex: return "complexo";
  case TMode::mdRegistered: return "registrado";
  case TMode::mdV10: return "configurável por saída";
  }
  // Reached only by a value outside the enumerators handled above.
  return "";
}

} // namespace prombin::fusemap
