// The colour tokens: thirty roles with one value set per theme, the tone tables that colour every
// status element, the elevation shadows, and `hex_color` for the "#RRGGBB" texts the core sends.
//
// Guarantees: every role is opaque; translucent variants are made where they are used. The tables
// are constants; nothing here reads settings.
#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velto::ui {

// The roles in the order of the record (and of its constructor).
enum class ColorRole {
  ground, surface, surfaceMuted, surfaceRaised, border, hairline, text, textSecondary, textMuted,
  onPrimary, primary, primaryAlt, primarySoft, info, infoSoft, success, successSoft, danger, dangerSoft,
  warning, warningSoft, chrome, chromeRaised, chromeFill, onChrome, onChromeMuted, chromeAccent,
  onChromeAccent, blue, blueSoft,
};
inline constexpr int kColorRoleCount = 30;

// The role's name as QML reads it ("surfaceMuted"); nullopt-free: every role has one.
const char* color_role_name(ColorRole role);
std::optional<ColorRole> color_role_from_name(QStringView name);

// One theme's thirty colours as 0xAARRGGBB.
struct VeltoColors {
  std::array<std::uint32_t, kColorRoleCount> argb{};

  std::uint32_t operator[](ColorRole r) const { return argb[static_cast<std::size_t>(r)]; }
  QColor color(ColorRole r) const { return QColor::fromRgba((*this)[r]); }

  static const VeltoColors& light();
  static const VeltoColors& dark();

  // Each role blended channel by channel; t = 0 gives *this, t = 1 gives `other`. Without `other`
  // the record itself.
  VeltoColors lerp(const VeltoColors* other, double t) const;

  bool operator==(const VeltoColors&) const = default;
};

// Tones, in declaration order. `ChipTone` has `info`; `VeltoTone` is the other five.
enum class Tone { info, accent, success, warning, danger, neutral };
std::optional<Tone> tone_from_name(QStringView name);

struct ToneRoles {
  ColorRole foreground;
  ColorRole background;
};
ToneRoles tone_roles(Tone tone);

// "#RRGGBB" (the first "#" is optional) -> an opaque colour; text that is no hexadecimal number
// gives opaque black, and an alpha byte in the text is dropped.
std::uint32_t hex_color(QStringView text);

// One shadow of an elevation level.
struct Shadow {
  double alpha;    // of black
  double dx, dy;   // offset
  double blur;     // blur radius; the spread is always 0
};

// Elevation levels in order; the kit uses only `raised`.
enum class Elevation { flat, low, raised, high, overlay };
std::vector<Shadow> elevation_shadows(Elevation level, bool dark);
std::optional<Elevation> elevation_from_name(QStringView name);  // "flat", "low", "raised", ...

// WCAG relative luminance of an sRGB colour (0 black .. 1 white).
double relative_luminance(std::uint32_t argb);

// The brand mark's satellite on a mark of colour `argb`: light teal on a light mark (luminance above
// 0.5), deep teal otherwise.
std::uint32_t satellite_for(std::uint32_t argb);

}  // namespace velto::ui
