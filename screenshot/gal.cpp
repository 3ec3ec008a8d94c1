// Renders the Logic window offscreen with a GALasm memory decoder in the
// editor and its GAL tab shown: the fit into a GAL16V8 and its fuse map;
// saves it as a PNG for the docs.
//   prombin-gal-screenshot [OUT.png]    (default docs/gal.png)

#include "screenshot/shot.h"
#include "ui/logic/gal/galpanel.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/logicwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
  TShot shot(argc, argv, "prombin-gal-screenshot", "docs/gal.png");
  TLogicWindow* window = shot.OpenLogic();
  window->Editor()->setPlainText(QStringLiteral("GAL16V8\n"
                                                "DECODER\n"
                                                "\n"
                                                "NC A15 A14 A13 A12 MREQ IORQ RD NC GND\n"
                                                "NC NC NC NC WAIT IOCS RAMCS ROMCS NC VCC\n"
                                                "\n"
                                                "; a Z80's memory map, every select low\n"
                                                "/ROMCS = /A15 * /A14 * /MREQ\n"
                                                "/RAMCS = A15 * /MREQ + A14 * /MREQ\n"
                                                "/IOCS  = /IORQ * A13 * /A12\n"
                                                "/WAIT  = /IORQ * /RD * A13\n"
                                                "\n"
                                                "DESCRIPTION\n"
                                                "ROM 0000-3FFF, RAM 4000-FFFF, I/O 20-2F\n"));
  window->CheckNow();
  while (!window->Checked()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  window->ShowPanel(5);
  TGalPanel* gal = window->Gal();
  while (!gal->Ready()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  window->resize(1100, 680);
  QCoreApplication::processEvents();
  return shot.Save(*window);
}
