// The list's own drag through Qt's real drag loop. On the minimal platform
// QDrag::exec runs QBasicDrag's loop, the one X11 runs too, fed here with
// pointer events; offscreen a drag ends at once, with no drop. After the drop
// that loop sends the release on to where the release was going.

#include "helpers.h"

#include <QListWidget>
#include <QStyleHints>

namespace {

class ListDragTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("minimal"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    List()->setFocus();
  }

  QListWidget* List() { return form.findChild<QListWidget*>(QStringLiteral("ListBox1")); }
  QWidget* Viewport() { return List()->viewport(); }
  QStringList Items() {
    QStringList items;
    for (int row = 0; row < List()->count(); ++row) items << List()->item(row)->text();
    return items;
  }
  int Selected() {
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? -1 : List()->row(selected.first());
  }
  QPoint Centre(int row) { return List()->visualItemRect(List()->item(row)).center(); }

  // The pointer's events, at points of the viewport: to the window, as a
  // platform sends them, or to the viewport itself, as a test tool may.
  void Press(bool toList, QPoint at, Qt::KeyboardModifiers keys = {}) {
    if (toList) return QTest::mousePress(Viewport(), Qt::LeftButton, keys, at);
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, keys, Viewport()->mapTo(&form, at));
  }
  void Move(bool toList, QPoint at) {
    if (toList) return QTest::mouseMove(Viewport(), at);
    QTest::mouseMove(form.windowHandle(), Viewport()->mapTo(&form, at));
  }
  void Release(bool toList, QPoint at, Qt::KeyboardModifiers keys = {}) {
    if (toList) return QTest::mouseRelease(Viewport(), Qt::LeftButton, keys, at);
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, keys, Viewport()->mapTo(&form, at));
  }

  // Press on the item of row from, drag it to the point to, release there.
  void Drag(bool toList, int from, QPoint to) {
    const QPoint start = Centre(from);
    Press(toList, start);
    Move(toList, start + QPoint(0, 1)); // the view takes it as the start of a drag
    // Inside QDrag::exec, which returns on the release.
    QTimer::singleShot(0, &form, [=, this] {
      Move(toList, to + QPoint(0, 3));
      Move(toList, to);
      Release(toList, to);
    });
    Move(toList, start + QPoint(0, QGuiApplication::styleHints()->startDragDistance() + 2));
    QCoreApplication::processEvents(); // the release, sent on once the drag has ended
  }

  FakeDialogs dialogs;
  TForm1 form{dialogs, [this](std::exception_ptr error) { HandleTopLevelError(dialogs, error); }};
};

TEST_F(ListDragTest, DraggedItemEndsSelected) {
  struct Row {
    const char* name;
    int selectedFirst;
    bool belowTheLast; // else on the upper half of item 3
    const char* items; // first letters
    int selected;
  };
  const Row rows[] = {
      {"the selected item, below the last", 0, true, "231", 2},
      {"another item, below the last", 2, true, "231", 2},
      {"the selected item, onto item 3", 0, false, "213", 1},
  };
  for (const bool toList : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (toList ? ", release to the list" : ", to the window"));
      List()->clear();
      List()->addItems({"11111111", "22222222", "33333333"}); // as pasted under the 4-bit target
      List()->setCurrentRow(row.selectedFirst);
      const QRect last = List()->visualItemRect(List()->item(2));
      Drag(toList, 0,
           row.belowTheLast ? QPoint(last.center().x(), last.bottom() + 20)
                            : QPoint(last.center().x(), last.top() + 2));
      QString letters;
      for (const QString& item : Items()) letters += item.front();
      EXPECT_EQ(letters, QString::fromLatin1(row.items));
      EXPECT_EQ(Selected(), row.selected);
      // The next click is the list's own again: Ctrl and a click on the selected item deselect it.
      Press(toList, Centre(row.selected), Qt::ControlModifier);
      Release(toList, Centre(row.selected), Qt::ControlModifier);
      EXPECT_EQ(Selected(), -1);
    }
  }
}

} // namespace
