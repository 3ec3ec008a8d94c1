#include "ui/logic/faultlist.h"

#include "ui/logic/logiccheck.h"
#include "ui/logic/logiceditor.h"

#include <algorithm>

using namespace prombin;

TFaultList::TFaultList(TLogicEditor& editor, TKind kind, QWidget* parent)
    : QListWidget(parent), editor_(editor), kind_(kind) {
  // A report is read whole: long rows wrap at the list's width, never behind a scroll bar.
  setWordWrap(true);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setResizeMode(QListView::Adjust);
}

void TFaultList::Show(const std::vector<logic::TFault>& faults) {
  const auto same = [](const logic::TFault& a, const logic::TFault& b) {
    return a.line == b.line && a.column == b.column && a.message == b.message;
  };
  if (std::equal(faults.begin(), faults.end(), shown_.begin(), shown_.end(), same)) return;
  shown_ = faults;
  clear();
  if (kind_ == TKind::fkNotes) {
    for (const logic::TFault& note : faults) new QListWidgetItem(FaultText(note), this);
    return;
  }
  std::vector<int> lines;
  for (const logic::TFault& fault : faults) {
    auto* item = new QListWidgetItem(FaultText(fault), this);
    item->setForeground(Colour());
    if (fault.line > 0) lines.push_back(static_cast<int>(fault.line));
  }
  editor_.MarkLines(lines);
}

void TFaultList::GoTo(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
  const logic::TFault& fault = shown_[static_cast<std::size_t>(row)];
  if (fault.line == 0) return;
  editor_.GoTo(static_cast<int>(fault.line),
               static_cast<int>(std::max<std::size_t>(1, fault.column)));
}
