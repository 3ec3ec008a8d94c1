/*
 * Simulates a PROM with optional registers and a reset input, each bit being low, high or unknown.
 * Address merges the driven inputs with the registers fed back to address lines, Word reads the
 * image there, and Clock loads the registers from that word. Outputs are worked out when asked
 * for, with the last word cached. The reset needs no clock: Clock and Preload both end in
 * ApplyReset, so an asserted reset overrides what they stored.
 */
#include "logic/simulate.h"

#include "core/bitmask.h"

#include <algorithm>
#include <utility>

namespace prombin::logic {

namespace {

// Registers sit one per bit in 32-bit masks; those past this count are ignored.
constexpr int kMaxRegisters = 32;

TLevel BitLevel(TBits bits, int bit) {
  if (bit < 0 || bit >= 32 || ((bits.unknown >> bit) & 1) != 0) return TLevel::lvUnknown;
  return ((bits.value >> bit) & 1) != 0 ? TLevel::lvHigh : TLevel::lvLow;
}

// Both masks are cleared first, so no bit is ever set in value and unknown together. The bit must
// be from 0 to 31.
void SetBit(TBits& bits, int bit, TLevel level) {
  const std::uint32_t mask = std::uint32_t{1} << bit;
  bits.value &= ~mask;
  bits.unknown &= ~mask;
  if (level == TLevel::lvHigh) bits.value |= mask;
  if (level == TLevel::lvUnknown) bits.unknown |= mask;
}

} // namespace

TSimulator::TSimulator(const TLogic& logic, std::vector<std::uint8_t> image, std::uint8_t openBits)
    : logic_(logic), image_(std::move(image)) {
  const int lines = std::clamp(logic_.shape.addressLines, 0, kMaxAddressLines);
  dataMask_ = static_cast<std::uint32_t>(LowBits(std::clamp(logic_.shape.dataBits, 0, kMaxDataBits)));
  openBits_ = openBits & dataMask_;
  // Every line starts unknown until it is driven.
  inputs_ = {0, static_cast<std::uint32_t>(LowBits(lines))};
  stateOf_.assign(static_cast<std::size_t>(lines), -1);
  const std::vector<TRegister>& registers = logic_.sequential.registers;
  const int count = std::min<int>(static_cast<int>(registers.size()), kMaxRegisters);
  for (int r = 0; r < count; ++r) {
    const int line = registers[static_cast<std::size_t>(r)].stateLine;
    // A register without a line in range still holds a level but does not feed the address.
    if (line < 0 || line >= lines) continue;
    stateOf_[static_cast<std::size_t>(line)] = r;
    stateLines_ |= std::uint32_t{1} << line;
  }
  registers_ = {0, static_cast<std::uint32_t>(LowBits(count))};
  const std::string& reset = logic_.sequential.resetInput;
  const std::vector<std::string>& names = logic_.names.address;
  for (int i = 0; i < lines && !reset.empty(); ++i) {
    // A line driven by a register cannot be the reset line. When no line matches, the reset still
    // acts on the registers, just not on the address.
    if (static_cast<std::size_t>(i) < names.size() && names[static_cast<std::size_t>(i)] == reset &&
        stateOf_[static_cast<std::size_t>(i)] < 0) {
      resetLine_ = i;
    }
  }
  // Starts released, so the registers begin unknown, not cleared.
  reset_ = logic_.sequential.resetActiveLow ? TLevel::lvHigh : TLevel::lvLow;
  if (resetLine_ >= 0) SetBit(inputs_, resetLine_, reset_);
}

void TSimulator::SetInput(int line, TLevel level) {
  if (line < 0 || static_cast<std::size_t>(line) >= stateOf_.size()) return;
  // Sent through SetReset so that the registers respond, not just the address bit.
  if (line == resetLine_) return SetReset(level);
  if (stateOf_[static_cast<std::size_t>(line)] >= 0) return;
  SetBit(inputs_, line, level);
}

void TSimulator::SetReset(TLevel level) {
  if (logic_.sequential.resetInput.empty()) return;
  reset_ = level;
  if (resetLine_ >= 0) SetBit(inputs_, resetLine_, level);
  ApplyReset();
}

void TSimulator::ApplyReset() {
  if (logic_.sequential.resetInput.empty()) return;
  const TLevel asserted = logic_.sequential.resetActiveLow ? TLevel::lvLow : TLevel::lvHigh;
  if (reset_ == asserted) {
    registers_ = {0, 0};
  } else if (reset_ == TLevel::lvUnknown) {
    // A bit already 0 stays 0 whether the clear acts or not.
    registers_.unknown |= registers_.value;
    // A 1 may or may not have been cleared, so it becomes unknown: value 0b01 with unknown 0b10
    // turns into value 0 with unknown 0b11.
    registers_.value = 0;
  }
}

void TSimulator::Clock() {
  // Read once before any register changes, so all of them load from the same old state.
  const TBits word = Word();
  TBits next;
  const std::vector<TRegister>& registers = logic_.sequential.registers;
  const int count = std::min<int>(static_cast<int>(registers.size()), kMaxRegisters);
  for (int r = 0; r < count; ++r) {
    const int bit = registers[static_cast<std::size_t>(r)].dataBit;
    const TLevel d = (bit >= 0 && bit < 32 && ((dataMask_ >> bit) & 1) != 0) ? BitLevel(word, bit)
                                                                             : TLevel::lvUnknown;
    SetBit(next, r, d);
  }
  registers_ = next;
  ApplyReset();
}

// Asserts the reset and then releases it, so the input is left inactive whatever it was before.
// Without a reset input the registers are cleared directly.
void TSimulator::Reset() {
  if (logic_.sequential.resetInput.empty()) {
    registers_ = {0, 0};
    return;
  }
  const bool activeLow = logic_.sequential.resetActiveLow;
  SetReset(activeLow ? TLevel::lvLow : TLevel::lvHigh);
  SetReset(activeLow ? TLevel::lvHigh : TLevel::lvLow);
}

void TSimulator::Preload(std::size_t reg, TLevel level) {
  const std::size_t count = std::min<std::size_t>(logic_.sequential.registers.size(), kMaxRegisters);
  if (reg >= count) return;
  SetBit(registers_, static_cast<int>(reg), level);
  ApplyReset();
}

TLevel TSimulator::Line(int line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= stateOf_.size()) return TLevel::lvUnknown;
  return BitLevel(Address(), line);
}

TLevel TSimulator::Data(int bit) const {
  if (bit < 0 || bit >= 32 || ((dataMask_ >> bit) & 1) == 0) return TLevel::lvUnknown;
  return BitLevel(Word(), bit);
}

TLevel TSimulator::Register(std::size_t reg) const {
  const std::size_t count = std::min<std::size_t>(logic_.sequential.registers.size(), kMaxRegisters);
  return reg < count ? BitLevel(registers_, static_cast<int>(reg)) : TLevel::lvUnknown;
}

TLevel TSimulator::ResetLevel() const { return reset_; }

TBits TSimulator::Address() const {
  // Inputs on state lines are masked off; those bits come from the registers alone.
  TBits address{inputs_.value & ~stateLines_, inputs_.unknown & ~stateLines_};
  for (std::size_t line = 0; line < stateOf_.size(); ++line) {
    const int r = stateOf_[line];
    if (r < 0) continue;
    const auto bit = std::uint32_t{1} << line;
    if (((registers_.unknown >> r) & 1) != 0) address.unknown |= bit;
    else if (((registers_.value >> r) & 1) != 0) address.value |= bit;
  }
  return address;
}

TBits TSimulator::Word() const { return WordAt(Address()); }

TBits TSimulator::Registers() const { return registers_; }

// Every word the unknown lines could select, read: the bits they all agree on are known.
TBits TSimulator::WordAt(TBits address) const {
  // The address is a sufficient key because the image and open bits stay as the constructor set
  // them.
  if (address == cachedAddress_) return cachedWord_;
  const std::uint32_t unknown = address.unknown;
  const std::uint32_t base = address.value & ~unknown;
  std::uint32_t all = dataMask_;
  std::uint32_t any = 0;
  std::uint32_t sub = 0;
  do {
    const std::size_t at = base | sub;
    if (at >= image_.size()) {
      // One possible address past the end of the image makes every data bit unknown.
      all = 0;
      any = dataMask_;
      break;
    }
    const std::uint32_t word = image_[at] & dataMask_;
    all &= word;
    any |= word;
    if ((all ^ any) == dataMask_) break; // nothing known is left
    // Steps through every subset of the unknown lines: for 0b101, sub goes 0, 1, 4, 5 and back to
    // 0, which ends the loop.
    sub = (sub - unknown) & unknown;
  } while (sub != 0);
  // Words 0b1100 and 0b1010 give all 0b1000 and any 0b1110, so bits 1 and 2 are unknown, bit 3 is
  // high and bit 0 low. Open bits are unknown whatever was read.
  TBits word{all, ((all ^ any) | openBits_) & dataMask_};
  word.value &= ~word.unknown;
  cachedAddress_ = address;
  cachedWord_ = word;
  return word;
}

std::optional<std::uint64_t> TSimulator::StateCode() const {
  std::vector<int> lines;
  if (logic_.sequential.stateField) {
    lines = logic_.sequential.stateField->lines;
  } else {
    // Without a state field the highest state line comes first and so becomes the top bit of the
    // code.
    for (int line = static_cast<int>(stateOf_.size()) - 1; line >= 0; --line) {
      if (stateOf_[static_cast<std::size_t>(line)] >= 0) lines.push_back(line);
    }
  }
  if (lines.empty() || lines.size() > 64) return std::nullopt;
  const TBits address = Address();
  std::uint64_t code = 0;
  for (const int line : lines) {
    const TLevel level = static_cast<std::size_t>(line) < stateOf_.size() ? BitLevel(address, line)
                                                                          : TLevel::lvUnknown;
    if (level == TLevel::lvUnknown) return std::nullopt;
    // The first line listed ends up as the top bit: high then low gives 0b10, or 2.
    code = code << 1 | (level == TLevel::lvHigh ? 1 : 0);
  }
  return code;
}

// Empty when the code is not fully known or has no name; if two names share a value, the first one
// found is returned.
std::string TSimulator::StateName() const {
  const std::optional<std::uint64_t> code = StateCode();
  if (!code) return {};
  for (const auto& [name, value] : logic_.sequential.stateNames) {
    if (value == *code) return name;
  }
  return {};
}

} // namespace prombin::logic
