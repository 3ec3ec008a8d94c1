#pragma once

// What the status line and the item tooltips tell about the list: the image
// that Generate would write (size, 16-bit byte sum, CRC-32) and where each
// item's bytes lie in it. The items' bytes are kept beside the list in
// blocks, each with its own sums and CRC-32, and follow the list's changes: a
// change reads and sums again only the blocks it touched, and the whole
// image's figures are the blocks' joined (zlib's crc32_combine).

#include "core/binimage.h"
#include "facts/imagefacts.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QListWidget;

// A number as the status line writes sizes: 1048576 as "1.048.576".
[[nodiscard]] QString Grouped(std::uint64_t value);

class TListFacts {
public:
  // Rows first..last have been inserted into the list.
  void Inserted(const QListWidget& list, int first, int last);
  // Rows first..last have been removed.
  void Removed(int first, int last);
  // Any other change: every item is read again at the next Update.
  void Reset() { stale_ = true; }
  // The chip's size and blank byte: Generate pads a smaller image to that
  // size, and so do the figures (no fill: nothing is padded).
  void SetPadding(std::uint64_t size, std::optional<std::uint8_t> fill);

  // Brings the sums and byte ranges up to date with the list.
  void Update(const QListWidget& list);

  // After Update: size, sums and CRC-32 of the file Generate writes, or the
  // number of the first item that is not hexadecimal; then the selected
  // item's byte range (row -1: none).
  [[nodiscard]] QString StatusText(int selectedRow) const;
  // After Update: the item's number and byte range.
  [[nodiscard]] QString ItemTip(int row) const;

private:
  // Per item: its size in the file (0, 4 or 8), with kNotHex added when its
  // text is no hex number; its bytes are then zeros.
  static constexpr std::uint8_t kNotHex = 0x80;
  // Items to a block at most: a change reads a few KiB again, the joining
  // goes over a few hundred blocks for 1 MiB.
  static constexpr std::size_t kBlock = 1024;

  struct TBlock {
    std::vector<std::uint8_t> items;
    prombin::TBinImage bytes;
    prombin::TImageFacts facts; // of bytes, while not dirty
    int firstBad = -1;          // the first item that is not hexadecimal, in the block
    bool dirty = true;
  };

  // The block holding row and the row's place in it; the end of the list is
  // the end of the last block.
  [[nodiscard]] std::pair<std::size_t, std::size_t> Locate(std::size_t row) const;
  // Bytes before the row's first byte, and its own.
  [[nodiscard]] std::pair<std::uint64_t, std::uint64_t> Bytes(int row) const;
  [[nodiscard]] QString Range(int row) const;
  // Blocks from..to merged where two neighbours fit in one; empty ones go.
  void Merge(std::size_t from, std::size_t to);
  static void Split(TBlock& block, std::size_t at, TBlock& tail);
  static void Append(TBlock& block, const TBlock& more);
  // The items' bytes as Generate encodes them, in new blocks.
  static std::vector<TBlock> Read(const QListWidget& list, int first, int last);
  // Appends the item's size to items and writes its bytes (at most 8) at out; their count.
  static std::size_t Encode(const QString& text, std::vector<std::uint8_t>& items,
                            std::uint8_t* out);

  std::vector<TBlock> blocks_;
  std::size_t count_ = 0; // items
  bool stale_ = true;

  bool due_ = true; // a block changed since the figures were taken
  std::uint64_t listBytes_ = 0;
  std::optional<prombin::TImageFacts> facts_;
  int badRow_ = -1; // the first item that is not hexadecimal
  std::uint64_t padSize_ = 0;
  std::optional<std::uint8_t> padFill_;
};
