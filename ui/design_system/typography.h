// The kit's text styles and its fonts.
//
// Two families, both shipped in assets/fonts and loaded by `load_bundled_fonts`: the sans
// "IBMPlexSansArabic" (Latin and Arabic; weights 400-700) and the mono "IBMPlexMono" (600, 700),
// which falls back to the sans for Arabic. Both names are substitutions for the fonts' own family
// names. Qt 6.4 cannot switch on "tnum"; Plex Mono's digits already share one advance.
// The icon font "Lucide" (assets/icons) draws names the built-in glyphs lack.
//
// Styles set no colour; every QFont is built once and copied out.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

inline constexpr const char* kSansFamily = "IBMPlexSansArabic";
inline constexpr const char* kMonoFamily = "IBMPlexMono";
inline constexpr const char* kIconFamily = "Lucide";

// Loads the six text fonts and the icon font from the kit's resources and installs the family
// substitutions. Idempotent; call after the QGuiApplication exists. False when a file failed.
bool load_bundled_fonts();

// The real family names behind the kit's names, for checks that nothing fell back elsewhere.
QStringList bundled_font_families();

enum class TypeStyle {
  display, h1, h2, h3, title, body, bodySm, label, labelSm, button, buttonSm, money, moneyMd, moneyLg,
  moneyDisplay, num, numMd, numLg, numXl,
};

QFont type_font(TypeStyle style);
// The style's line height as a multiple of its size; 0 leaves the font's own metrics.
double type_line_height(TypeStyle style);

class VeltoType : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The largest heading: sans 34 px bold, tight spacing.
  Q_PROPERTY(QFont display READ display CONSTANT)
  // A screen's main heading: sans 28 px bold.
  Q_PROPERTY(QFont h1 READ h1 CONSTANT)
  // A section or sheet heading: sans 22 px bold.
  Q_PROPERTY(QFont h2 READ h2 CONSTANT)
  // A panel's heading: sans 18 px semibold.
  Q_PROPERTY(QFont h3 READ h3 CONSTANT)
  // A row's or card's title: sans 16 px semibold.
  Q_PROPERTY(QFont title READ title CONSTANT)
  // Running text: sans 15 px medium.
  Q_PROPERTY(QFont body READ body CONSTANT)
  // Second lines and small print: sans 13 px medium.
  Q_PROPERTY(QFont bodySm READ bodySm CONSTANT)
  // Field and column labels: sans 12 px bold.
  Q_PROPERTY(QFont label READ label CONSTANT)
  // Badges and the smallest labels: sans 11 px semibold.
  Q_PROPERTY(QFont labelSm READ labelSm CONSTANT)
  // A full-size button's caption: sans 17 px bold.
  Q_PROPERTY(QFont button READ button CONSTANT)
  // A small button's caption: sans 15 px semibold.
  Q_PROPERTY(QFont buttonSm READ buttonSm CONSTANT)
  // An amount in a row or line: mono 15 px bold (digits of one width).
  Q_PROPERTY(QFont money READ money CONSTANT)
  // A subtotal or card amount: mono 20 px bold.
  Q_PROPERTY(QFont moneyMd READ moneyMd CONSTANT)
  // A sheet's total: mono 22 px bold.
  Q_PROPERTY(QFont moneyLg READ moneyLg CONSTANT)
  // The one big amount of a screen: mono 30 px bold.
  Q_PROPERTY(QFont moneyDisplay READ moneyDisplay CONSTANT)
  // A count or number in a row: mono 13 px semibold.
  Q_PROPERTY(QFont num READ num CONSTANT)
  // A larger count: mono 15 px semibold.
  Q_PROPERTY(QFont numMd READ numMd CONSTANT)
  // A prominent count: mono 16 px semibold.
  Q_PROPERTY(QFont numLg READ numLg CONSTANT)
  // The biggest figure: mono 30 px bold, as moneyDisplay.
  Q_PROPERTY(QFont numXl READ numXl CONSTANT)
  // The icon font's family, "Lucide", for glyphs the built-in icons lack.
  Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
 public:
  static VeltoType* create(QQmlEngine*, QJSEngine*);
  QFont display() const { return type_font(TypeStyle::display); }
  QFont h1() const { return type_font(TypeStyle::h1); }
  QFont h2() const { return type_font(TypeStyle::h2); }
  QFont h3() const { return type_font(TypeStyle::h3); }
  QFont title() const { return type_font(TypeStyle::title); }
  QFont body() const { return type_font(TypeStyle::body); }
  QFont bodySm() const { return type_font(TypeStyle::bodySm); }
  QFont label() const { return type_font(TypeStyle::label); }
  QFont labelSm() const { return type_font(TypeStyle::labelSm); }
  QFont button() const { return type_font(TypeStyle::button); }
  QFont buttonSm() const { return type_font(TypeStyle::buttonSm); }
  QFont money() const { return type_font(TypeStyle::money); }
  QFont moneyMd() const { return type_font(TypeStyle::moneyMd); }
  QFont moneyLg() const { return type_font(TypeStyle::moneyLg); }
  QFont moneyDisplay() const { return type_font(TypeStyle::moneyDisplay); }
  QFont num() const { return type_font(TypeStyle::num); }
  QFont numMd() const { return type_font(TypeStyle::numMd); }
  QFont numLg() const { return type_font(TypeStyle::numLg); }
  QFont numXl() const { return type_font(TypeStyle::numXl); }
  QString iconFamily() const { return QString::fromLatin1(kIconFamily); }

  // A copy of `font` with another pixel size and/or weight (0 keeps it) and letter spacing (NaN keeps it).
  Q_INVOKABLE QFont with(const QFont& font, int pixelSize, int weight = 0, double letterSpacing = qQNaN()) const;
};

}  // namespace velto::ui
