#pragma once

// "Cores" in the Bits window, for palette PROMs: each word's colour beside its
// row and in a strip above the rows, under the layout chosen in "Esquema".
// The custom layout is kept while the window lives, i.e. while the program runs.

#include "ui/bits/palette.h"

#include <QObject>
#include <QWidget>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class TBitsView;
class TListWorkbench;

// The swatches of the whole image when they fit the strip's width, else of
// the words from the first row in view on.
class TColourStrip final : public QWidget {
  Q_OBJECT

public:
  TColourStrip(TBitsView& view, TListWorkbench& workbench, QWidget* parent);

  // The word under a point of the strip; -1 for none.
  [[nodiscard]] std::int64_t AddressAt(QPoint point) const;
  [[nodiscard]] QRect SwatchRect(std::int64_t address) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

private:
  struct TSpan {
    std::int64_t first = 0;
    std::int64_t count = 0;
    int width = 0; // of one swatch
  };
  [[nodiscard]] TSpan Span() const;

  TBitsView& view_;
  TListWorkbench& workbench_;
};

class TBitsColours final : public QObject {
  Q_OBJECT

public:
  // The controls and the strip go on window; the caller lays them out.
  TBitsColours(TBitsView& view, TListWorkbench& workbench, QWidget* window);

  [[nodiscard]] QCheckBox* Check() const { return Cores; }
  // "Esquema:" and its box, shown with the colours.
  [[nodiscard]] QWidget* LayoutRow() const { return row_; }
  [[nodiscard]] TColourStrip* Strip() const { return strip_; }

private:
  void Chosen(int index);
  void Apply();
  // The layout in force.
  [[nodiscard]] TPaletteWiring Wiring() const;

  TBitsView& view_;
  TListWorkbench& workbench_;
  QCheckBox* Cores;
  QWidget* row_;
  QComboBox* Esquema;
  TColourStrip* strip_;
  std::optional<TPaletteWiring> custom_; // once the user has made one
  int chosen_ = 0;                        // the entry of "Esquema" in force
};
