#pragma once

// "Comparar com leitura...": a .BIN, HEX or S-record file read back from the
// chip, compared item by item with the image Generate would write. Differing
// items are marked (background and tooltip, which are no change of the list),
// the first selected; F8 and Shift+F8 go to the next and previous one. The
// marks go when the list changes, on Esc in the list, or with a new comparison.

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
  std::vector<int> differing;   // rows, in order
  std::vector<QString> readFor; // what was read for each of them
  QString status;               // the status line's part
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
  // Takes every mark away; listChanged: after a change of the list, when
  // the marked rows may be others.
  void Clear(bool listChanged = false);
  void Next();
  void Previous();

  [[nodiscard]] int MarkCount() const { return static_cast<int>(marks_.size()); }

private:
  void Select(int mark);
  void UpdateActions();

  TListWorkbench& workbench_;
  TChipChoice& chip_;
  TDialogs& dialogs_;
  std::vector<int> marks_; // the marked rows, while the list is as compared
  int current_ = -1;       // the mark selected last
  bool compared_ = false;  // marks or a status part are shown
  QAction* compare_;
  QAction* next_;
  QAction* previous_;
  QAction* clear_;
};
