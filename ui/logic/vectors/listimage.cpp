/*
 * Gives the list's image as plain bytes once it passes three checks in turn: the list has items,
 * the chip accepts its size, and the image fills the address space exactly.
 */
#include "ui/logic/vectors/listimage.h"

#include "ui/chip/chipchoice.h"

#include <QListWidget>

std::optional<std::vector<std::uint8_t>> ImageForLogic(const QListWidget& list,
                                                       const TChipChoice& chip,
                                                       const prombin::logic::TLogic& logic,
                                                       const QString& forWhat, QString& why) {
  if (list.count() == 0) {
    why = QStringLiteral("A lista está vazia: não há imagem para %1.").arg(forWhat);
    return std::nullopt;
  }
  // Assigned even when nothing is refused, which clears any message why held before the call.
  why = ChipRefusal(ListImageSize(list), chip);
  if (!why.isEmpty()) return std::nullopt;
  const prombin::TBinImage image = ChipImage(list, chip);
  // 5 address lines need exactly 32 bytes.
  const std::size_t words = std::size_t{1} << logic.shape.addressLines;
  if (image.size() != words) {
    why = QStringLiteral("A imagem da lista tem %1 bytes, e a descrição endereça %2 palavras.")
              .arg(image.size())
              .arg(words);
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(image.begin(), image.end());
}
