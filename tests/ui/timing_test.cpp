// The timing diagram and its data: the texts a cell is told by, the failing
// steps in order, mismatches painted red with their tooltip, and the picture
// saved of it.

#include "helpers.h"

#include "ui/logic/vectors/timingdiagram.h"

#include <QScrollBar>

namespace {

// a: a line; b: a line where step 4 expected H and got L; bus: 8 bits, half
// unknown at step 0; CLK pulses in odd steps. Step n comes from line n + 10.
TTimingData Sample(int steps) {
  TTimingData data({{QStringLiteral("CLK"), 1, true},
                    {QStringLiteral("a"), 1},
                    {QStringLiteral("b"), 1},
                    {QStringLiteral("bus"), 8}});
  for (int step = 0; step < steps; ++step) {
    const auto s = static_cast<std::uint32_t>(step);
    TTimingCell cells[4] = {{s & 1, 0, 0, 0, false},
                            {s >> 1 & 1, 0, 0, 0, false},
                            {0, 0, 0, 1, false},
                            {0x30 + s, step == 0 ? 0x0Fu : 0u, 0x30 + s, 0xF0, false}};
    if (step == 4 || step == 9) {
      cells[2].expected = 1;
      cells[2].mismatch = true;
    }
    data.Append(cells, step + 10);
  }
  return data;
}

TEST(TimingData, CellsAreToldAsLevelsOrHexAndFailuresFoundBothWays) {
  const TTimingData data = Sample(12);
  struct Case {
    int row;
    std::int64_t step;
    const char* got;
    const char* expected;
    const char* described;
  };
  const std::vector<Case> cases{
      {2, 4, "L", "H", "vetor 5, linha 14: b esperado H, obtido L"},
      {1, 2, "H", "X", "vetor 3, linha 12: a = H"},
      {3, 0, "3X", "3X", "vetor 1, linha 10: bus = 3X"},
      {3, 5, "35", "3X", "vetor 6, linha 15: bus = 35"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.described);
    EXPECT_EQ(data.GotText(test.row, test.step), QString::fromLatin1(test.got));
    EXPECT_EQ(data.ExpectedText(test.row, test.step), QString::fromLatin1(test.expected));
    EXPECT_EQ(data.Describe(test.row, test.step), QString::fromLatin1(test.described));
  }
  EXPECT_EQ(data.Failures(), (std::vector<std::int64_t>{4, 9}));
  EXPECT_EQ(data.FailureFrom(-1, true), 4);
  EXPECT_EQ(data.FailureFrom(4, true), 9);
  EXPECT_EQ(data.FailureFrom(9, true), -1);
  EXPECT_EQ(data.FailureFrom(9, false), 4);
  EXPECT_EQ(data.FailureFrom(4, false), -1);
  EXPECT_EQ(TimingHex(0xABC, 0x0F0, 12), QStringLiteral("AXC"));
  EXPECT_EQ(TimingHex(0x5, 0, 3), QStringLiteral("5"));
  EXPECT_EQ(TimingHex(0x1F, 0x10, 5), QStringLiteral("XF"));
}

TEST(TimingDiagram, MismatchesArePaintedRedAndToldInTheirTooltip) {
  TTimingDiagram diagram;
  diagram.resize(600, 200);
  diagram.SetData(Sample(12));
  diagram.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&diagram));
  const QImage picture = diagram.viewport()->grab().toImage();
  const auto colour = [&](int row, std::int64_t step) {
    return picture.pixelColor(diagram.CellRect(row, step).topLeft() + QPoint(2, 1));
  };
  const QColor red(255, 215, 215);
  EXPECT_EQ(colour(2, 4), red);
  EXPECT_EQ(colour(2, 9), red);
  EXPECT_NE(colour(2, 5), red);
  EXPECT_NE(colour(1, 4), red);
  const QPoint middle = diagram.CellRect(2, 4).center();
  EXPECT_EQ(diagram.StepAt(middle), 4);
  EXPECT_EQ(diagram.RowAt(middle), 2);
  EXPECT_EQ(diagram.TipAt(middle), QStringLiteral("vetor 5, linha 14: b esperado H, obtido L"));
  EXPECT_EQ(diagram.TipAt(QPoint(2, middle.y())), QString()); // on the names

  // Stale: greyed, no red.
  diagram.SetStale(true);
  EXPECT_NE(diagram.viewport()->grab().toImage().pixelColor(diagram.CellRect(2, 4).topLeft() +
                                                            QPoint(2, 1)),
            red);
}

TEST(TimingDiagram, ThePictureHoldsEveryStepOrThoseFromTheViewThatFit) {
  TTimingDiagram diagram;
  diagram.resize(300, 200);
  diagram.SetData(Sample(400));
  diagram.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&diagram));
  std::int64_t first = -1;
  std::int64_t count = -1;
  QImage whole = diagram.Picture(1 << 20, first, count);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(count, 400);
  EXPECT_EQ(whole.height(), 5 * diagram.RowHeight());
  diagram.SetCurrent(300);
  const QImage part = diagram.Picture(2000, first, count);
  EXPECT_EQ(first, diagram.horizontalScrollBar()->value() / diagram.ColumnWidth());
  EXPECT_GT(first, 0);
  EXPECT_LE(first, 300);
  EXPECT_GE(first + count, 300);
  const int names = whole.width() - 400 * diagram.ColumnWidth();
  EXPECT_EQ(part.width(), names + static_cast<int>(count) * diagram.ColumnWidth());
  EXPECT_LE(part.width(), 2000);
  EXPECT_GT(part.width() + diagram.ColumnWidth(), 2000);
}

} // namespace
