/*
 * Keeps at most one toast and announces each change of it through `currentChanged`. Both forms of
 * `show` end in the C++ one, which fills `current_` and `action_` together; `dismiss` and
 * `runAction` empty both again. QML reads the state back through `currentValue`, which builds a
 * fresh map on each read.
 */
#include "design_system/toasts.h"

#include <QJSEngine>

#include <cmath>

#include "design_system/texts.h"

namespace velto::ui {

// Rounds to the nearest millisecond where a bare cast would cut off: 0.0015 s is 1.5 ms and gives
// 2, not 1.
int toast_duration_ms(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

AppToastNotifier::AppToastNotifier() {
  connect(VeltoLocale::instance(), &VeltoLocale::localeChanged, this, [this] {
    if (current_ && !current_->sticky) dismiss(current_->id);
  });
}

AppToastNotifier* AppToastNotifier::instance() {
  // Made on the first call and never deleted, so no destructor runs during static teardown.
  static AppToastNotifier* n = new AppToastNotifier;
  return n;
}

AppToastNotifier* AppToastNotifier::create(QQmlEngine*, QJSEngine*) {
  // Without this the QML engine would own the object its factory returns and delete it, while C++
  // callers still use the same instance.
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

int AppToastNotifier::show(const QString& message, const std::optional<QString>& glyph, const QString& tone,
                           Options options) {
  ToastData t;
  t.id = ++next_id_;
  t.message = message;
  t.tone = tone;
  t.glyph = glyph;
  t.seconds = options.seconds;
  t.sticky = options.sticky;
  if (options.action) t.action_label = options.action_label;
  // Set before the signal, so a handler of `currentChanged` already finds the action that belongs
  // to the new toast.
  action_ = std::move(options.action);
  current_ = std::move(t);
  emit currentChanged();
  return current_->id;
}

int AppToastNotifier::show(const QString& message, const QString& glyph, const QString& tone, const QJSValue& options) {
  Options o;
  if (options.isObject()) {
    const QJSValue action = options.property(QStringLiteral("action"));
    if (action.isCallable()) {
      // The lambda holds the JS function by value, which keeps it alive until the toast goes. An
      // error thrown in it comes back as a value and is only logged.
      o.action = [action]() mutable {
        const QJSValue r = action.call();
        if (r.isError()) qWarning("toast action failed: %s", qPrintable(r.toString()));
      };
    }
    o.action_label = options.property(QStringLiteral("actionLabel")).toString();
    // A missing property would convert to NaN, so the default of 2.6 is replaced only when the key
    // is present.
    if (options.hasProperty(QStringLiteral("seconds"))) o.seconds = options.property(QStringLiteral("seconds")).toNumber();
    o.sticky = options.property(QStringLiteral("sticky")).toBool();
  }
  return show(message, glyph.isEmpty() ? std::nullopt : std::optional<QString>(glyph), tone, std::move(o));
}

void AppToastNotifier::dismiss(int id) {
  if (!current_ || current_->id != id) return;
  action_ = nullptr;
  current_.reset();
  emit currentChanged();
}

void AppToastNotifier::runAction() {
  // Moved to a local first: the action may call `show`, which assigns `action_` while this
  // function is still running.
  std::function<void()> action = std::move(action_);
  action_ = nullptr;
  if (current_) {
    current_.reset();
    emit currentChanged();
  }
  if (action) action();
}

QVariant AppToastNotifier::currentValue() const {
  if (!current_) return {};
  const ToastData& t = *current_;
  return QVariantMap{{QStringLiteral("id"), t.id},
                     {QStringLiteral("message"), t.message},
                     {QStringLiteral("tone"), t.tone},
                     {QStringLiteral("actionLabel"), t.action_label ? QVariant(*t.action_label) : QVariant()},
                     {QStringLiteral("seconds"), t.seconds},
                     {QStringLiteral("durationMs"), toast_duration_ms(t.seconds)},
                     {QStringLiteral("glyph"), t.glyph ? QVariant(*t.glyph) : QVariant()},
                     {QStringLiteral("sticky"), t.sticky}};
}

}  // namespace velto::ui
