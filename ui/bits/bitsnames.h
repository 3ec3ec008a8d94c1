#pragma once

// The data bits' names over the bits window's columns (a description's DATA
// names, from the Logic window), written upwards so a narrow column takes a
// long name; over each glyph of the first line when glyphs lie side by side.
// Hidden while there are none.

#include <QStringList>
#include <QWidget>

class TBitsView;

class TBitsNames final : public QWidget {
  Q_OBJECT

public:
  TBitsNames(TBitsView* view, QWidget* parent);

  // Bit 0's name first; empty: none, and the header is hidden.
  void SetNames(const QStringList& names);
  [[nodiscard]] const QStringList& Names() const { return names_; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TBitsView* view_;
  QStringList names_;
};
