#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui_test_support.h"

namespace velto::ui {
namespace {

QImage controls_page() {
  return QImage(QStringLiteral(VELTO_UI_TESTDATA_DIR "/screens/controls-light-en.png")).convertToFormat(QImage::Format_RGB32);
}

// The ink of the net sales total ("EGP 123,456.78") on the controls page: everything in the band
// under the card's caption that is not the card's own colour.
QRect total_ink(const QImage& page, QRgb* card) {
  const QRect band(35, 870, 290, 54);
  *card = page.pixel(band.topLeft());
  QRect ink;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = band.left(); x <= band.right(); ++x) {
      if (page.pixel(x, y) != *card) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

TEST(ScreenshotDifference, AnIdenticalPageIsTheSame) {
  const QImage page = controls_page();
  ASSERT_FALSE(page.isNull());
  const ScreenshotDifference d = screenshot_difference(page.copy(), page);
  EXPECT_TRUE(d.same());
  EXPECT_EQ(d.pixels, 0);
}

// A label that is gone or reads differently is a fault, however few pixels it takes.
TEST(ScreenshotDifference, AMissingOrChangedLabelIsAFault) {
  const QImage page = controls_page();
  QRgb card = 0;
  const QRect ink = total_ink(page, &card);
  ASSERT_GT(ink.width(), 200);  // the whole total, 14 characters of the mono face
  ASSERT_GT(ink.height(), 15);

  QImage missing = page.copy();
  QPainter(&missing).fillRect(ink, QColor::fromRgb(card));
  const ScreenshotDifference gone = screenshot_difference(missing, page);
  EXPECT_FALSE(gone.same());
  EXPECT_LT(double(gone.pixels) / (page.width() * page.height()), 0.004);  // what a share-based check let by
  EXPECT_TRUE(ink.contains(gone.box));

  // "EGP 123,456.7": the last digit's cell is blank.
  QImage changed = page.copy();
  const int cell = ink.width() / 14;
  const QRect last(ink.right() - cell + 1, ink.top(), cell, ink.height());
  QPainter(&changed).fillRect(last, QColor::fromRgb(card));
  const ScreenshotDifference digit = screenshot_difference(changed, page);
  EXPECT_FALSE(digit.same());
  EXPECT_TRUE(last.contains(digit.box));

  QImage one_pixel = page.copy();
  one_pixel.setPixel(ink.center(), page.pixel(ink.center()) ^ 0x000001);
  EXPECT_EQ(screenshot_difference(one_pixel, page).pixels, 1);
}

TEST(ScreenshotDifference, ASizeOrAMissingShotIsAFault) {
  const QImage page = controls_page();
  EXPECT_FALSE(screenshot_difference(page.copy(0, 0, page.width(), page.height() - 1), page).same());
  EXPECT_FALSE(screenshot_difference(QImage(), page).same());
  EXPECT_FALSE(screenshot_difference(page, QImage()).same());
}

}  // namespace
}  // namespace velto::ui
