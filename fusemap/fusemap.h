#pragma once

// PAL and GAL fuse maps: JEDEC files read without loss and written, the
// devices' layouts as data, and a map decoded into each pin's role and each
// output's product terms. Shared by prombin-cli and the window; standard
// library and logic's faces only. Messages are Portuguese.

#include "logic/logic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::fusemap {

// Bounds of what a JEDEC file may give; past one is a fault, never an
// allocation of the input's making.
inline constexpr int kMaxFuses = 1 << 20;   // QF, and an L or K address
inline constexpr int kMaxPins = 24;
inline constexpr std::size_t kMaxNotes = 10000;   // N fields kept (the rest counted)
inline constexpr std::size_t kMaxVectors = 100000; // V fields kept (the rest counted)

// ---- Devices ---------------------------------------------------------------

enum class TFamily {
  fmPal,      // fixed outputs: PAL16L8/R4/R6/R8, PAL20L8/R4/R6/R8
  fmGalV8,    // GAL16V8, GAL20V8: XOR, AC1, PT, SYN, AC0 and a signature
  fmGal22V10, // S0/S1 per output, signature in the 5892 form
};

// The configuration of the whole chip; a PAL has only mdFixed, a 22V10 only mdV10.
enum class TMode { mdFixed, mdSimple, mdComplex, mdRegistered, mdV10 };

// What an output's block of rows can be, as its layout fixes it.
enum class TBlockKind {
  bkAlwaysOn,      // every row a term, the output always driven (simple mode)
  bkTristate,      // first row the output enable, the rest terms
  bkRegistered,    // every row a term of a D flip-flop, enabled by the /OE pin
  bkV10,           // first row the output enable; S0/S1 choose polarity and register
  bkInputOnly,     // no output (a simple-mode OLMC used as input has no rows in use)
};

// An output pin's rows: row firstRow .. firstRow + rows - 1 of the array.
struct TBlock {
  int pin = 0;
  int firstRow = 0;
  int rows = 0;
  TBlockKind kind = TBlockKind::bkTristate; // for a GAL the mode's default; AC1/S1 may change it
  int olmc = 0; // bit k of the XOR/AC1 (S0/S1) fuses: 0 is the highest output pin
};

// Per pin 1..pins (index 0 unused): the array's true column of the pin's
// signal (complement = column + 1), or -1 when the pin does not feed the array.
using TColumns = std::array<std::int8_t, kMaxPins + 1>;

// A device in one mode: which pin feeds which column and which rows drive which pin.
struct TLayout {
  TMode mode = TMode::mdFixed;
  TColumns column{};
  std::span<const TBlock> blocks; // from the highest output pin down
  int clockPin = 0;  // 0: none
  int enablePin = 0; // the /OE pin of registered outputs; 0: none
};

// A part's fuse layout. Fuse n of row r, column c: n = r * columns + c.
struct TDevice {
  std::string_view name;                 // e.g. "GAL16V8"
  std::span<const std::string_view> aliases; // other makers' names for the same map
  TFamily family = TFamily::fmPal;
  int pins = 20;
  int rows = 64;
  int columns = 32;
  int fuses = 2048;                      // QF
  std::span<const TLayout> layouts;      // PAL: one; GAL V8: simple, complex, registered; 22V10: one
  // GAL V8 architecture fuses (first fuse of each group; -1: none)
  int xorBase = -1;       // 8 fuses, bit k = OLMC k; 1 active high
  int signatureBase = -1; // 64 fuses, 8 bytes, first fuse the MSB
  int ac1Base = -1;       // 8 fuses
  int ptBase = -1;        // one per row, 1 enabled
  int synFuse = -1;
  int ac0Fuse = -1;
  // GAL22V10
  int s0s1Base = -1;      // S0 of OLMC k at base + 2k, S1 at base + 2k + 1
  int resetRow = -1;      // asynchronous reset row (AR)
  int presetRow = -1;     // synchronous preset row (SP)
  std::string_view note;  // a short Portuguese remark for info, e.g. "sem assinatura"
};

// Every device known, the aliases not repeated.
[[nodiscard]] std::span<const TDevice> Devices();

// A device by its name or an alias, any case, a maker's suffix tolerated
// ("GAL16V8D-15LP", "palce16v8h"); null when unknown.
[[nodiscard]] const TDevice* FindDevice(std::string_view name);

// The devices with that fuse count (QF2048: PAL16L8, PAL16R4, PAL16R6, PAL16R8).
[[nodiscard]] std::vector<const TDevice*> DevicesWithFuses(int fuses);

// The layout of device in mode, or null when the device has no such mode.
[[nodiscard]] const TLayout* LayoutOf(const TDevice& device, TMode mode);

// The pin whose signal feeds column (its true column or the complement), 0 for none.
[[nodiscard]] int PinOfColumn(const TLayout& layout, int column);

// "simples", "complexo", "registrado", "fixo", "configurável por saída" (22V10).
[[nodiscard]] std::string_view ModeName(TMode mode);

// ---- A JEDEC file -----------------------------------------------------------

// Where a file is wrong or worth a remark; line and column from 1, 0 for the whole file.
using TFault = logic::TFault;

enum class TChecksumState {
  csAbsent,   // not stated
  csDisabled, // transmission checksum stated as 0000
  csRight,
  csRightAsLf,   // right once each CR LF is read as LF (a file whose line ends git changed)
  csRightAsCrLf, // right once each lone LF is read as CR LF (the other way round)
  csWrong,
};

struct TChecksum {
  TChecksumState state = TChecksumState::csAbsent;
  std::uint16_t stated = 0;
  std::uint16_t computed = 0; // of the file as read (for csRightAsLf: of its CR LF text)
  std::string text;           // the digits as written (case kept)
};

// A test vector: its number and one character per pin (0 1 H L X Z N C ...).
struct TVector {
  long number = 0;
  std::string pins;
  std::size_t line = 0;
};

// A name a NOTE PINS field gives a pin.
struct TPinName {
  std::string name; // as written, "/" or "!" of an active-low name kept
  int pin = 0;
};

struct TFuseMap {
  std::vector<std::uint8_t> fuses; // one 0/1 per fuse; size QF (or the last L address + 1)
  std::vector<std::uint8_t> given; // 1 where an L or K field set the fuse (else F, or 0 without F)
  std::optional<int> qf;           // as stated
  std::optional<int> qp;           // pins in vectors
  std::optional<int> qv;           // vectors
  std::optional<int> defaultFuse;  // F
  std::optional<int> security;     // G
  std::string header;              // the text before the first '*', without STX
  std::string device;              // the header's "Device:" (or "DEVICE") value, as written
  bool stx = false;                // the file has STX
  bool etx = false;                // the file has ETX
  TChecksum fuseChecksum;          // C
  TChecksum transmission;          // the four digits after ETX
  std::vector<std::string> notes;  // every N field whole, in order ("NOTE PINS ...", "N UES ...")
  std::size_t notesDropped = 0;    // past kMaxNotes
  std::vector<TPinName> pinNames;  // of every NOTE PINS field, in order
  std::vector<TVector> vectors;    // V fields, in order
  std::size_t vectorsDropped = 0;  // past kMaxVectors
  std::vector<std::string> otherFields; // fields kept but not read (P, D, A, J, S, R, T, X...)
};

struct TReadResult {
  bool ok = false;
  TFuseMap map;
  TFault fault;              // when !ok
  // What the user should know (a wrong checksum, a fuse given twice with two
  // values, a field of unknown kind); never a reason to refuse the file.
  std::vector<TFault> notes;
};

// A JEDEC file as real ones come: STX optional, LF, CR LF or CR, upper- or
// lower-case hex, QF missing (the count then the last L address + 1), K
// fields, TABs as delimiters, N, V, G and Q fields in any order.
[[nodiscard]] TReadResult ReadJedec(std::string_view text);

// The 16-bit sum of the fuses packed 8 to a byte, fuse n bit n % 8.
[[nodiscard]] std::uint16_t FuseChecksum(std::span<const std::uint8_t> fuses);

// ---- Writing ----------------------------------------------------------------

struct TWriteOptions {
  std::string header = "prombin";           // the header's first line
  std::vector<TPinName> pinNames;           // written as one NOTE PINS field; none: no field
  std::vector<std::string> notes;           // more N fields, each whole ("N UES ..."), as given
  std::vector<TVector> vectors;             // written as V fields (with QP)
  bool security = false;                    // G1 when set
  int rowLength = 0;                        // fuses per L line; 0: the device's columns
};

// The JEDEC text of fuses for device: STX, the header and "Device: NAME", QP,
// QF (QV with vectors), F0, G, NOTE PINS and the other N fields, the L rows
// (array rows of all 0 left to F0; the architecture fuses always, a group a
// line), C, the V fields, ETX and the transmission checksum; hex in upper
// case, lines ending in CR LF. fuses must hold device.fuses fuses.
[[nodiscard]] std::string WriteJedec(std::span<const std::uint8_t> fuses, const TDevice& device,
                                     const TWriteOptions& options);

// The signature fuses of device set to text's first 8 bytes (the rest 0),
// each byte's most significant bit first; false, nothing changed, when the
// device has no signature or text is longer than 8.
bool SetSignature(std::span<std::uint8_t> fuses, const TDevice& device, std::string_view text);

// ---- Decoding ---------------------------------------------------------------

struct TDeviceChoice {
  const TDevice* device = nullptr;
  std::string fault; // when null, e.g. "QF2048 serve a PAL16L8, PAL16R4, ...: diga qual com --part"
  std::string note;  // the header names a part of another size (the map read by its size)
};

// The device of map: part when given (its fuse count must be the map's), else
// the header's Device when it names a known one of the map's size, else the
// only device of that fuse count.
[[nodiscard]] TDeviceChoice ChooseDevice(const TFuseMap& map, std::string_view part);

enum class TPinRole {
  prUnused,
  prInput,
  prClock,        // clock of the registers (a 22V10's pin 1 is also an input)
  prOutputEnable, // the /OE pin of registered outputs
  prOutput,
  prPower,        // VCC, GND
};

struct TPin {
  int pin = 0;
  TPinRole role = TPinRole::prUnused;
  std::string name;         // NOTE PINS or the caller's names; empty when none
  bool activeHigh = true;   // outputs: the pin is the sum (else its complement)
  bool registered = false;  // outputs: through a D flip-flop
  bool tristate = false;    // outputs: enabled by a product term that is not always true
  bool feedback = false;    // the pin's column is used by some row
  bool alsoInput = false;   // a 22V10 clock pin that the array also reads
};

// A literal in pin levels: the pin's signal (for a registered 22V10 output,
// already turned from the register's /Q into the pin's level), or its complement.
struct TLiteral {
  int pin = 0;
  bool negated = false;
  friend bool operator==(const TLiteral&, const TLiteral&) = default;
};

// A product term: the AND of its literals; none = always true.
struct TTerm {
  std::vector<TLiteral> literals;
  int row = 0; // the array row it was read from
};

// An output: pin = activeHigh ? OR(terms) : NOT OR(terms), through a register
// when registered; driven while enable holds.
struct TOutput {
  int pin = 0;
  bool activeHigh = true;
  bool registered = false;
  std::vector<TTerm> terms;                 // never-true and disabled rows dropped; empty: OR is 0
  std::optional<std::vector<TTerm>> enable; // none: always driven (or the /OE pin for registered)
  bool enableNever = false;                 // the enable row can never be true: the pin is an input
  int rows = 0;                             // rows the block has for terms
};

struct TDecoded {
  const TDevice* device = nullptr;
  const TLayout* layout = nullptr;
  TMode mode = TMode::mdFixed;
  std::vector<TPin> pins;       // 1..device->pins, in pin order
  std::vector<TOutput> outputs; // driven outputs, highest pin first (the block order)
  std::optional<TTerm> reset;   // 22V10 AR, when its row can be true
  std::optional<TTerm> preset;  // 22V10 SP, when its row can be true
  std::string signature;        // the UES bytes, printable ones as they are
  std::vector<std::uint8_t> signatureBytes;
  std::vector<TFault> notes;    // e.g. "modo inválido (SYN=0 AC0=0)"
};

struct TDecodeResult {
  bool ok = false;
  TDecoded decoded;
  std::string fault;
};

// The mode from the architecture fuses, each pin's role, each output's terms.
// map.fuses must hold device.fuses fuses (a shorter map is a fault). names,
// when given, name pins in place of the map's NOTE PINS (index = pin).
[[nodiscard]] TDecodeResult Decode(const TFuseMap& map, const TDevice& device,
                                   const std::vector<std::string>* names = nullptr);

// Terms of one row: false when it can never be true (a column and its
// complement both connected); columns are device.columns wide.
[[nodiscard]] bool RowTerm(std::span<const std::uint8_t> fuses, const TDevice& device,
                           const TLayout& layout, int row, TTerm& term);

// ---- The decoded logic as sources and images --------------------------------

enum class TSourceStyle { ssGalasm, ssCupl };

// The decoded map as a whole source of that language (pins named by
// decoded.pins' names, else by default names), which logic::ReadDescription
// reads back to the same function.
[[nodiscard]] std::string WriteSource(const TDecoded& decoded, TSourceStyle style);

struct TImageOfMap {
  bool ok = false;
  std::vector<std::uint8_t> image; // one byte per input combination
  logic::TChipShape shape;         // address lines = inputs, data bits = outputs (up to 8)
  std::vector<int> inputPins;      // address line i = inputPins[i]
  std::vector<int> outputPins;     // data bit b = outputPins[b]
  std::string fault;               // e.g. "21 entradas: uma imagem de PROM endereça até 20 ..."
  std::vector<std::string> notes;
};

// The image of a combinational map: the pins its sums read, in pin order, to
// A0.., its outputs in pin order to D0.. (or addressPins/dataPins in their
// order). An output another reads is followed through; enables are no part of
// an image (a note for each). A registered output, a loop, more than 20
// inputs or 8 outputs: a fault with the numbers.
[[nodiscard]] TImageOfMap ImageOfMap(const TDecoded& decoded,
                                     const std::vector<int>* addressPins = nullptr,
                                     const std::vector<int>* dataPins = nullptr);

} // namespace prombin::fusemap
