/*
 * Turns a `TypeStyle` into a ready `QFont` by using the enum's value as an index into one table.
 * The fonts name the kit's own families, which lead to the bundled files only through the
 * substitutions `load_bundled_fonts` installs, so that call comes before text is measured or
 * drawn.
 */
#include "design_system/typography.h"

#include <QFontDatabase>
#include <QJSEngine>

#include <array>
#include <cmath>

namespace velto::ui {

namespace {

// One style's numbers: size and letter spacing in pixels, weight on QFont's scale (400 normal, 700
// bold), line height as a multiple of the size, so h2 takes 1.1 x 22 = 24.2 px.
struct StyleRow {
  bool mono;
  int size;
  int weight;
  double line_height;     // 0: the font's own
  double letter_spacing;  // 0: none
};

// Rows stand in the order of `TypeStyle`: h2 has the value 2 and reads the third row. A style
// added or moved in the enum needs the same change here, and in the count of 19 here and in
// `type_font`.
constexpr std::array<StyleRow, 19> kStyles{{
    {false, 34, 700, 0, -0.5},  // display
    {false, 28, 700, 1.0, -0.4},  // h1
    {false, 22, 700, 1.1, -0.2},  // h2
    {false, 18, 600, 1.2, 0},   // h3
    {false, 16, 600, 0, 0},     // title
    {false, 15, 500, 0, 0},     // body
    {false, 13, 500, 0, 0},     // bodySm
    {false, 12, 700, 0, 0},     // label
    {false, 11, 600, 0, 0},     // labelSm
    {false, 17, 700, 0, 0},     // button
    {false, 15, 600, 0, 0},     // buttonSm
    {true, 15, 700, 0, 0},      // money
    {true, 20, 700, 0, 0},      // moneyMd
    {true, 22, 700, 0, 0},      // moneyLg
    {true, 30, 700, 0, 0},      // moneyDisplay
    {true, 13, 600, 0, 0},      // num
    {true, 15, 600, 0, 0},      // numMd
    {true, 16, 600, 0, 0},      // numLg
    {true, 30, 700, 0, 0},      // numXl: the same style as moneyDisplay
}};

constexpr const char* kFontFiles[] = {
    ":/velto/fonts/IBMPlexSansArabic-Regular.ttf", ":/velto/fonts/IBMPlexSansArabic-Medium.ttf",
    ":/velto/fonts/IBMPlexSansArabic-SemiBold.ttf", ":/velto/fonts/IBMPlexSansArabic-Bold.ttf",
    ":/velto/fonts/IBMPlexMono-SemiBold.ttf",       ":/velto/fonts/IBMPlexMono-Bold.ttf",
    ":/velto/icons/lucide.ttf",
};

const QString kSansReal = QStringLiteral("IBM Plex Sans Arabic");
const QString kMonoReal = QStringLiteral("IBM Plex Mono");
const QString kIconReal = QStringLiteral("lucide");

}  // namespace

bool load_bundled_fonts() {
  // Runs on the first call only; later calls return the same result, a false one included. A file
  // that fails does not stop the loop, so the other fonts and the substitutions are still
  // installed.
  static const bool ok = [] {
    bool all = true;
    for (const char* file : kFontFiles) {
      if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) all = false;
    }
    QFont::insertSubstitution(QString::fromLatin1(kSansFamily), kSansReal);
    QFont::insertSubstitutions(QString::fromLatin1(kMonoFamily), {kMonoReal, kSansReal});
    QFont::insertSubstitution(QString::fromLatin1(kIconFamily), kIconReal);
    return all;
  }();
  return ok;
}

QStringList bundled_font_families() { return {kSansReal, kMonoReal, kIconReal}; }

QFont type_font(TypeStyle style) {
  // Built on first use; handing out copies is cheap because QFont shares its data until one is
  // changed.
  static const std::array<QFont, 19> fonts = [] {
    std::array<QFont, 19> out;
    for (std::size_t i = 0; i < kStyles.size(); ++i) {
      const StyleRow& r = kStyles[i];
      QFont f(QString::fromLatin1(r.mono ? kMonoFamily : kSansFamily));
      f.setPixelSize(r.size);
      f.setWeight(static_cast<QFont::Weight>(r.weight));
      if (r.letter_spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, r.letter_spacing);
      f.setHintingPreference(QFont::PreferNoHinting);
      out[i] = f;
    }
    return out;
  }();
  return fonts[static_cast<std::size_t>(style)];
}

double type_line_height(TypeStyle style) { return kStyles[static_cast<std::size_t>(style)].line_height; }

// The engine owns the object it gets here. `VeltoType` holds no state of its own, so one per
// engine does no harm.
VeltoType* VeltoType::create(QQmlEngine*, QJSEngine*) { return new VeltoType; }

QFont VeltoType::with(const QFont& font, int pixelSize, int weight, double letterSpacing) const {
  QFont f = font;
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  if (weight > 0) f.setWeight(static_cast<QFont::Weight>(weight));
  // NaN stands for "keep" because 0 and negative values are real spacings: 0 removes the -0.5 of
  // display.
  if (!std::isnan(letterSpacing)) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

}  // namespace velto::ui
