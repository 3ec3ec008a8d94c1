#include "ui/logic/imagejobs.h"

#include "lines/dumptext.h"
#include "ui/chip/chipchoice.h"
#include "ui/list/listimport.h"
#include "ui/logic/logiccheck.h"

#include <QListWidget>

#include <exception>
#include <utility>

using namespace prombin;

namespace {

// Without a chip the image's size gives its address lines: a power of two.
QString SizeRefusal(std::size_t size) {
  return QStringLiteral("Não há equações para esta imagem: ela tem %1 %2, e sem um chip "
                        "escolhido o tamanho precisa ser uma potência de 2, de 2 bytes a "
                        "1 MiB.\rEscolha o chip na linha do chip (Alt+C na janela principal); "
                        "o texto não mudou.")
      .arg(size)
      .arg(size == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"));
}

} // namespace

TImageItems ItemsOfImage(const std::vector<std::uint8_t>& image, TTargetDevice target) {
  const std::size_t perItem = lines::ItemBytes(target);
  if (image.empty() || image.size() % perItem != 0) {
    return {std::nullopt,
            QStringLiteral("A imagem tem %1 bytes, que não formam itens inteiros de "
                           "%2 bytes (destino de %3 bits).\rA lista não foi alterada.")
                .arg(image.size())
                .arg(perItem)
                .arg(target == TTargetDevice::td8Bits ? 8 : 4)};
  }
  return {ImageItems(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
                     target),
          {}};
}

TEquationsPlan PlanEquations(const QListWidget& list, const TChipChoice& chip,
                             std::string_view written) {
  if (list.count() == 0) {
    return {std::nullopt,
            QStringLiteral("A lista está vazia: não há imagem para escrever em equações.")};
  }
  // What Generate would refuse is refused here with its message.
  const QString refusal = ChipRefusal(ListImageSize(list), chip);
  if (!refusal.isEmpty()) return {std::nullopt, refusal};
  TEquationsJob job;
  job.image = ChipImage(list, chip); // throws at an item that is not hex, as Generate
  const std::optional<logic::TChipShape> shape = ChipShape(chip.Device(), chip.Blank());
  const std::string fault = logic::ShapeOfImage(job.image.size(), shape, job.shape);
  if (!fault.empty()) {
    return {std::nullopt, shape || job.image.empty()
                              ? QStringLiteral("Não há equações para esta imagem: %1\r"
                                               "O texto não mudou.")
                                    .arg(QString::fromStdString(fault))
                              : SizeRefusal(job.image.size())};
  }
  // The names the text declares, so the equations read with the board's signals.
  job.style = StyleOf(written);
  QString unread;
  const std::string unfit = logic::CompleteNames(DeclaredNames(written, &unread),
                                                 job.shape.addressLines, job.shape.dataBits, job.names);
  if (!unread.isEmpty()) {
    job.note = QStringLiteral(" Os nomes do texto não se leem (%1): A0… e D0… em seu lugar.")
                   .arg(unread);
  } else if (!unfit.empty()) {
    job.names = logic::DefaultNames(job.shape.addressLines, job.shape.dataBits);
    job.note = QStringLiteral(" Os nomes do texto não servem (%1): A0… e D0… em seu lugar.")
                   .arg(QString::fromStdString(unfit));
  }
  return {std::move(job), {}};
}

TEquationsText WriteJobEquations(const TEquationsJob& job, const std::atomic<bool>* cancel,
                                 std::function<void(int, int)> progress) {
  TEquationsText result;
  try {
    logic::TMinimiseOptions options;
    options.cancel = cancel;
    options.progress = std::move(progress);
    const logic::TMinimised minimised = logic::MinimiseImage(job.image, job.shape, options);
    result.cancelled = minimised.cancelled;
    if (!result.cancelled) result.text = logic::WriteEquations(minimised, job.names, job.style);
  } catch (const std::exception& error) {
    result.failure = QString::fromLocal8Bit(error.what());
  }
  return result;
}
