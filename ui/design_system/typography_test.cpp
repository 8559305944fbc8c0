/*
 * Checks the text styles against the fonts really loaded, and the size thresholds of the
 * responsive layout. Each font test loads the fonts first and stops if that fails, since Qt would
 * otherwise measure some other family.
 */
#include "design_system/typography.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include "design_system/responsive.h"

namespace velto::ui {
namespace {

TEST(Typography, StylesResolveToTheCommittedFonts) {
  ASSERT_TRUE(load_bundled_fonts());
  // QFontInfo reports the family Qt matched, not the one asked for, so this proves the
  // substitution works.
  EXPECT_EQ(QFontInfo(type_font(TypeStyle::body)).family(), "IBM Plex Sans Arabic");
  EXPECT_EQ(QFontInfo(type_font(TypeStyle::money)).family(), "IBM Plex Mono");
  EXPECT_EQ(type_font(TypeStyle::moneyDisplay), type_font(TypeStyle::numXl));
  EXPECT_EQ(type_font(TypeStyle::h1).pixelSize(), 28);
  EXPECT_EQ(type_font(TypeStyle::labelSm).weight(), 600);
  EXPECT_DOUBLE_EQ(type_font(TypeStyle::display).letterSpacing(), -0.5);
  EXPECT_DOUBLE_EQ(type_line_height(TypeStyle::h2), 1.1);
}

TEST(Typography, MonoDigitsShareOneAdvance) {
  ASSERT_TRUE(load_bundled_fonts());
  // These styles cover both mono weights, 700 and 600, and sizes from 13 to 30 px.
  for (TypeStyle s : {TypeStyle::money, TypeStyle::num, TypeStyle::numXl}) {
    const QFontMetricsF m(type_font(s));
    const double zero = m.horizontalAdvance(QStringLiteral("0"));
    for (char16_t d = u'1'; d <= u'9'; ++d) EXPECT_DOUBLE_EQ(m.horizontalAdvance(QChar(d)), zero);
    EXPECT_DOUBLE_EQ(m.horizontalAdvance(QStringLiteral("1,111.11")), m.horizontalAdvance(QStringLiteral("8,888.88")));
  }
}

TEST(Typography, TheSansCoversArabicAndTheIsolates) {
  ASSERT_TRUE(load_bundled_fonts());
  const QRawFont sans = QRawFont::fromFont(type_font(TypeStyle::body));
  // Two Arabic letters, an Arabic-Indic digit and the minus sign. QRawFont asks this one font
  // alone, so a fallback font cannot hide a gap.
  for (char32_t c : {U'\u062C', U'\u0645', U'\u0661', U'\u2212'}) EXPECT_TRUE(sans.supportsCharacter(c)) << int(c);
}

TEST(Responsive, ClassesAndSpansFollowTheThresholds) {
  EXPECT_EQ(layout_from_size({599.9, 1000}), LayoutClass::phone);
  EXPECT_EQ(layout_from_size({600, 1000}), LayoutClass::tablet);
  // Wider than 600 and still a phone: width alone does not decide the class.
  EXPECT_EQ(layout_from_size({844, 390}), LayoutClass::phone);
  // Each threshold is tried on both sides: width 1000 is roomy and 999 snug, height 640 is snug
  // and 639 tight.
  EXPECT_EQ(room_from_size({1000, 640}), (Room{Span::roomy, Span::snug}));
  EXPECT_EQ(room_from_size({999, 639}), (Room{Span::snug, Span::tight}));
  // The extreme heights, 100 and 2000, show that the cart column follows the width here: 340 from
  // 1000, 300 just below.
  EXPECT_EQ(cart_column_width(room_from_size({1000, 100})), 340);
  EXPECT_EQ(cart_column_width(room_from_size({999, 2000})), 300);
  EXPECT_EQ(room_text(room_from_size({1200, 700})), "VeltoRoom(width: VeltoSpan.roomy, height: VeltoSpan.snug)");
  EXPECT_EQ(layout_gutter(LayoutClass::phone), 16);
}

}  // namespace
}  // namespace velto::ui
