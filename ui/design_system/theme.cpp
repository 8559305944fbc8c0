/*
 * Turns a theme choice and the platform's dark flag into one set of colours, and announces each
 * change through signals. Choices arrive from the store at start, from a setter or from a platform
 * change while the choice is system; each path ends in `apply`, which picks the light or dark
 * target and either jumps to it or starts the blend. The getters read `current_`, so during a
 * blend they return the mixed colours of that moment.
 */
#include "design_system/theme.h"

#include <QJSEngine>
#include <QSettings>

namespace velto::ui {

namespace {
const QString kThemeKey = QStringLiteral("velto.theme");
constexpr int kBlendMs = 200;
}  // namespace

std::optional<QString> MemoryPreferenceStore::read(const QString& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemoryPreferenceStore::write(const QString& key, const QString& value) {
  values_[key] = value;
  ++writes_;
}

std::optional<QString> SettingsPreferenceStore::read(const QString& key) const {
  QSettings settings;
  // Tells a key never written (nullopt) from one stored as an empty string.
  if (!settings.contains(key)) return std::nullopt;
  return settings.value(key).toString();
}

void SettingsPreferenceStore::write(const QString& key, const QString& value) {
  QSettings settings;
  settings.setValue(key, value);  // QSettings writes back later on its own; nobody waits for it
}

Platform* Platform::instance() {
  static Platform* p = new Platform;
  return p;
}

Platform* Platform::create(QQmlEngine*, QJSEngine*) {
  // The singleton is a C++ static, so the QML engine must not take ownership and delete it.
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void Platform::setDark(bool v) {
  if (v == dark_) return;
  dark_ = v;
  emit darkChanged();
}

void Platform::setReduceMotion(bool v) {
  if (v == reduce_motion_) return;
  reduce_motion_ = v;
  emit reduceMotionChanged();
}

ThemeChoice parse_theme_choice(const std::optional<QString>& stored) {
  if (stored == QStringLiteral("dark")) return ThemeChoice::dark;
  if (stored == QStringLiteral("system")) return ThemeChoice::system;
  return ThemeChoice::light;
}

QString theme_choice_name(ThemeChoice c) {
  switch (c) {
    case ThemeChoice::dark: return QStringLiteral("dark");
    case ThemeChoice::system: return QStringLiteral("system");
    case ThemeChoice::light: break;
  }
  return QStringLiteral("light");
}

Theme::Theme() {
  blend_.setStartValue(0.0);
  blend_.setEndValue(1.0);
  blend_.setDuration(kBlendMs);
  connect(&blend_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    current_ = from_.lerp(&to_, v.toDouble());
    emit colorsChanged();
  });
  // With a fixed light or dark choice the platform's flag has no effect on the colours, so its
  // changes are ignored.
  connect(Platform::instance(), &Platform::darkChanged, this, [this] {
    if (choice_ == ThemeChoice::system) apply(true);
  });
}

Theme* Theme::instance() {
  static Theme* t = new Theme;
  return t;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void Theme::init(PreferenceStore* store) {
  store_ = store;
  // Without a store the choice is light. Nothing is written back here.
  choice_ = parse_theme_choice(store ? store->read(kThemeKey) : std::nullopt);
  emit choiceChanged();
  apply(false);
}

bool Theme::dark() const {
  return choice_ == ThemeChoice::dark || (choice_ == ThemeChoice::system && Platform::instance()->dark());
}

void Theme::setChoice(ThemeChoice c) { choose(c, true); }

void Theme::setChoice(const QString& name) { setChoice(parse_theme_choice(name)); }

void Theme::startWith(ThemeChoice c) { choose(c, false); }

void Theme::choose(ThemeChoice c, bool blend) {
  const bool changed = c != choice_;
  // Set before `apply`, which works out the target through `dark()` and so reads the new choice.
  choice_ = c;
  if (changed) emit choiceChanged();
  if (store_) store_->write(kThemeKey, theme_choice_name(c));
  apply(blend);
}

void Theme::apply(bool animate) {
  const bool dark_now = dark();
  const VeltoColors& target = dark_now ? VeltoColors::dark() : VeltoColors::light();
  if (dark_now != dark_applied_) {
    dark_applied_ = dark_now;
    emit darkChanged();
  }
  // An animated call towards colours already shown or already being blended to changes nothing.
  // For example, going from dark to system on a dark platform keeps the same target, and a running
  // blend is not restarted.
  if (animate && target == to_ && (blend_.state() == QAbstractAnimation::Running || current_ == target)) return;
  blend_.stop();
  // Starting from the colours on show avoids a jump when the theme flips back mid-blend: halfway
  // to dark, the return to light begins at that half mix.
  from_ = current_;
  to_ = target;
  if (animate) {
    blend_.start();
  } else {
    current_ = target;
    emit colorsChanged();
  }
}

QColor Theme::tone(const QString& tone) const {
  return current_.color(tone_roles(tone_from_name(tone).value_or(Tone::neutral)).foreground);
}

QColor Theme::toneFill(const QString& tone) const {
  return current_.color(tone_roles(tone_from_name(tone).value_or(Tone::neutral)).background);
}

namespace {
QVariantMap tone_map(const VeltoColors& colors, bool fill) {
  QVariantMap out;
  for (const char* name : {"info", "accent", "success", "warning", "danger", "neutral"}) {
    // Dereferenced unchecked, so every name in the list must be one `tone_from_name` knows.
    const ToneRoles roles = tone_roles(*tone_from_name(QString::fromLatin1(name)));
    out.insert(QString::fromLatin1(name), colors.color(fill ? roles.background : roles.foreground));
  }
  return out;
}
}  // namespace

QVariantMap Theme::tones() const { return tone_map(current_, false); }

QVariantMap Theme::toneFills() const { return tone_map(current_, true); }

QColor Theme::role(const QString& name) const {
  const auto r = color_role_from_name(name);
  // An unknown name gives an invalid QColor, not a fallback role.
  return r ? current_.color(*r) : QColor();
}

// `fromRgba` keeps the alpha, which QColor's plain QRgb constructor would drop.
QColor Theme::hexColor(const QString& text) const { return QColor::fromRgba(hex_color(text)); }

QColor Theme::alpha(const QColor& c, double a) const {
  QColor out = c;
  out.setAlphaF(a);
  return out;
}

QVariantList Theme::shadows(const QString& level) const {
  QVariantList out;
  // Picked by `dark()`, which flips at once, so shadows do not blend as the colours do. An unknown
  // level counts as flat.
  for (const Shadow& s : elevation_shadows(elevation_from_name(level).value_or(Elevation::flat), dark())) {
    QColor c(Qt::black);
    c.setAlphaF(s.alpha);
    out.append(QVariantMap{{"color", c}, {"dx", s.dx}, {"dy", s.dy}, {"blur", s.blur}});
  }
  return out;
}

}  // namespace velto::ui
