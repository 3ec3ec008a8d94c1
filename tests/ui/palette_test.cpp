// The colours of palette PROMs: the resistor network's weights worked out by
// hand, a table of bytes to colours for both layouts and a custom one, and
// the Bits window's "Cores" painting that table through the real window.

#include "helpers.h"

#include "ui/bits/bitscolours.h"
#include "ui/bits/bitsview.h"
#include "ui/bits/bitswindow.h"
#include "ui/bits/palette.h"
#include "ui/bits/palettedialog.h"
#include "ui/chip/chipchoice.h"
#include "ui/list/listworkbench.h"

#include "catalogue/catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolTip>

#include <cstdio>
#include <iterator>
#include <string>

namespace {

std::string Hex(TRgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
  return text;
}

// Red: bit 7 alone through 220 (its whole gun); green: bits 0 and 1 through
// 1k each (127.5 apiece, rounded up); blue: bits 2 and 3 through 470 and 220;
// bits 4 to 6 drive nothing.
TPaletteWiring Custom() {
  TPaletteWiring wiring;
  wiring[0] = {TGun::Green, 1000};
  wiring[1] = {TGun::Green, 1000};
  wiring[2] = {TGun::Blue, 470};
  wiring[3] = {TGun::Blue, 220};
  wiring[7] = {TGun::Red, 220};
  return wiring;
}

TEST(Palette, WeightsOfTheResistorNetwork) {
  // 1k/470/220: conductances 1.0, 2.1277 and 4.5455 mS of 7.6732 mS; 470/220:
  // 2.1277 and 4.5455 of 6.6732. Each weight is 255 times its share.
  const TPalette rgb(WiringRRRGGGBB());
  const double three[] = {33.23, 70.71, 151.06};
  const double two[] = {81.30, 173.70};
  for (int bit = 0; bit < 3; ++bit) {
    EXPECT_NEAR(rgb.Weight(bit), three[bit], 0.01) << bit;     // red
    EXPECT_NEAR(rgb.Weight(3 + bit), three[bit], 0.01) << bit; // green
  }
  EXPECT_NEAR(rgb.Weight(6), two[0], 0.01);
  EXPECT_NEAR(rgb.Weight(7), two[1], 0.01);
  const TPalette bgr(WiringBBGGGRRR());
  EXPECT_NEAR(bgr.Weight(0), two[0], 0.01);
  EXPECT_NEAR(bgr.Weight(1), two[1], 0.01);
  for (int bit = 0; bit < 3; ++bit) {
    EXPECT_NEAR(bgr.Weight(2 + bit), three[bit], 0.01) << bit;
    EXPECT_NEAR(bgr.Weight(5 + bit), three[bit], 0.01) << bit;
  }
  const TPalette custom(Custom());
  EXPECT_DOUBLE_EQ(custom.Weight(7), 255);
  EXPECT_DOUBLE_EQ(custom.Weight(0), 127.5);
  EXPECT_EQ(custom.Weight(5), 0);
}

struct ColourRow {
  unsigned byte;
  const char* rgb; // RRRGGGBB
  const char* bgr; // BBGGGRRR
  const char* custom;
};
// Sums by hand from the weights above.
const ColourRow kColours[] = {
    {0x00, "#000000", "#000000", "#000000"}, {0x01, "#210000", "#000051", "#008000"},
    {0x02, "#470000", "#0000AE", "#008000"}, {0x04, "#970000", "#002100", "#000051"},
    {0x07, "#FF0000", "#0021FF", "#00FF51"}, {0x08, "#002100", "#004700", "#0000AE"},
    {0x38, "#00FF00", "#21DE00", "#0000AE"}, {0x40, "#000051", "#470000", "#000000"},
    {0x80, "#0000AE", "#970000", "#FF0000"}, {0xC0, "#0000FF", "#DE0000", "#FF0000"},
    {0xFF, "#FFFFFF", "#FFFFFF", "#FFFFFF"}, {0x05, "#B80000", "#002151", "#008051"},
    {0x03, "#680000", "#0000FF", "#00FF00"}, {0x06, "#DE0000", "#0021AE", "#008051"},
    {0x5A, "#476851", "#47DEAE", "#0080AE"}, {0x8D, "#B821AE", "#976851", "#FF80FF"},
};

TEST(Palette, BytesToColoursForBothLayoutsAndACustomOne) {
  const TPalette rgb(WiringRRRGGGBB());
  const TPalette bgr(WiringBBGGGRRR());
  const TPalette custom(Custom());
  for (const ColourRow& row : kColours) {
    SCOPED_TRACE(testing::Message() << "byte " << row.byte);
    const auto byte = static_cast<std::uint8_t>(row.byte);
    EXPECT_EQ(Hex(rgb.Colour(byte)), row.rgb);
    EXPECT_EQ(Hex(bgr.Colour(byte)), row.bgr);
    EXPECT_EQ(Hex(custom.Colour(byte)), row.custom);
  }
}

TEST(Palette, UnwiredBitsAndNoResistanceAddNothing) {
  TPaletteWiring wiring;
  wiring[3] = {TGun::Red, 0};       // no resistance given
  wiring[4] = {TGun::None, 1000};   // a resistor on no gun
  const TPalette palette(wiring);
  for (unsigned byte = 0; byte < 256; ++byte)
    EXPECT_EQ(palette.Colour(static_cast<std::uint8_t>(byte)), TRgb{}) << byte;
}

class ColoursTest : public FormTest {
protected:
  TBitsWindow* OpenBits() {
    QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
    auto* window = form.findChild<TBitsWindow*>();
    if (!window) {
      ADD_FAILURE() << "no bits window";
      return nullptr;
    }
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
    return window;
  }

  static QPoint Offset(TBitsView* view) {
    return {view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()};
  }
  // The colours as painted: beside the row, and in the strip.
  static std::string Beside(TBitsView* view, std::int64_t address) {
    const QPoint at = view->Layout().SwatchRect(address).center() - Offset(view);
    const QColor colour = view->viewport()->grab().toImage().pixelColor(at);
    return colour.name().toUpper().toStdString();
  }
  static std::string InStrip(TColourStrip* strip, std::int64_t address) {
    const QPoint at = strip->SwatchRect(address).center();
    return strip->grab().toImage().pixelColor(at).name().toUpper().toStdString();
  }
  static QString Tip(QWidget* widget, QPoint at) {
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    return QToolTip::text();
  }

  // "Personalizado..." in "Esquema", the dialog answered by answer.
  void Customise(TBitsWindow* window, std::function<void(TPaletteDialog*)> answer) {
    auto* scheme = window->findChild<QComboBox*>(QStringLiteral("Esquema"));
    ModalDriver driver;
    driver.When<TPaletteDialog>(std::move(answer));
    scheme->setCurrentIndex(2);
    emit scheme->activated(2);
  }
};

TEST_F(ColoursTest, CoresPaintsEachBytesColourBesideItsRowAndInTheStrip) {
  QString items[2];
  for (std::size_t n = 0; n < std::size(kColours); ++n)
    items[n / 8] += QString::number(kColours[n].byte, 16).toUpper().rightJustified(2, '0');
  for (const QString& item : items) form.Workbench().Append(item);
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  auto* cores = window->findChild<QCheckBox*>(QStringLiteral("Cores"));
  auto* scheme = window->findChild<QComboBox*>(QStringLiteral("Esquema"));
  auto* strip = window->findChild<TColourStrip*>();
  ASSERT_TRUE(cores && scheme && strip);
  const int plain = view->Layout().Size().width();
  EXPECT_FALSE(strip->isVisible());
  EXPECT_FALSE(scheme->isVisible());
  EXPECT_TRUE(view->Layout().SwatchRect(0).isEmpty());

  QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(cores->isChecked());
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(scheme->isVisible());
  EXPECT_GT(view->Layout().Size().width(), plain);
  EXPECT_TRUE(view->hasFocus()); // the key leaves the cursor's keys where they were

  struct Scheme {
    const char* name;
    std::function<void()> choose;
    const char* ColourRow::*colour;
  };
  const Scheme schemes[] = {
      {"RRRGGGBB", [] {}, &ColourRow::rgb},
      {"BBGGGRRR",
       [&] {
         scheme->setCurrentIndex(1);
         emit scheme->activated(1);
       },
       &ColourRow::bgr},
      {"custom",
       [&] {
         Customise(window, [](TPaletteDialog* dialog) {
           const TPaletteWiring wiring = Custom();
           for (int bit = 0; bit < 8; ++bit) {
             const TPaletteBit& wired = wiring[static_cast<std::size_t>(bit)];
             dialog->findChild<QComboBox*>(QStringLiteral("Canhao%1").arg(bit))
                 ->setCurrentIndex(static_cast<int>(wired.gun));
             if (wired.gun != TGun::None)
               dialog->findChild<QSpinBox*>(QStringLiteral("Resistor%1").arg(bit))
                   ->setValue(static_cast<int>(wired.ohms));
           }
           dialog->accept();
         });
       },
       &ColourRow::custom},
  };
  for (const Scheme& each : schemes) {
    SCOPED_TRACE(each.name);
    each.choose();
    for (std::size_t n = 0; n < std::size(kColours); ++n) {
      SCOPED_TRACE(testing::Message() << "byte " << kColours[n].byte);
      const auto address = static_cast<std::int64_t>(n);
      EXPECT_EQ(Beside(view, address), kColours[n].*each.colour);
      EXPECT_EQ(InStrip(strip, address), kColours[n].*each.colour);
    }
  }
  EXPECT_EQ(scheme->currentIndex(), 2);

  // The tooltips, beside the row and in the strip: 0x5A at 0x000E.
  const QString tip = QStringLiteral("Endereço 0x000E: byte 0x5A, cor #0080AE");
  EXPECT_EQ(Tip(view->viewport(), view->Layout().SwatchRect(14).center() - Offset(view)), tip);
  EXPECT_EQ(Tip(strip, strip->SwatchRect(14).center()), tip);

  // A toggle recolours both at once: 0x00 gets bit 2, the custom blue's 470.
  view->SetCursor(0, 2);
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(form.Workbench().List()->item(0)->text().left(2), QStringLiteral("04"));
  EXPECT_EQ(Beside(view, 0), "#000051");
  EXPECT_EQ(InStrip(strip, 0), "#000051");

  // The custom layout is kept; a cancelled dialog leaves the layout in force.
  scheme->setCurrentIndex(0);
  emit scheme->activated(0);
  EXPECT_EQ(Beside(view, 0), "#970000");
  Customise(window, [](TPaletteDialog* dialog) {
    EXPECT_EQ(dialog->Wiring()[7], (TPaletteBit{TGun::Red, 220}));
    EXPECT_EQ(dialog->Wiring()[0], (TPaletteBit{TGun::Green, 1000}));
    EXPECT_EQ(dialog->Wiring()[5].gun, TGun::None);
    dialog->reject();
  });
  EXPECT_EQ(scheme->currentIndex(), 0);
  EXPECT_EQ(Beside(view, 0), "#970000");

  // Offscreen a window is not made active again after a dialog by itself.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
  // A 4-bit part's words: the colour of the low four bits, 0x5A as 0xA.
  form.Chip().Choose(prombin::catalogue::FindDevice("82S129").device);
  EXPECT_EQ(Beside(view, 14), "#472100");
  EXPECT_EQ(InStrip(strip, 14), "#472100");
  EXPECT_EQ(view->SwatchTip(14), QStringLiteral("Endereço 0x000E: byte 0xA, cor #472100"));
  form.Chip().Choose(nullptr);

  QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(cores->isChecked());
  EXPECT_FALSE(strip->isVisible());
  EXPECT_EQ(view->Layout().Size().width(), plain);
}

// A large image: the strip shows the words from the first row in view on.
TEST_F(ColoursTest, StripOfALargeImageFollowsTheScrolling) {
  for (int item = 0; item < 128; ++item)
    form.Workbench().Append(QStringLiteral("%1").arg(item % 32 * 8, 2, 16, QLatin1Char('0'))
                                .toUpper()
                                .repeated(8));
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
  auto* strip = window->findChild<TColourStrip*>();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->AddressAt(QPoint(2, 2)), 0);
  view->SetCursor(600, 7);
  QCoreApplication::processEvents();
  const std::int64_t first = strip->AddressAt(QPoint(2, 2));
  EXPECT_GT(first, 0);
  // The first row wholly or partly in view.
  EXPECT_TRUE(view->Layout().RowRect(first).intersects(
      QRect(Offset(view), view->viewport()->size())));
  EXPECT_FALSE(view->Layout().RowRect(first - 1).intersects(
      QRect(Offset(view), view->viewport()->size())));
  EXPECT_FALSE(strip->SwatchRect(600).isEmpty()); // the cursor's word is in it
}

} // namespace
