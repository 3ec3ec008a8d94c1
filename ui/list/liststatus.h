#pragma once

// What the status line and the item tooltips tell about the list: the image
// that Generate would write (size, 16-bit byte sum, CRC-32) and where each
// item's bytes lie in it. The items' bytes are kept beside the list and
// follow its changes, so a change costs what it touches and the sums one
// pass over the image, not a reading of every item.

#include "core/binimage.h"
#include "facts/imagefacts.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QListWidget;

class TListFacts {
public:
  // Rows first..last have been inserted into the list.
  void Inserted(const QListWidget& list, int first, int last);
  // Rows first..last have been removed.
  void Removed(int first, int last);
  // Any other change: every item is read again at the next Update.
  void Reset() { stale_ = true; }

  // Brings the sums and byte ranges up to date with the list.
  void Update(const QListWidget& list);

  // After Update: size, sums and CRC-32, or the number of the first item that
  // is not hexadecimal; then the selected item's byte range (row -1: none).
  [[nodiscard]] QString StatusText(int selectedRow) const;
  // After Update: the item's number and byte range.
  [[nodiscard]] QString ItemTip(int row) const;

private:
  [[nodiscard]] std::size_t Offset(int row) const;
  [[nodiscard]] QString Range(int row) const;

  // Per item: its size in the file (0, 4 or 8), with kNotHex added when its
  // text is no hex number; its bytes are then zeros in image_.
  static constexpr std::uint8_t kNotHex = 0x80;
  std::vector<std::uint8_t> items_;
  prombin::TBinImage image_;
  bool stale_ = true;

  bool due_ = true;                 // items_ changed since the sums were taken
  std::vector<std::uint64_t> ends_; // one past each item's last byte
  std::optional<prombin::TImageFacts> facts_;
  int badRow_ = -1; // the first item that is not hexadecimal
};
