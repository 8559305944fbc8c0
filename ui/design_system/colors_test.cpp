/*
 * Pins the colour tables and the functions on them to literal values, so that a changed token or a
 * reordered role fails here. The cases cover both themes, text parsing, blending, the tone pairs
 * and the shadows.
 */
#include "design_system/colors.h"

#include <gtest/gtest.h>

namespace velto::ui {
namespace {

TEST(ColorTokens, EveryRoleHasItsValueInBothThemes) {
  struct Row {
    const char* role;
    std::uint32_t light;
    std::uint32_t dark;
  };
  // The values are written out again rather than read from the tables, in ColorRole order: the
  // loop below uses the row number as the expected enumerator. A changed colour must be changed
  // here too.
  const Row rows[kColorRoleCount] = {
      {"ground", 0xFFF1F3F3, 0xFF0F1A1E},        {"surface", 0xFFFFFFFF, 0xFF16252A},
      {"surfaceMuted", 0xFFE4E9EA, 0xFF213238},  {"surfaceRaised", 0xFFFFFFFF, 0xFF16252A},
      {"border", 0xFFD3DADB, 0xFF2C4048},        {"hairline", 0xFFE6EBEC, 0xFF243740},
      {"text", 0xFF101820, 0xFFEEF3F4},          {"textSecondary", 0xFF4F5F66, 0xFFB3C2C7},
      {"textMuted", 0xFF7A8890, 0xFF7E929A},     {"onPrimary", 0xFFFFFFFF, 0xFF0D1A1E},
      {"primary", 0xFF0D1A1E, 0xFFD3DEE1},       {"primaryAlt", 0xFF1E353B, 0xFFB2C3C8},
      {"primarySoft", 0xFFDDE4E6, 0xFF26393F},   {"info", 0xFF1E353B, 0xFFB2C3C8},
      {"infoSoft", 0xFFDDE4E6, 0xFF26393F},      {"success", 0xFF178A4C, 0xFF3BCB7E},
      {"successSoft", 0xFFDCF2E4, 0xFF123324},   {"danger", 0xFFD0392C, 0xFFF26B5E},
      {"dangerSoft", 0xFFFBE3E0, 0xFF3D1C1C},    {"warning", 0xFFBF5F07, 0xFFF0A23F},
      {"warningSoft", 0xFFFBEBD5, 0xFF3A2A12},   {"chrome", 0xFF0D1A1E, 0xFF0A1417},
      {"chromeRaised", 0xFF15272C, 0xFF0F1D21},  {"chromeFill", 0xFF1E353B, 0xFF173036},
      {"onChrome", 0xFFEAF0F1, 0xFFEAF0F1},      {"onChromeMuted", 0xFF9DB0B6, 0xFF8FA4AB},
      {"chromeAccent", 0xFF0F7A8A, 0xFF2AA7B8},  {"onChromeAccent", 0xFFFFFFFF, 0xFF06191D},
      {"blue", 0xFF2563C9, 0xFF6EA3F5},          {"blueSoft", 0xFFE1EBFA, 0xFF172F4D},
  };
  for (int i = 0; i < kColorRoleCount; ++i) {
    const auto role = color_role_from_name(QString::fromLatin1(rows[i].role));
    // Must be an ASSERT: the lines after it dereference the optional.
    ASSERT_TRUE(role.has_value()) << rows[i].role;
    EXPECT_EQ(static_cast<int>(*role), i) << rows[i].role;  // record order
    EXPECT_EQ(VeltoColors::light()[*role], rows[i].light) << rows[i].role;
    EXPECT_EQ(VeltoColors::dark()[*role], rows[i].dark) << rows[i].role;
  }
}

TEST(ColorTokens, HexColorDropsAlphaAndFallsBackToBlack) {
  // "##123456" loses only its first "#"; the one left makes the parse fail, hence black. The empty
  // text and a lone "#" fail the same way, having no digits.
  const std::pair<QString, std::uint32_t> cases[] = {
      {"#0F7A8A", 0xFF0F7A8A}, {"0F7A8A", 0xFF0F7A8A}, {"#800F7A8A", 0xFF0F7A8A},
      {"", 0xFF000000},        {"#", 0xFF000000},      {"#zz", 0xFF000000},
      {"#ffffff", 0xFFFFFFFF}, {"##123456", 0xFF000000},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(hex_color(text), want) << text.toStdString();
}

TEST(ColorTokens, LerpBlendsEveryRoleBetweenTheThemes) {
  const VeltoColors& l = VeltoColors::light();
  const VeltoColors& d = VeltoColors::dark();
  // Both ends must match exactly, which holds because whole channel values up to 255 blend without
  // rounding at t = 0 and t = 1.
  EXPECT_EQ(l.lerp(&d, 0), l);
  EXPECT_EQ(l.lerp(&d, 1), d);
  EXPECT_EQ(l.lerp(nullptr, 0.5), l);
  // Half way between 0xFFF1F3F3 and 0xFF0F1A1E, truncated per channel.
  EXPECT_EQ(l.lerp(&d, 0.5)[ColorRole::ground], 0xFF808688u);
}

TEST(ColorTokens, TonesPickForegroundAndFill) {
  EXPECT_EQ(tone_roles(Tone::accent).foreground, ColorRole::primary);
  EXPECT_EQ(tone_roles(Tone::accent).background, ColorRole::primarySoft);
  EXPECT_EQ(tone_roles(Tone::neutral).foreground, ColorRole::textSecondary);
  EXPECT_EQ(tone_roles(Tone::neutral).background, ColorRole::surfaceMuted);
  EXPECT_EQ(tone_roles(Tone::info).background, ColorRole::infoSoft);
  EXPECT_EQ(tone_from_name(u"warning"), Tone::warning);
  EXPECT_EQ(tone_from_name(u"bogus"), std::nullopt);
}

TEST(ColorTokens, OnlyRaisedAndTheTopLevelsCastShadows) {
  // The size is asserted first, since indexing an empty vector below would be undefined.
  ASSERT_EQ(elevation_shadows(Elevation::raised, false).size(), 1u);
  EXPECT_DOUBLE_EQ(elevation_shadows(Elevation::raised, false)[0].alpha, 0.35);
  EXPECT_DOUBLE_EQ(elevation_shadows(Elevation::raised, true)[0].alpha, 0.6);
  EXPECT_DOUBLE_EQ(elevation_shadows(Elevation::raised, true)[0].dy, 24);
  EXPECT_DOUBLE_EQ(elevation_shadows(Elevation::raised, true)[0].blur, 60);
  EXPECT_TRUE(elevation_shadows(Elevation::flat, false).empty());
  EXPECT_TRUE(elevation_shadows(Elevation::flat, true).empty());
  EXPECT_DOUBLE_EQ(elevation_shadows(Elevation::overlay, true)[0].alpha, 0.3);
}

}  // namespace
}  // namespace velto::ui
