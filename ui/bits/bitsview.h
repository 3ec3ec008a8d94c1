#pragma once

// The image as a picture of its bits, painted from the data, visible rows
// only: one row per word (address, squares from the highest bit, value),
// grouped into glyphs when asked. A cursor on one bit; Space or a click
// toggles it and a drag draws, each change an item's new text pushed on the
// list's undo stack. Follows the list, its selection and the chip.

#include "ui/bits/bitsimage.h"
#include "ui/bits/bitslayout.h"
#include "ui/bits/palette.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <cstdint>
#include <optional>

class QListWidget;
class TChipChoice;
class TListWorkbench;

class TBitsView final : public QAbstractScrollArea {
  Q_OBJECT

public:
  TBitsView(TListWorkbench& workbench, TChipChoice& chip, QWidget* parent = nullptr);

  // height: rows to a glyph, 0 for none; perLine: glyphs side by side.
  void SetGlyphs(int height, int perLine);
  // The cursor on the highest bit of the selected item's first word, or of address 0.
  void StartCursor();
  // Moves the cursor (clamped to the image) and scrolls it into view.
  void SetCursor(std::int64_t address, int bit);
  [[nodiscard]] TBitsHit Cursor() const { return cursor_; }
  // Toggles the bit under the cursor; false when it belongs to no
  // hexadecimal item (padding, a text that is no hex number, nothing).
  bool ToggleCursor();

  // The image and layout as painted, brought up to date first.
  [[nodiscard]] const TBitsImage& Image();
  [[nodiscard]] const TBitsLayout& Layout();

  // Something the picture derives from changed: read the list again.
  void Reload();

  // Each row's colour beside its value under this palette; none: no colours.
  void SetColours(const std::optional<TPalette>& palette);
  [[nodiscard]] const std::optional<TPalette>& Colours() const { return colours_; }
  // The colour of a word (of a 4-bit part's, its low four bits); none
  // without colours or for a pair that is no hex number.
  [[nodiscard]] std::optional<TRgb> ColourAt(std::int64_t address);
  // A word's address, value and colour, as its swatch's tooltip says them.
  [[nodiscard]] QString SwatchTip(std::int64_t address);

Q_SIGNALS:
  void cursorMoved();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void Ensure();
  void MakeLayout();
  void UpdateScrollBars();
  void TextsChanged(int first, int last);
  void ItemsChanged();
  void SelectedRowChanged(int row);
  bool Editable(std::int64_t address) const;
  // Sets one bit of a word; false when it cannot be changed or already is so.
  bool SetBit(std::int64_t address, int bit, bool value, int stroke);
  void SelectItemAt(std::int64_t address);
  void UpdateRow(std::int64_t address);
  [[nodiscard]] QPoint Offset() const;
  template <class Action> void Guard(Action&& action) noexcept;

  QPointer<TListWorkbench> workbench_;
  QListWidget* list_;
  TChipChoice& chip_;
  TBitsImage image_;
  TBitsLayout layout_;
  bool stale_ = true; // the list changed in a way a patch cannot follow
  int glyphHeight_ = 0;
  int perLine_ = 1;
  TBitsHit cursor_{0, 7};
  int strokes_ = 0;
  bool drawing_ = false; // the button is held after a press on a square
  bool drawValue_ = false;
  TBitsHit lastDrawn_{-1, -1};
  QPoint lastPoint_; // in the image, not the viewport
  int addressDigits_ = 4;
  std::optional<TPalette> colours_;
};
