// Renders the Logic window offscreen with an I/O decoder applied to the list
// and a filter on its truth table, and saves it as a PNG for the README.
//   prombin-logic-screenshot [OUT.png [BITS.png]]    (default docs/logic.png)
// With BITS.png, the Bits window too, the decoder's DATA names over its columns.

#include "screenshot/shot.h"
#include "ui/Unit1.h"
#include "ui/bits/bitswindow.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/logicwindow.h"
#include "ui/logic/truth/truthtable.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  TShot shot(argc, argv, "prombin-logic-screenshot", "docs/logic.png");
  TForm1& form = shot.Form();
  TLogicWindow* window = shot.OpenLogic();
  window->Editor()->setPlainText(QStringLiteral("; an I/O decoder in a 512 x 8 PROM\n"
                                                "ADDRESS A0 A1 A2 A3 A4 A5 A6 A7 A8\n"
                                                "DATA nCS0 nCS1 RD WR D4 D5 D6 D7\n"
                                                "FIELD port = [A7..A0]\n"
                                                "/nCS0 = A7 * A6 * /A5 +\n"
                                                "        A8 * /A7\n"
                                                "/nCS1 = port:[E0..EF] * /A8\n"
                                                "RD    = A0 & !A1 # A2 $ A3\n"
                                                "WR    = /A0 * A1\n"
                                                "D4    = 0\nD5    = 0\nD6    = 0\n"
                                                "D7    = 1\n"));
  window->Apply();
  window->findChild<QLineEdit*>(QStringLiteral("MostrarOnde"))
      ->setText(QStringLiteral("/nCS0 * A8"));
  window->FilterNow();
  window->CheckNow();
  while (!window->Checked()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  window->resize(1040, 420);
  QCoreApplication::processEvents();

  if (const int failed = shot.Save(*window)) return failed;
  if (argc > 2) {
    auto* bits = new TBitsWindow(form.Workbench(), form.Chip(), &form);
    bits->SetDataNames(window->DataNames());
    bits->Open();
    bits->resize(300, 360);
    QCoreApplication::processEvents();
    const QString second = QString::fromLocal8Bit(argv[2]);
    if (!bits->grab().toImage().save(second, "PNG")) return 1;
  }
  return 0;
}
