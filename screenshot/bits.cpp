// Renders the bits window offscreen with a small 8×8 font in the list, glyphs
// four to a line, and saves it as a PNG for the README.
//   prombin-bits-screenshot [OUT.png]    (default docs/bits.png)

#include "screenshot/shot.h"
#include "ui/Unit1.h"
#include "ui/bits/bitsview.h"
#include "ui/bits/bitswindow.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QSpinBox>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  TShot shot(argc, argv, "prombin-bits-screenshot", "docs/bits.png");
  TForm1& form = shot.Form();
  // P, R, O, M, B, I, N: one glyph a 16-digit item.
  for (const char* glyph :
       {"7C66667C60606000", "7C66667C6C666600", "3C66666666663C00", "63777F6B63636300",
        "7C66667C66667C00", "3C18181818183C00", "6676767E6E666600"})
    form.Workbench().Append(QString::fromLatin1(glyph));
  form.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(2);

  auto* window = new TBitsWindow(form.Workbench(), form.Chip(), &form);
  window->Open();
  window->findChild<QSpinBox*>(QStringLiteral("Altura"))->setValue(8);
  window->findChild<QSpinBox*>(QStringLiteral("PorLinha"))->setValue(4);
  TBitsView* view = window->View();
  view->SetCursor(2 * 8 + 3, 5);
  // Wide and tall enough for the whole picture, without scroll bars.
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QCoreApplication::processEvents();
  const QSize picture = view->Layout().Size();
  window->resize(window->size() + picture - view->viewport()->size() + QSize(2, 2));
  QCoreApplication::processEvents();

  if (const int failed = shot.Save(*window)) return failed;
  return 0;
}
