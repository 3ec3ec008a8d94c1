#include "ui/bits/palettedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// In the order of TGun.
const char* const kGuns[] = {"nenhum", "vermelho", "verde", "azul"};

} // namespace

TPaletteDialog::TPaletteDialog(const TPaletteWiring& wiring, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CoresPersonalizadas"));
  setWindowTitle(QStringLiteral("Cores personalizadas"));
  setAccessibleName(QStringLiteral("Cores personalizadas"));
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Canhão"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Resistor"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Peso"), this), 0, 3, Qt::AlignRight);
  for (int bit = 7; bit >= 0; --bit) {
    const auto n = static_cast<std::size_t>(bit);
    const int line = 8 - bit;
    auto* label = new QLabel(QStringLiteral("Bit %1").arg(bit), this);
    auto* gun = new QComboBox(this);
    gun->setObjectName(QStringLiteral("Canhao%1").arg(bit));
    gun->setAccessibleName(QStringLiteral("Canhão do bit %1").arg(bit));
    for (const char* name : kGuns) gun->addItem(QString::fromLatin1(name));
    gun->setCurrentIndex(static_cast<int>(wiring[n].gun));
    label->setBuddy(gun);
    auto* ohms = new QSpinBox(this);
    ohms->setObjectName(QStringLiteral("Resistor%1").arg(bit));
    ohms->setAccessibleName(QStringLiteral("Resistor do bit %1").arg(bit));
    ohms->setRange(1, 10'000'000);
    ohms->setSuffix(QStringLiteral(" Ω"));
    ohms->setGroupSeparatorShown(true);
    ohms->setValue(wiring[n].ohms >= 1 ? static_cast<int>(wiring[n].ohms) : 1000);
    auto* weight = new QLabel(this);
    weight->setObjectName(QStringLiteral("Peso%1").arg(bit));
    weight->setAccessibleName(QStringLiteral("Peso do bit %1").arg(bit));
    weight->setMinimumWidth(weight->fontMetrics().horizontalAdvance(QStringLiteral("000,0")));
    weight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, line, 0);
    grid->addWidget(gun, line, 1);
    grid->addWidget(ohms, line, 2);
    grid->addWidget(weight, line, 3);
    guns_[n] = gun;
    ohms_[n] = ohms;
    weights_[n] = weight;
    connect(gun, &QComboBox::currentIndexChanged, this, [this] { ShowWeights(); });
    connect(ohms, &QSpinBox::valueChanged, this, [this] { ShowWeights(); });
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("Cada bit liga um resistor a um canhão; o peso é o que soma ao canhão (0 a 255)."),
      this));
  layout->addLayout(grid);
  layout->addWidget(buttons);
  ShowWeights();
}

TPaletteWiring TPaletteDialog::Wiring() const {
  TPaletteWiring wiring;
  for (std::size_t n = 0; n < wiring.size(); ++n)
    wiring[n] = {static_cast<TGun>(guns_[n]->currentIndex()), static_cast<double>(ohms_[n]->value())};
  return wiring;
}

void TPaletteDialog::ShowWeights() {
  const TPalette palette(Wiring());
  const QLocale locale;
  for (std::size_t n = 0; n < weights_.size(); ++n) {
    const bool drives = guns_[n]->currentIndex() != 0;
    ohms_[n]->setEnabled(drives);
    weights_[n]->setText(drives ? locale.toString(palette.Weight(static_cast<int>(n)), 'f', 1)
                                : QString());
  }
}
