/*
 * Holds the two theme tables and the name tables, and turns roles, tones, elevation levels and
 * colour texts into values. Enumerators serve as indexes into the arrays, so the order of each
 * array must follow its enum in colors.h. Lookups by name compare exactly, case included, and give
 * nullopt for an unknown name. The functions keep no state: each result depends on the arguments
 * and the constant tables.
 */
#include "design_system/colors.h"

#include <algorithm>
#include <cmath>

namespace velto::ui {

namespace {

// Indexed by ColorRole. A shorter list would still compile and leave null names at the end, so a
// new role needs its entry here, in both theme tables and in kColorRoleCount.
constexpr const char* kRoleNames[kColorRoleCount] = {
    "ground",  "surface",     "surfaceMuted", "surfaceRaised", "border",        "hairline",
    "text",    "textSecondary", "textMuted",  "onPrimary",     "primary",       "primaryAlt",
    "primarySoft", "info",    "infoSoft",     "success",       "successSoft",   "danger",
    "dangerSoft", "warning",  "warningSoft",  "chrome",        "chromeRaised",  "chromeFill",
    "onChrome", "onChromeMuted", "chromeAccent", "onChromeAccent", "blue",      "blueSoft",
};

constexpr VeltoColors kLight{{
    0xFFF1F3F3, 0xFFFFFFFF, 0xFFE4E9EA, 0xFFFFFFFF, 0xFFD3DADB, 0xFFE6EBEC, 0xFF101820, 0xFF4F5F66,
    0xFF7A8890, 0xFFFFFFFF, 0xFF0D1A1E, 0xFF1E353B, 0xFFDDE4E6, 0xFF1E353B, 0xFFDDE4E6, 0xFF178A4C,
    0xFFDCF2E4, 0xFFD0392C, 0xFFFBE3E0, 0xFFBF5F07, 0xFFFBEBD5, 0xFF0D1A1E, 0xFF15272C, 0xFF1E353B,
    0xFFEAF0F1, 0xFF9DB0B6, 0xFF0F7A8A, 0xFFFFFFFF, 0xFF2563C9, 0xFFE1EBFA,
}};

constexpr VeltoColors kDark{{
    0xFF0F1A1E, 0xFF16252A, 0xFF213238, 0xFF16252A, 0xFF2C4048, 0xFF243740, 0xFFEEF3F4, 0xFFB3C2C7,
    0xFF7E929A, 0xFF0D1A1E, 0xFFD3DEE1, 0xFFB2C3C8, 0xFF26393F, 0xFFB2C3C8, 0xFF26393F, 0xFF3BCB7E,
    0xFF123324, 0xFFF26B5E, 0xFF3D1C1C, 0xFFF0A23F, 0xFF3A2A12, 0xFF0A1417, 0xFF0F1D21, 0xFF173036,
    0xFFEAF0F1, 0xFF8FA4AB, 0xFF2AA7B8, 0xFF06191D, 0xFF6EA3F5, 0xFF172F4D,
}};

// Indexed by Tone; tone_from_name casts the position it finds straight to the enumerator.
constexpr const char16_t* kToneNames[] = {u"info", u"accent", u"success", u"warning", u"danger", u"neutral"};

// Blends the one channel at `shift` and returns it in place, so that lerp can OR four results
// together. The clamp matters when t leaves 0..1: from 241 to 15 at t = 1.5 the sum is -98, which
// has no defined conversion to unsigned.
std::uint32_t lerp_channel(std::uint32_t a, std::uint32_t b, int shift, double t) {
  const double ca = (a >> shift) & 0xFF;
  const double cb = (b >> shift) & 0xFF;
  // Truncated like the toolkit's own colour blend, then kept inside a channel.
  const double v = std::clamp(std::trunc(ca + (cb - ca) * t), 0.0, 255.0);
  return static_cast<std::uint32_t>(v) << shift;
}

}  // namespace

const char* color_role_name(ColorRole role) { return kRoleNames[static_cast<int>(role)]; }

std::optional<ColorRole> color_role_from_name(QStringView name) {
  for (int i = 0; i < kColorRoleCount; ++i) {
    if (name == QLatin1StringView(kRoleNames[i])) return static_cast<ColorRole>(i);
  }
  return std::nullopt;
}

const VeltoColors& VeltoColors::light() { return kLight; }
const VeltoColors& VeltoColors::dark() { return kDark; }

VeltoColors VeltoColors::lerp(const VeltoColors* other, double t) const {
  if (other == nullptr) return *this;
  VeltoColors out;
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint32_t a = argb[i];
    const std::uint32_t b = other->argb[i];
    out.argb[i] = lerp_channel(a, b, 24, t) | lerp_channel(a, b, 16, t) | lerp_channel(a, b, 8, t) |
                  lerp_channel(a, b, 0, t);
  }
  return out;
}

std::optional<Tone> tone_from_name(QStringView name) {
  for (int i = 0; i < 6; ++i) {
    if (name == QStringView(kToneNames[i])) return static_cast<Tone>(i);
  }
  return std::nullopt;
}

// The accent tone takes the primary roles, as no role is called accent. Neutral breaks out to the
// last return, which also covers a value that is no enumerator.
ToneRoles tone_roles(Tone tone) {
  switch (tone) {
    case Tone::info: return {ColorRole::info, ColorRole::infoSoft};
    case Tone::accent: return {ColorRole::primary, ColorRole::primarySoft};
    case Tone::success: return {ColorRole::success, ColorRole::successSoft};
    case Tone::warning: return {ColorRole::warning, ColorRole::warningSoft};
    case Tone::danger: return {ColorRole::danger, ColorRole::dangerSoft};
    case Tone::neutral: break;
  }
  return {ColorRole::textSecondary, ColorRole::surfaceMuted};
}

// The digits are read as one number and its low 24 bits kept: "#800F7A8A" gives 0xFF0F7A8A. A
// short form is not widened, so "#FFF" gives 0xFF000FFF.
std::uint32_t hex_color(QStringView text) {
  QString digits = text.toString();
  if (const qsizetype hash = digits.indexOf(u'#'); hash >= 0) digits.remove(hash, 1);  // the first only
  bool ok = false;
  const qulonglong v = digits.toULongLong(&ok, 16);
  return 0xFF000000u | static_cast<std::uint32_t>((ok ? v : 0) & 0xFFFFFF);
}

std::optional<Elevation> elevation_from_name(QStringView name) {
  static constexpr std::pair<const char16_t*, Elevation> kNames[] = {
      {u"flat", Elevation::flat}, {u"low", Elevation::low}, {u"raised", Elevation::raised},
      {u"high", Elevation::high}, {u"overlay", Elevation::overlay},
  };
  for (const auto& [n, e] : kNames) {
    if (name == QStringView(n)) return e;
  }
  return std::nullopt;
}

// An empty list means no shadow, which is also the answer for `high`. Each entry is alpha, dx, dy,
// blur, and the dark theme gets the stronger alpha.
std::vector<Shadow> elevation_shadows(Elevation level, bool dark) {
  switch (level) {
    case Elevation::flat:
    case Elevation::low:
    case Elevation::high: return {};
    case Elevation::raised: return {{dark ? 0.6 : 0.35, 0, 24, 60}};
    case Elevation::overlay: break;
  }
  return {{dark ? 0.3 : 0.08, 0, 1, 2}};
}

// Each channel is made linear before weighting; the weights add up to 1, so white gives 1. Alpha
// is ignored.
double relative_luminance(std::uint32_t argb) {
  auto channel = [](std::uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) +
         0.0722 * channel(argb & 0xFF);
}

std::uint32_t satellite_for(std::uint32_t argb) { return relative_luminance(argb) > 0.5 ? 0xFF2AA7B8u : 0xFF0D6273u; }

}  // namespace velto::ui
