// Renders the bits window offscreen with a 32-byte palette PROM in the list
// and "Cores" on, and saves it as a PNG for the README.
//   prombin-colours-screenshot [OUT.png]    (default docs/colours.png)

#include "screenshot/shot.h"
#include "ui/Unit1.h"
#include "ui/bits/bitsview.h"
#include "ui/bits/bitswindow.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  TShot shot(argc, argv, "prombin-colours-screenshot", "docs/colours.png");
  TForm1& form = shot.Form();
  // 32 colours of an RRRGGGBB palette: greys, the guns' ramps, a few mixes.
  for (const char* item : {"0052A4F6075AB4FF", "0102040738C0F8C7", "08101820283040E0",
                           "80C03F1F2DB69CE3"})
    form.Workbench().Append(QString::fromLatin1(item));
  form.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);

  auto* window = new TBitsWindow(form.Workbench(), form.Chip(), &form);
  window->Open();
  window->findChild<QCheckBox*>(QStringLiteral("Cores"))->setChecked(true);
  TBitsView* view = window->View();
  view->SetCursor(12, 4);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QCoreApplication::processEvents();
  // Tall enough for all 32 rows, without scroll bars.
  const QSize picture = view->Layout().Size();
  window->resize(window->width(), window->height() + picture.height() -
                                       view->viewport()->height() + 2);
  QCoreApplication::processEvents();

  if (const int failed = shot.Save(*window)) return failed;
  return 0;
}
