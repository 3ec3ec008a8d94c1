#pragma once

// The image the bits window shows: the bytes Generate would write for the
// list, padded with the chip's blank byte, and for each byte the item it comes
// from. Unlike Generate it takes items that are not hexadecimal too (their
// rows are shown greyed): a pair that is no hex number has no value.

#include <QString>

#include <cstdint>
#include <vector>

class QListWidget;
class TChipChoice;

class TBitsImage {
public:
  // Reads every item again.
  void Rebuild(const QListWidget& list, const TChipChoice& chip);
  // Items first..last have a new text. False, with nothing changed, when one
  // of them now takes another number of bytes: then rebuild.
  [[nodiscard]] bool Patch(const QListWidget& list, int first, int last);

  [[nodiscard]] std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  [[nodiscard]] std::uint8_t Byte(std::int64_t address) const { return bytes_[Index(address)]; }
  // False for a pair of characters that is no hex number.
  [[nodiscard]] bool Known(std::int64_t address) const;
  // The item the byte comes from; -1 for the chip's padding.
  [[nodiscard]] int ItemAt(std::int64_t address) const;
  [[nodiscard]] std::int64_t ItemStart(int row) const { return starts_[Index(row)]; }
  [[nodiscard]] std::int64_t ItemBytes(int row) const;
  [[nodiscard]] bool ItemHex(int row) const { return hex_[Index(row)]; }
  // A 4-bit part: each byte a word in its low four bits.
  [[nodiscard]] bool FourBit() const { return fourBit_; }

  // The text of a hexadecimal item with one of its bytes replaced: its bytes
  // in upper-case hex, as long as the text was.
  [[nodiscard]] QString TextWith(int row, std::int64_t address, std::uint8_t value) const;

private:
  template <class T> static std::size_t Index(T value) { return static_cast<std::size_t>(value); }
  // Decodes the text into bytes_ from start; false when a pair is not hex.
  bool Decode(const QString& text, std::int64_t start);

  std::vector<std::uint8_t> bytes_;
  std::vector<bool> unknown_; // per byte; empty while every item is hex
  std::vector<std::int64_t> starts_ =
      std::vector<std::int64_t>(1, 0); // each item's first byte, then the end of the list's bytes
  std::vector<bool> hex_;              // per item
  bool fourBit_ = false;
};
