#include "design_system/status_marks.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "design_system/colors.h"

namespace velto::ui {
namespace {

const MarkColors kLight{QColor(0xFF0D1A1E), QColor(0xFFDDE4E6), QColor(0xFFFFFFFF),
                        QColor(0xFF178A4C), QColor(0xFFBF5F07), QColor(0xFFFBEBD5)};

template <class Paint>
QImage on_white(int size, Paint paint) {
  QImage img(size, size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  paint(p);
  return img;
}

QImage reference(const char* name) {
  return QImage(QStringLiteral(VELTO_UI_TESTDATA_DIR "/marks/%1.png").arg(QLatin1StringView(name)))
      .convertToFormat(QImage::Format_RGB32);
}

// Share of pixels whose colour differs by more than 48 in a channel.
double different_share(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1;
  int different = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
      different += std::max({std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                             std::abs(qBlue(pa) - qBlue(pb))}) > 48;
    }
  }
  return double(different) / (a.width() * a.height());
}

SyncGlyphFrame offline_frame(double t) {
  SyncGlyphFrame f;
  f.state = f.previous = SyncState::offline;
  f.t = t;
  f.ok = kLight.primary;
  f.warn = kLight.warning;
  return f;
}

// The references are drawn by rsvg-convert from the marks' geometry (scripts/gen-mark-references.py).
TEST(PaintedMarks, SettledAndOfflineMatchTheirReferences) {
  const QImage settle = reference("settle_mark_done");
  ASSERT_FALSE(settle.isNull());
  EXPECT_LT(different_share(on_white(120, [](QPainter& p) { paint_settle_mark(p, 120, 1.0, kLight); }), settle), 0.01);
  // Halfway through, the ring is still drawing and the sparks fly: far from the finished mark.
  EXPECT_GT(different_share(on_white(120, [](QPainter& p) { paint_settle_mark(p, 120, 0.45, kLight); }), settle), 0.05);

  const QImage offline = reference("sync_glyph_offline");
  ASSERT_FALSE(offline.isNull());
  EXPECT_LT(different_share(on_white(112, [](QPainter& p) { paint_sync_glyph(p, 112, offline_frame(1)); }), offline), 0.01);
  SyncGlyphFrame online = offline_frame(1);
  online.state = online.previous = SyncState::online;
  EXPECT_GT(different_share(on_white(112, [&](QPainter& p) { paint_sync_glyph(p, 112, online); }), offline), 0.05);
  // Early in the change the slash is still small and the dot faint.
  EXPECT_GT(different_share(on_white(112, [](QPainter& p) { paint_sync_glyph(p, 112, offline_frame(0.1)); }), offline), 0.01);
}

TEST(PaintedMarks, TheSyncingArcTurnsOnceASecond) {
  SyncGlyphFrame f = offline_frame(1);
  f.state = f.previous = SyncState::syncing;
  const auto at = [&](double s) {
    f.s = s;
    return on_white(112, [&](QPainter& p) { paint_sync_glyph(p, 112, f); });
  };
  EXPECT_LT(different_share(at(0), at(1)), 0.001);
  EXPECT_GT(different_share(at(0), at(0.25)), 0.02);
}

TEST(PaintedMarks, TheOfflineAvatarRingIsDashedAndTheOnlineOneSolid) {
  const auto ring = [](bool dashed) {
    return on_white(40, [&](QPainter& p) { paint_avatar_ring(p, QSizeF(40, 40), Qt::black, dashed); });
  };
  const auto dark = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
  };
  const int solid = dark(ring(false)), dashed = dark(ring(true));
  EXPECT_GT(solid, 150);
  // 5 drawn in every 9 along the oval, the round caps adding a little.
  EXPECT_GT(dashed, solid * 0.45);
  EXPECT_LT(dashed, solid * 0.8);
}

TEST(PaintedMarks, TheBrandSatelliteFollowsTheMarksLuminance) {
  EXPECT_EQ(satellite_for(0xFFFFFFFF), 0xFF2AA7B8u);
  EXPECT_EQ(satellite_for(0xFF0D1A1E), 0xFF0D6273u);
  EXPECT_EQ(satellite_for(0xFFEAF0F1), 0xFF2AA7B8u);  // the light theme's onChrome
}

}  // namespace
}  // namespace velto::ui
