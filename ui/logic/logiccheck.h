#pragma once

// What the Logic window makes of a description: the logic library's reading
// under the chip chosen in the chip row, with the window's own rule that a
// CHIP line names that chip (it is reported, never obeyed), the outputs the
// equations write active-low, and the messages for the user. No widgets: the
// check runs on a worker thread.

#include "logic/logic.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::catalogue {
struct TDevice;
}

// The chip row's part as the logic sees it; none without a part.
[[nodiscard]] std::optional<prombin::logic::TChipShape>
ChipShape(const prombin::catalogue::TDevice* device, std::optional<std::uint8_t> blank);
// A CHIP line's part, with the catalogue's blank, for the reader; none when unknown.
[[nodiscard]] std::optional<prombin::logic::TChipShape> LookUpPart(std::string_view part);

struct TLogicCheck {
  std::vector<prombin::logic::TFault> faults;  // empty when the text is usable; in text order,
                                               // "e mais N falhas" last past the ones kept
  std::size_t faultCount = 0;                  // all of them, those not kept too
  std::optional<prombin::logic::TLogic> logic; // when it is
  std::vector<bool> activeLow;                 // per data bit: written "/NAME = ..."
  std::shared_ptr<const prombin::logic::TMicrocode> microcode; // its MICROCODE block, when usable
  std::vector<prombin::logic::TFault> notes;   // what the reader took in a way worth knowing
  // The part a CHIP line names while the chip row has none: the one to offer.
  const prombin::catalogue::TDevice* chipToChoose = nullptr;
};

// Reads text (a description or a PLA, by its content) for the chip chosen.
// file: the text's own (UTF-8), whose folder $INCLUDE names files from;
// empty when the text has none, and $INCLUDE is then a fault.
[[nodiscard]] TLogicCheck CheckLogic(std::string_view text,
                                     const std::optional<prombin::logic::TChipShape>& chip,
                                     const std::string& file = {});

// "linha 4, coluna 9: nome desconhecido: XYZ"; the message alone for the whole text.
[[nodiscard]] QString FaultText(const prombin::logic::TFault& fault);

// The names a text declares, for equations written from an image: those of its
// ADDRESS, DATA and FIELD lines (a PLA's .ilb and .ob), empty when it has none
// or cannot be read; then fault, when given, says why (empty otherwise).
[[nodiscard]] prombin::logic::TNames DeclaredNames(std::string_view text, QString* fault = nullptr);

// The operators the text is written with: CUPL's ("! & #") when it uses only
// those, else PALASM's ("/ * +"), so equations written over it read alike.
[[nodiscard]] prombin::logic::TStyle StyleOf(std::string_view text);

// The names of data bits as the window shows them: "/NAME" for an active-low one.
[[nodiscard]] QStringList ShownDataNames(const prombin::logic::TNames& names,
                                         const std::vector<bool>& activeLow, int dataBits);

// Why an image cannot be built (bits without an equation and no blank value),
// naming the bits; the caller has checked BuildImage's result.
[[nodiscard]] QString OpenBitsRefusal(const prombin::logic::TLogic& logic,
                                      const std::vector<int>& openBits, const QString& chip);
