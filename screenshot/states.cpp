// Renders the Logic window offscreen with a bus-cycle sequencer applied to
// the list, stepped into its READ state, and its Estados tab shown; saves it
// as a PNG for the README.
//   prombin-states-screenshot [OUT.png]    (default docs/states.png)

#include "screenshot/shot.h"
#include "ui/Unit1.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/logicwindow.h"
#include "ui/logic/states/statespanel.h"
#include "ui/logic/vectors/steppingpanel.h"

#include <QApplication>
#include <QImage>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  TShot shot(argc, argv, "prombin-states-screenshot", "docs/states.png");
  TLogicWindow* window = shot.OpenLogic();
  window->Editor()->setPlainText(QStringLiteral("; a bus cycle: a 74x175 holds Q1 Q0, fed back to A2 A3\n"
                                                "ADDRESS REQ WAIT Q0 Q1\n"
                                                "DATA Q0.d Q1.d ALE RD ACK D5 D6 D7\n"
                                                "$define IDLE 'b'00\n"
                                                "$define ADDR 'b'01\n"
                                                "$define READ 'b'10\n"
                                                "$define DONE 'b'11\n"
                                                "SEQUENCE [Q1, Q0] {\n"
                                                "  PRESENT IDLE\n"
                                                "    IF REQ NEXT ADDR;\n"
                                                "    DEFAULT NEXT IDLE;\n"
                                                "  PRESENT ADDR\n"
                                                "    NEXT READ;\n"
                                                "    OUT ALE;\n"
                                                "  PRESENT READ\n"
                                                "    IF WAIT NEXT READ;\n"
                                                "    DEFAULT NEXT DONE;\n"
                                                "    OUT RD;\n"
                                                "  PRESENT DONE\n"
                                                "    NEXT IDLE;\n"
                                                "    OUT ACK;\n"
                                                "}\n"
                                                "D5 = 0\nD6 = 0\nD7 = 0\n"));
  window->CheckNow();
  while (!window->Checked()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  window->Apply();
  // Reset, REQ, two clocks: IDLE, ADDR, READ.
  TSteppingPanel* stepping = window->Stepping();
  stepping->Reset();
  stepping->Toggle(0);
  stepping->Clock();
  stepping->Clock();
  window->ShowPanel(3);
  TStatesPanel* states = window->States();
  while (!states->Ready()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  window->resize(1040, 560);
  QCoreApplication::processEvents();

  if (const int failed = shot.Save(*window)) return failed;
  return 0;
}
