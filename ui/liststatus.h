#pragma once

// What the status line and the item tooltips tell about the list: the image
// that Generate would write (size, 16-bit byte sum, CRC-32) and where each
// item's bytes lie in it.

#include "facts/imagefacts.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QListWidget;

class TListFacts {
public:
  // Reads every item; the image is built as Generate builds it.
  void Compute(const QListWidget& list);

  // Size, sums and CRC-32, or the number of the first item that is not
  // hexadecimal; then the selected item's byte range (row -1: none).
  [[nodiscard]] QString StatusText(int selectedRow) const;
  // The item's number and byte range.
  [[nodiscard]] QString ItemTip(int row) const;

private:
  [[nodiscard]] QString Range(int row) const;

  std::vector<std::uint64_t> ends_; // one past each item's last byte
  std::optional<prombin::TImageFacts> facts_;
  int badRow_ = -1; // the first item that is not hexadecimal
};
