#pragma once

// The chip the image is meant for, as the user chose it in the window: none
// (the plain list, as the window always wrote it) or a catalogue part, and the
// blank byte that pads the image up to the part's size. Generate, export, the
// comparison and the bits window all read it; the chip row writes it.

#include "catalogue/catalogue.h"
#include "core/binimage.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QListWidget;

class TChipChoice : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // None: no chip, nothing padded.
  [[nodiscard]] const prombin::catalogue::TDevice* Device() const { return device_; }
  // The byte that pads the image; none while the catalogue does not know it
  // and the user has not said it.
  [[nodiscard]] std::optional<std::uint8_t> Blank() const { return blank_; }
  [[nodiscard]] bool FourBit() const;
  // The chip's size in bytes; 0 without a chip.
  [[nodiscard]] std::uint64_t Size() const;

  // Takes the part and its blank byte from the catalogue (none: no chip); the
  // part already chosen is no change.
  void Choose(const prombin::catalogue::TDevice* device);
  // The user's own blank byte, or none.
  void SetBlank(std::optional<std::uint8_t> blank);

Q_SIGNALS:
  void changed();

private:
  const prombin::catalogue::TDevice* device_ = nullptr;
  std::optional<std::uint8_t> blank_;
};

// The bytes of the list's items in list order, as Generate builds them.
// Throws prombin::ConversionError at an item that is not hexadecimal.
[[nodiscard]] prombin::TBinImage ListImage(const QListWidget& list);

// With a chip and its blank byte, pads image up to the chip's size; an image
// already that large or larger, or no chip or no blank, is left as it is
// (the caller refuses an image that does not fit before it gets here).
void PadToChip(prombin::TBinImage& image, const TChipChoice& chip);

// The size of the image the list's items give, from their lengths alone (no
// item is read as hex): 8 bytes for 16 digits, 4 for 8, none for any other.
[[nodiscard]] std::uint64_t ListImageSize(const QListWidget& list);

// Why an image of size bytes cannot be written for the chosen chip (larger
// than the chip, or no blank byte to pad with), as the message for the user;
// empty when it can, or when no chip is chosen.
[[nodiscard]] QString ChipRefusal(std::uint64_t size, const TChipChoice& chip);

// The image Generate writes: the list's bytes padded to the chip. Throws
// prombin::ConversionError as ListImage.
[[nodiscard]] prombin::TBinImage ChipImage(const QListWidget& list, const TChipChoice& chip);

// The chip's name as the window shows it; empty without a chip.
[[nodiscard]] QString ChipName(const TChipChoice& chip);
