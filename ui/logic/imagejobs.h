#pragma once

// The Logic window's two jobs between the list's image and the text, without
// widgets of their own: Apply's image as the list's items, and Equations'
// job (the list's image under the chip, the text's names and operators) and
// its run (minimised and written, on a worker thread).

#include "core/binimage.h"
#include "logic/logic.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QListWidget;
class TChipChoice;

// The image as the list's items under the main window's target; none, and
// why, when it makes no whole items.
struct TImageItems {
  std::optional<QStringList> items;
  QString refusal;
};
[[nodiscard]] TImageItems ItemsOfImage(const std::vector<std::uint8_t>& image,
                                       prombin::TTargetDevice target);

// What an equations run works on, taken from the list and the text before it starts.
struct TEquationsJob {
  prombin::TBinImage image;
  prombin::logic::TChipShape shape;
  prombin::logic::TNames names;
  prombin::logic::TStyle style = prombin::logic::TStyle::stPalasm;
  QString note; // told after the run: the text's names did not fit
};

// Generate's image of the list and the names of written; none, and why, when
// there are no equations. Throws at an item that is not hex, as Generate.
struct TEquationsPlan {
  std::optional<TEquationsJob> job;
  QString refusal;
};
[[nodiscard]] TEquationsPlan PlanEquations(const QListWidget& list, const TChipChoice& chip,
                                           std::string_view written);

// The minimal equations of the job's image; cancel and progress as MinimiseImage takes them.
struct TEquationsText {
  std::string text;
  bool cancelled = false;
  QString failure; // not empty: none written, and why
};
[[nodiscard]] TEquationsText WriteJobEquations(const TEquationsJob& job,
                                               const std::atomic<bool>* cancel,
                                               std::function<void(int, int)> progress);
