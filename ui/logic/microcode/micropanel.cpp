/*
 * Shows a MICROCODE block as a grid, compared with the workbench's list, and does the reading on a
 * worker thread. Take and Changed raise the request number; Start copies the list, chip and text
 * on the GUI thread, Read builds the model on the worker, and Show puts it on screen. The request
 * number ties these together: Start skips one already running or shown, and Show drops a result
 * that is no longer the latest.
 */
#include "ui/logic/microcode/micropanel.h"

#include "logic/microcode.h"
#include "ui/chip/chipchoice.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/logiccheck.h"
#include "ui/logic/microcode/microgrid.h"
#include "ui/logic/microcode/micromodel.h"
#include "ui/logic/viewpages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QVBoxLayout>

#include <optional>
#include <vector>

using namespace prombin;

// What a worker made of the text and the list.
struct TMicroReading {
  QString message;                        // not empty: no grid, and why
  std::shared_ptr<const TMicroGridModel> model;
  QString design;                         // "11 instruções, 8 passos (2 da busca)"
  QString comparison;                     // what the list's comparison says
  std::size_t chips = 1;                  // images the block makes
  std::size_t chip = 0;                   // the one the list was compared with
  int wordBits = 0;
  int dataBits = 8;
};

namespace {

// Only the first fault is kept, and it wins: Read reports it without looking at the block.
TMicroSource SourceOf(const TLogicCheck& check) {
  return {check.faults.empty() ? QString() : FaultText(check.faults.front()), check.microcode};
}

// The list's image as a read-back: none when the list is empty or cannot be
// read as an image for the chip, and then why.
struct TListImage {
  std::optional<std::vector<std::uint8_t>> bytes;
  QString refusal;
};

// Exactly one side of the result is filled. It reads the list widget, so Start calls it on the GUI
// thread and gives the worker the finished bytes.
TListImage ImageOf(const QListWidget& list, const TChipChoice& chip) {
  if (list.count() == 0) return {std::nullopt, QStringLiteral("a lista está vazia: nada comparado")};
  const QString refusal = ChipRefusal(ListImageSize(list), chip);
  if (!refusal.isEmpty()) return {std::nullopt, refusal};
  try {
    return {ChipImage(list, chip), {}};
  } catch (const ConversionError&) {
    return {std::nullopt, QStringLiteral("a lista tem um item que não é hexadecimal: nada comparado")};
  }
}

// The list in the place of chip k; the block's own images in the others'.
logic::TMicroComparison Compare(const logic::TMicrocode& micro, std::vector<std::uint8_t> list,
                                std::size_t k) {
  std::vector<std::vector<std::uint8_t>> readBacks;
  // Only here do other chips need filling in; with one image, or sliceByLine set, the list is the
  // sole read-back.
  if (!micro.sliceByLine && micro.Images() > 1) {
    logic::TMicroImages images = logic::BuildMicrocodeImages(micro, std::nullopt);
    // Without a blank value the free bits are not compared: any value stands in.
    if (!images.ok) images = logic::BuildMicrocodeImages(micro, std::uint8_t{0});
    readBacks = std::move(images.images);
  } else {
    readBacks.resize(1);
  }
  // The choice may date from a block that made more images: chip 3 of a block that now makes two
  // goes in slot 1, the one Show's clamp also selects.
  readBacks[std::min(k, readBacks.size() - 1)] = std::move(list);
  return logic::CompareMicrocode(micro, readBacks, std::nullopt);
}

// Runs on the worker, so it touches no widget and takes all it needs as arguments. An early return
// leaves the model null and chips at 1.
TMicroReading Read(const TMicroSource& source, const TListImage& image, std::size_t chip) {
  TMicroReading result;
  if (!source.fault.isEmpty()) {
    result.message = QStringLiteral("A descrição tem falhas; a primeira: %1").arg(source.fault);
    return result;
  }
  if (!source.microcode) {
    result.message = QStringLiteral("A descrição não tem um bloco MICROCODE.");
    return result;
  }
  const logic::TMicrocode& micro = *source.microcode;
  std::optional<logic::TMicroComparison> comparison;
  // Without a usable image the grid is still made, only uncompared, and the refusal takes the
  // comparison's place in the summary.
  if (image.bytes) comparison = Compare(micro, *image.bytes, chip);
  auto model = std::make_shared<TMicroGridModel>(MakeMicroGrid(micro, comparison ? &*comparison : nullptr));
  result.comparison = image.bytes ? model->comparison : image.refusal;
  result.model = std::move(model);
  result.design = micro.sequencer
                      ? QStringLiteral("%1 de %2 palavras escritas (SEQUENCER)")
                            .arg(micro.written)
                            .arg(micro.Opcodes())
                      : QStringLiteral("%1 instruções, %2 passos (%3 da busca)")
                            .arg(micro.instructions.size())
                            .arg(micro.Steps())
                            .arg(micro.fetchSteps);
  result.chips = micro.Images();
  // Returned as asked for, not as clamped in Compare, so that Show can tell when the box has
  // settled on another chip.
  result.chip = chip;
  result.wordBits = micro.wordBits;
  result.dataBits = micro.shape.dataBits;
  return result;
}

} // namespace

TMicrocodePanel::TMicrocodePanel(TListWorkbench& workbench, TChipChoice& chip, TTextSource text,
                                 QWidget* parent)
    : QWidget(parent), workbench_(&workbench), chip_(chip), text_(std::move(text)),
      summary_(new QLabel(this)), chipLabel_(new QLabel(QStringLiteral("A lista é o &chip:"), this)),
      chipOfList_(new QComboBox(this)), message_(new QLabel(this)), grid_(new TMicroGrid(this)),
      pages_(new TViewPages(grid_, message_, this)), pool_(new QThreadPool(this)) {
  setObjectName(QStringLiteral("Microcodigo"));
  setAccessibleName(QStringLiteral("Microcódigo"));
  // One thread runs the readings in the order they were started; a superseded one still runs to
  // its end and Show discards it.
  pool_->setMaxThreadCount(1);
  summary_->setObjectName(QStringLiteral("ResumoMicrocodigo"));
  summary_->setAccessibleName(QStringLiteral("Resumo do microcódigo"));
  summary_->setWordWrap(true);
  chipOfList_->setObjectName(QStringLiteral("ChipDaLista"));
  chipOfList_->setAccessibleName(QStringLiteral("Chip que a lista contém"));
  chipLabel_->setBuddy(chipOfList_);
  message_->setObjectName(QStringLiteral("MensagemMicrocodigo"));
  message_->setAccessibleName(QStringLiteral("Mensagem do microcódigo"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  grid_->setObjectName(QStringLiteral("GradeMicrocodigo"));
  grid_->setAccessibleName(QStringLiteral("Grade do microcódigo"));
  grid_->setFont(parent ? parent->font() : font());
  chipLabel_->hide();
  chipOfList_->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(summary_, 1);
  top->addWidget(chipLabel_);
  top->addWidget(chipOfList_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(pages_, 1);
  setFocusProxy(pages_);

  connect(grid_, &TMicroGrid::cellActivated, this, &TMicrocodePanel::goToLine);
  connect(chipOfList_, &QComboBox::currentIndexChanged, this, [this] { Guard([this] { Changed(); }); });
}

TMicrocodePanel::~TMicrocodePanel() {
  // A running worker holds a bare this, so it has to finish before the panel's members go.
  pool_->waitForDone(); // what the worker posts to this panel is dropped with it
}

// showEvent, the chip box's slot and the worker's posted call come through here, because
// exceptions must not pass through Qt's event loop. Being noexcept, it ends the program if
// GuardWith itself lets one out.
template <class Action> void TMicrocodePanel::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

void TMicrocodePanel::Take(const TLogicCheck& check) {
  source_ = SourceOf(check);
  Changed();
}

void TMicrocodePanel::Changed() {
  // Counted even while hidden, which makes Ready false; showEvent then starts one reading for
  // however many changes piled up.
  ++requested_;
  if (isVisible()) Start();
}

void TMicrocodePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Guard([this] { Start(); });
}

QString TMicrocodePanel::Message() const {
  return pages_->ShowingMessage() ? message_->text() : QString();
}

QString TMicrocodePanel::Summary() const { return summary_->text(); }

void TMicrocodePanel::Start() {
  // Nothing to do when this number is already with the worker or on screen, as when the tab is
  // merely shown again. workbench_ turns null once the workbench is destroyed.
  if (started_ == requested_ || shown_ == requested_ || !workbench_) return;
  const int generation = requested_;
  started_ = generation;
  const TListImage image = ImageOf(*workbench_->List(), chip_);
  const std::size_t chip = static_cast<std::size_t>(std::max(0, chipOfList_->currentIndex()));
  // On its own the panel reads the text; in the window it takes the window's reading.
  std::optional<std::string> text;
  if (text_) text = text_().toStdString();
  // The captures are evaluated here, on the GUI thread, so the worker never reads chip_ or source_
  // itself. The copied source shares ownership of the block, which therefore survives a later
  // Take.
  pool_->start([this, generation, text = std::move(text), source = source_,
                shape = ChipShape(chip_.Device(), chip_.Blank()), image, chip] {
    auto result = std::make_shared<TMicroReading>();
    try {
      *result = Read(text ? SourceOf(CheckLogic(*text, shape)) : source, image, chip);
    } catch (const std::exception& error) {
      *result = {};
      result->message = QStringLiteral("O microcódigo não foi lido: %1").arg(QString::fromLocal8Bit(error.what()));
    }
    QMetaObject::invokeMethod(
        this, [this, result, generation] { Guard([&] { Show(*result, generation); }); },
        Qt::QueuedConnection);
  });
}

void TMicrocodePanel::Show(const TMicroReading& result, int generation) {
  if (generation != requested_) return; // a newer one is on its way
  // Set before the chip check below: if that calls Changed, requested_ moves past shown_ and Ready
  // stays false.
  shown_ = generation;
  const bool several = result.message.isEmpty() && result.chips > 1;
  chipLabel_->setVisible(several);
  chipOfList_->setVisible(several);
  if (several && static_cast<std::size_t>(chipOfList_->count()) != result.chips) {
    const QSignalBlocker quiet(chipOfList_); // filled here, not chosen
    const int kept = chipOfList_->currentIndex();
    chipOfList_->clear();
    for (std::size_t k = 0; k < result.chips; ++k) {
      // The first bit of chip k: with 20-bit words on 8-bit chips, chip 2 starts at 16 and its
      // label ends at min(24, 20) - 1 = 19.
      const auto low = static_cast<int>(k) * result.dataBits;
      chipOfList_->addItem(QStringLiteral("%1 (bits %2–%3)").arg(k).arg(low).arg(
          std::min(low + result.dataBits, result.wordBits) - 1));
    }
    // On the first fill kept is -1 and chip 0 is selected, the one Start assumed, so no second
    // reading follows. A kept 3 among two chips becomes 1 and does cause one.
    chipOfList_->setCurrentIndex(std::clamp(kept, 0, chipOfList_->count() - 1));
  }
  if (several && static_cast<std::size_t>(chipOfList_->currentIndex()) != result.chip) {
    Changed(); // compared with another chip than the one now chosen
    return;
  }
  if (!result.message.isEmpty()) {
    pages_->ShowMessage(result.message);
    summary_->clear();
    grid_->SetModel(nullptr);
    return;
  }
  summary_->setText(result.design + QStringLiteral("; ") + result.comparison);
  grid_->SetModel(result.model);
  pages_->ShowView();
}
