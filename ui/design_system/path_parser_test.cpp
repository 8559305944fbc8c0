#include "design_system/path_parser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velto::ui {
namespace {

QPointF end_of(const QPainterPath& p) { return p.currentPosition(); }

bool finite(const QPainterPath& p) {
  for (int i = 0; i < p.elementCount(); ++i) {
    if (!std::isfinite(p.elementAt(i).x) || !std::isfinite(p.elementAt(i).y)) return false;
  }
  return true;
}

TEST(PathLanguage, ReadsRelativeImplicitAndPackedNumbers) {
  // The first relative move starts at the origin; the pair after it is an implicit relative line.
  auto p = parse_path_uncached(u"m5 12.5 4.5 4.5L19 7.5");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->elementAt(1).x, 9.5);
  EXPECT_EQ(p->elementAt(1).y, 17);
  // "m12 9 6 6m0-6-6 6": the second move is relative to the first stroke's end.
  p = parse_path_uncached(u"m12 9 6 6m0-6-6 6");
  ASSERT_TRUE(p);
  EXPECT_EQ(QPointF(p->elementAt(2)), QPointF(18, 9));
  EXPECT_EQ(end_of(*p), QPointF(12, 15));
  // "6.1.9" is 6.1 and .9; z closes back to (12, 3).
  p = parse_path_uncached(u"m12 3 2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1L3.2 9.5l6.1-.9z");
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->elementAt(2).x, 20.8, 1e-9);
  EXPECT_NEAR(p->elementAt(2).y, 9.5, 1e-9);
  EXPECT_EQ(end_of(*p), QPointF(12, 3));
}

TEST(PathLanguage, ArcsBulgeWhereTheFlagsSay) {
  // A half circle from (15, 10) to (15, 20) drawn clockwise bulges to the right.
  auto p = parse_path_uncached(u"M4 10h11a5 5 0 0 1 0 10h-3");
  ASSERT_TRUE(p);
  EXPECT_GT(p->boundingRect().right(), 19.9);
  EXPECT_EQ(end_of(*p), QPointF(12, 20));
  auto flipped = parse_path_uncached(u"M4 10h11a5 5 0 0 0 0 10h-3");
  ASSERT_TRUE(flipped);
  EXPECT_LT(flipped->boundingRect().right(), 15.01);
}

TEST(PathLanguage, ArcsNeverYieldNaN) {
  for (const char16_t* text : {u"M1 1a0 0 0 0 1 5 5", u"M1 1a3 3 0 0 1 1 1", u"M1 1a0.1 0.1 0 1 1 9 9",
                               u"M3 3a2 5 30 1 0 0 0", u"M0 0a1 1 0 0 1 100000000 0"}) {
    auto p = parse_path_uncached(text);
    ASSERT_TRUE(p) << QString::fromUtf16(text).toStdString();
    EXPECT_TRUE(finite(*p)) << QString::fromUtf16(text).toStdString();
  }
  // Radii too small to span the ends grow to a half circle through both.
  auto p = parse_path_uncached(u"M0 0a1 1 0 0 1 10 0");
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->boundingRect().top(), -5, 0.05);
}

TEST(PathLanguage, SmoothCubicReflectsOnlyAfterACubic) {
  auto after_line = parse_path_uncached(u"M0 0L10 0S20 10 30 0");
  ASSERT_TRUE(after_line);
  EXPECT_EQ(QPointF(after_line->elementAt(2)), QPointF(10, 0));  // first control = current point
  auto after_cubic = parse_path_uncached(u"M0 0C0 5 5 10 10 10S20 10 30 0");
  ASSERT_TRUE(after_cubic);
  EXPECT_EQ(QPointF(after_cubic->elementAt(4)), QPointF(15, 10));  // reflection of (5, 10)
  auto after_quad = parse_path_uncached(u"M0 0Q5 5 10 0S20 10 30 0");
  ASSERT_TRUE(after_quad);
  EXPECT_EQ(QPointF(after_quad->elementAt(4)), QPointF(10, 0));
}

TEST(PathLanguage, RefusesWhatItCannotRead) {
  const QString t = QStringLiteral("M0 0T10 10");
  EXPECT_EQ(parse_path_uncached(t).error(), "unsupported path command T in \"M0 0T10 10\"");
  EXPECT_EQ(parse_path_uncached(u"5 5").error(), "unsupported path command  in \"5 5\"");
  EXPECT_EQ(parse_path_uncached(u"M0 0z 5").error(), "unsupported path command z in \"M0 0z 5\"");
  EXPECT_FALSE(parse_path_uncached(u"M0 0L5"));
  EXPECT_FALSE(parse_path_uncached(u"M0 0L5 h"));
  const qsizetype before = path_cache_size();
  EXPECT_FALSE(parse_svg_path(QStringLiteral("M1 2E")));
  EXPECT_EQ(path_cache_size(), before);  // a failing text is not cached
}

TEST(PathLanguage, CachesEachTextOnce) {
  // The cache lives as long as the process: a text of this run's own, not one a run before cached.
  static int runs = 0;
  const QString text = QStringLiteral("M1 1L2 2L3 %1").arg(++runs + 2);
  const qsizetype before = path_cache_size();
  auto a = parse_svg_path(text);
  auto b = parse_svg_path(text);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(path_cache_size(), before + 1);
}

}  // namespace
}  // namespace velto::ui
