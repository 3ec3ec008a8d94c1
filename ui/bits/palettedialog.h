#pragma once

// "Personalizado...": which bit drives which gun through which resistor, one
// row a bit from the highest, with the weight each bit then has.

#include "ui/bits/palette.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QSpinBox;

class TPaletteDialog final : public QDialog {
  Q_OBJECT

public:
  TPaletteDialog(const TPaletteWiring& wiring, QWidget* parent);

  [[nodiscard]] TPaletteWiring Wiring() const;

private:
  void ShowWeights();

  std::array<QComboBox*, 8> guns_{};
  std::array<QSpinBox*, 8> ohms_{};
  std::array<QLabel*, 8> weights_{};
};
