#pragma once

// What the GAL tab makes of a description on its worker: the text read as
// prombin-cli jed reads its input, fitted into the part chosen, the fit's
// JEDEC text (what "Exportar .jed..." writes) and the grid of its fuses. No
// widgets.

#include "fusemap/fit.h"
#include "ui/logic/gal/fusegridmodel.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A row of the tab's report: an output pin as fitted, or an output of the
// source that found no pin (pin 0), with the faults that name it.
struct TGalRow {
  int pin = 0;
  QString name;
  QString terms;    // "3 de 8"; empty when the output has no pin
  QString polarity; // "ativa alta", "ativa baixa"
  QString mode;     // "saída", "tri-state", "registrada", and ", realimentada"
  QString fault;
};

struct TGalReading {
  bool read = false;       // the text was read without faults (else fault says why)
  QString fault;           // the first fault of the text
  prombin::fusemap::TFitResult fit;
  std::vector<TGalRow> rows;   // the report, highest pin first, then outputs without a pin
  QStringList otherFaults;     // the fit's faults that name no output
  std::string jedec;       // when fit.fits: the file, byte for byte
  std::shared_ptr<const TFuseGridModel> grid; // when fit.fits
  QString sourceDevice;    // the GAL the source names, when it names one other than part
};

// The fit of text into part; cancel: a newer text is on its way.
[[nodiscard]] TGalReading FitText(std::string_view text, const std::string& part,
                                  const std::atomic<bool>* cancel);

// The JEDEC file of a fit that fits, as prombin-cli jed writes it.
[[nodiscard]] std::string JedecOf(const prombin::fusemap::TFitResult& fit);

// The GAL parts the tab offers: each one's name and its other makers' names, once.
[[nodiscard]] QStringList GalPartNames();
