#pragma once

// "Comparar com leitura...": a .BIN, HEX or S-record file read back from the
// chip, compared item by item with the image Generate would write. Differing
// items are marked (a background painted by the list's delegate and a tooltip
// made when it shows, kept beside the items, not in them: no change of the
// list, and no cost per item), the first selected; F8 and Shift+F8 go to the
// next and previous one after and before the selected item. The marks go when
// the list changes, on Esc in the list, or with a new comparison.

#include "core/binimage.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class QAction;
class TChipChoice;
class TDialogs;
class TListWorkbench;

// What a read-back says against the image, item by item.
struct TReadBackResult {
  std::vector<int> differing;         // rows, in order
  std::vector<std::uint64_t> offsets; // the first byte of each of them in the image
  QString status;                     // the status line's part
};

// itemSizes: each item's bytes in the image (8, 4 or 0), in list order;
// expected: the image Generate writes (padded to the chip when one is
// chosen); chipSize 0 without a chip; fourBit: only the low four bits count.
[[nodiscard]] TReadBackResult CompareReadBack(std::span<const std::uint8_t> itemSizes,
                                              std::span<const std::uint8_t> expected,
                                              std::span<const std::uint8_t> read,
                                              std::uint64_t chipSize, bool fourBit);

class TReadBack final : public QObject {
  Q_OBJECT

public:
  TReadBack(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs);

  // Asks for the file and compares.
  void Compare();
  // Compares with the file at path.
  void CompareWith(const QString& path);
  // Takes the marks and the status part away.
  void Clear();
  void Next();
  void Previous();

  [[nodiscard]] int MarkCount() const { return static_cast<int>(marks_.size()); }
  // Whether the row is marked, and what was read for it (empty when it is not).
  [[nodiscard]] bool Marked(int row) const;
  [[nodiscard]] QString ReadFor(int row) const;

private:
  void Select(int mark);
  void UpdateActions();

  TListWorkbench& workbench_;
  TChipChoice& chip_;
  TDialogs& dialogs_;
  std::vector<int> marks_;             // the marked rows in order, while the list is as compared
  std::vector<std::uint64_t> offsets_; // their first bytes in the image
  std::vector<std::uint8_t> sizes_;    // and their sizes
  prombin::TBinImage read_;            // what was read
  bool compared_ = false;              // marks or a status part are shown
  QAction* compare_;
  QAction* next_;
  QAction* previous_;
  QAction* clear_;
};
