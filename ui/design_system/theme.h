// The app's look as QML sees it: the theme choice and the colours in force, blended over 200 ms
// when the theme changes, plus the platform seam (dark mode, reduced motion) and the preference store.
//
// Guarantees:
//   - "velto.theme" is read once by `Theme::init`: "dark" and "system" are taken exactly, anything
//     else (also "Dark") means light. Every `setChoice` writes the choice again, even an unchanged one.
//   - The platform seam starts light with animations on; tests and the host flip it. Qt 6.4 reports
//     neither setting, so nothing else changes it.
//   - All objects live on the GUI thread and are process-wide (QML singletons of Velto.DesignSystem).
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantAnimation>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>

#include "design_system/colors.h"

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

// Where display preferences live ("velto.theme", "velto.motion"). Writes are not awaited.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual std::optional<QString> read(const QString& key) const = 0;
  virtual void write(const QString& key, const QString& value) = 0;
};

// A store in memory, for tests and the gallery.
class MemoryPreferenceStore final : public PreferenceStore {
 public:
  std::optional<QString> read(const QString& key) const override;
  void write(const QString& key, const QString& value) override;
  int writes() const { return writes_; }

 private:
  std::map<QString, QString> values_;
  int writes_ = 0;
};

// A store in QSettings (the host program's choice of file).
class SettingsPreferenceStore final : public PreferenceStore {
 public:
  std::optional<QString> read(const QString& key) const override;
  void write(const QString& key, const QString& value) override;
};

// The one place the platform's dark mode and reduce-motion setting enter. Starts light, motion on.
class Platform : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The platform's dark mode as the host or a test sets it; false (light) until one does.
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  // The platform's reduce-motion setting; false (animations on) until the host or a test sets it.
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
 public:
  static Platform* instance();
  static Platform* create(QQmlEngine*, QJSEngine*);
  bool dark() const { return dark_; }
  void setDark(bool v);
  bool reduceMotion() const { return reduce_motion_; }
  void setReduceMotion(bool v);

 signals:
  void darkChanged();
  void reduceMotionChanged();

 private:
  Platform() = default;
  bool dark_ = false;
  bool reduce_motion_ = false;
};

// "light" / "dark" / "system" as stored; anything else reads as light.
enum class ThemeChoice { light, dark, system };
ThemeChoice parse_theme_choice(const std::optional<QString>& stored);
QString theme_choice_name(ThemeChoice c);

class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The staff's stored theme: "light", "dark" or "system"; "light" for anything else stored.
  Q_PROPERTY(QString choice READ choiceName NOTIFY choiceChanged)
  // True while dark colours are in force: the choice is "dark", or "system" with the platform dark.
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
  // The page ground behind panels and sheets, in the colours in force (mid-blend while switching).
  Q_PROPERTY(QColor ground READ ground NOTIFY colorsChanged)
  // The fill of panels, cards and sheets, in the colours in force.
  Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
  // The quieter fill of unselected chips and neutral badges, in the colours in force.
  Q_PROPERTY(QColor surfaceMuted READ surfaceMuted NOTIFY colorsChanged)
  // The fill of a surface lifted above its panel (toasts, the done card), in the colours in force.
  Q_PROPERTY(QColor surfaceRaised READ surfaceRaised NOTIFY colorsChanged)
  // The outline of fields, cards and buttons, in the colours in force.
  Q_PROPERTY(QColor border READ border NOTIFY colorsChanged)
  // The thin rule between rows and sections, in the colours in force.
  Q_PROPERTY(QColor hairline READ hairline NOTIFY colorsChanged)
  // Body text on a surface, in the colours in force.
  Q_PROPERTY(QColor text READ text NOTIFY colorsChanged)
  // Supporting text (labels, second lines) and the neutral tone's ink, in the colours in force.
  Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY colorsChanged)
  // The faintest text, quieter than secondary text, in the colours in force.
  Q_PROPERTY(QColor textMuted READ textMuted NOTIFY colorsChanged)
  // Text and icons drawn on a primary fill, in the colours in force.
  Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
  // The brand accent: primary buttons, selection, the accent tone's ink, in the colours in force.
  Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
  // The accent's second shade, in the colours in force.
  Q_PROPERTY(QColor primaryAlt READ primaryAlt NOTIFY colorsChanged)
  // The accent tone's pale fill behind accent ink, in the colours in force.
  Q_PROPERTY(QColor primarySoft READ primarySoft NOTIFY colorsChanged)
  // The info tone's ink, in the colours in force.
  Q_PROPERTY(QColor info READ info NOTIFY colorsChanged)
  // The info tone's pale fill, in the colours in force.
  Q_PROPERTY(QColor infoSoft READ infoSoft NOTIFY colorsChanged)
  // The success tone's ink (paid, done, online), in the colours in force.
  Q_PROPERTY(QColor success READ success NOTIFY colorsChanged)
  // The success tone's pale fill, in the colours in force.
  Q_PROPERTY(QColor successSoft READ successSoft NOTIFY colorsChanged)
  // The danger tone's ink (errors, voids, stuck sync), in the colours in force.
  Q_PROPERTY(QColor danger READ danger NOTIFY colorsChanged)
  // The danger tone's pale fill, in the colours in force.
  Q_PROPERTY(QColor dangerSoft READ dangerSoft NOTIFY colorsChanged)
  // The warning tone's ink (offline, waiting), in the colours in force.
  Q_PROPERTY(QColor warning READ warning NOTIFY colorsChanged)
  // The warning tone's pale fill, in the colours in force.
  Q_PROPERTY(QColor warningSoft READ warningSoft NOTIFY colorsChanged)
  // The frame around the screens (rail, top bar, sell bar), in the colours in force.
  Q_PROPERTY(QColor chrome READ chrome NOTIFY colorsChanged)
  // A control lifted on the chrome, and the light theme's selected chip, in the colours in force.
  Q_PROPERTY(QColor chromeRaised READ chromeRaised NOTIFY colorsChanged)
  // The fill of a selected rail tab, avatar or pill on the chrome, in the colours in force.
  Q_PROPERTY(QColor chromeFill READ chromeFill NOTIFY colorsChanged)
  // Text and icons on the chrome, in the colours in force.
  Q_PROPERTY(QColor onChrome READ onChrome NOTIFY colorsChanged)
  // Quieter text and icons on the chrome, in the colours in force.
  Q_PROPERTY(QColor onChromeMuted READ onChromeMuted NOTIFY colorsChanged)
  // The accent for marks drawn on the chrome, in the colours in force.
  Q_PROPERTY(QColor chromeAccent READ chromeAccent NOTIFY colorsChanged)
  // Text drawn on a chromeAccent fill, in the colours in force.
  Q_PROPERTY(QColor onChromeAccent READ onChromeAccent NOTIFY colorsChanged)
  // A plain blue for marks that carry no tone, in the colours in force.
  Q_PROPERTY(QColor blue READ blue NOTIFY colorsChanged)
  // The pale fill behind blue ink, in the colours in force.
  Q_PROPERTY(QColor blueSoft READ blueSoft NOTIFY colorsChanged)
  // Tone colours by tone name ("success", ...), every tone present: `Theme.tones[tone]`. Properties,
  // not calls, so a binding that reads them follows the blend to its end.
  Q_PROPERTY(QVariantMap tones READ tones NOTIFY colorsChanged)
  // The pale fill of each tone by tone name, every tone present: `Theme.toneFills[tone]`.
  Q_PROPERTY(QVariantMap toneFills READ toneFills NOTIFY colorsChanged)
 public:
  static Theme* instance();
  static Theme* create(QQmlEngine*, QJSEngine*);

  // Reads the stored choice and applies it at once (no blend). The store must outlive the theme's use.
  void init(PreferenceStore* store);

  ThemeChoice choice() const { return choice_; }
  QString choiceName() const { return theme_choice_name(choice_); }
  void setChoice(ThemeChoice c);
  Q_INVOKABLE void setChoice(const QString& name);
  // The choice a frame starts with: applied at once, without the blend from whatever the frame
  // before it showed (a start in dark does not fade in from the boot's light splash).
  void startWith(ThemeChoice c);

  bool dark() const;
  const VeltoColors& colors() const { return current_; }

  // Tone colours by tone name ("success", ...); neutral for an unknown name. Values at call time:
  // a QML binding calling a method is not re-run when the colours move, so QML reads `tones`.
  QColor tone(const QString& tone) const;
  QColor toneFill(const QString& tone) const;
  QVariantMap tones() const;
  QVariantMap toneFills() const;
  // At call time as well (not for bindings that must follow a theme change).
  Q_INVOKABLE QColor role(const QString& name) const;
  Q_INVOKABLE QColor hexColor(const QString& text) const;
  Q_INVOKABLE QColor alpha(const QColor& c, double a) const;
  // Shadows of an elevation level ("raised", ...) in force: a list of {color, dx, dy, blur}.
  Q_INVOKABLE QVariantList shadows(const QString& level) const;

  QColor ground() const { return current_.color(ColorRole::ground); }
  QColor surface() const { return current_.color(ColorRole::surface); }
  QColor surfaceMuted() const { return current_.color(ColorRole::surfaceMuted); }
  QColor surfaceRaised() const { return current_.color(ColorRole::surfaceRaised); }
  QColor border() const { return current_.color(ColorRole::border); }
  QColor hairline() const { return current_.color(ColorRole::hairline); }
  QColor text() const { return current_.color(ColorRole::text); }
  QColor textSecondary() const { return current_.color(ColorRole::textSecondary); }
  QColor textMuted() const { return current_.color(ColorRole::textMuted); }
  QColor onPrimary() const { return current_.color(ColorRole::onPrimary); }
  QColor primary() const { return current_.color(ColorRole::primary); }
  QColor primaryAlt() const { return current_.color(ColorRole::primaryAlt); }
  QColor primarySoft() const { return current_.color(ColorRole::primarySoft); }
  QColor info() const { return current_.color(ColorRole::info); }
  QColor infoSoft() const { return current_.color(ColorRole::infoSoft); }
  QColor success() const { return current_.color(ColorRole::success); }
  QColor successSoft() const { return current_.color(ColorRole::successSoft); }
  QColor danger() const { return current_.color(ColorRole::danger); }
  QColor dangerSoft() const { return current_.color(ColorRole::dangerSoft); }
  QColor warning() const { return current_.color(ColorRole::warning); }
  QColor warningSoft() const { return current_.color(ColorRole::warningSoft); }
  QColor chrome() const { return current_.color(ColorRole::chrome); }
  QColor chromeRaised() const { return current_.color(ColorRole::chromeRaised); }
  QColor chromeFill() const { return current_.color(ColorRole::chromeFill); }
  QColor onChrome() const { return current_.color(ColorRole::onChrome); }
  QColor onChromeMuted() const { return current_.color(ColorRole::onChromeMuted); }
  QColor chromeAccent() const { return current_.color(ColorRole::chromeAccent); }
  QColor onChromeAccent() const { return current_.color(ColorRole::onChromeAccent); }
  QColor blue() const { return current_.color(ColorRole::blue); }
  QColor blueSoft() const { return current_.color(ColorRole::blueSoft); }

 signals:
  void choiceChanged();
  void darkChanged();
  void colorsChanged();

 private:
  Theme();
  void choose(ThemeChoice c, bool blend);
  void apply(bool animate);

  PreferenceStore* store_ = nullptr;
  ThemeChoice choice_ = ThemeChoice::light;
  bool dark_applied_ = false;
  VeltoColors current_ = VeltoColors::light();
  VeltoColors from_ = VeltoColors::light();
  VeltoColors to_ = VeltoColors::light();
  QVariantAnimation blend_;
};

}  // namespace velto::ui
