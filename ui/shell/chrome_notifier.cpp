/*
 * Shows toasts and keeps the latest alert as data (catalog key, title, body, action) instead of
 * finished text, so a change of locale can compose it again. Showing an alert stores it, then
 * draws it and records the toast's id; that id later tells whether the alert is still the current
 * toast, and which one to dismiss.
 */
#include "shell/chrome_notifier.h"

#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/providers.h"

namespace velto::ui::shell {

namespace {

// The titles the core writes on its alerts, by their catalog keys.
constexpr const char* kAlertTitles[] = {"notif.new_delivery", "notif.new_ticket",  "notif.new_round",
                                        "notif.new_kitchen",  "notif.ready",       "notif.new_booking",
                                        "notif.booking_arriving"};

// Looks the title up backwards, against the translations of the current language, so it has to run
// before the language changes. A title matching no key gives nullopt and is later shown as it
// came.
std::optional<QString> alert_title_key(const QString& title) {
  for (const char* key : kAlertTitles) {
    const QString k = QString::fromLatin1(key);
    if (Texts::instance()->tr(k) == title) return k;
  }
  return std::nullopt;
}

}  // namespace

ChromeNotifier::ChromeNotifier(frame::ViewTicks* ticks, QObject* parent) : QObject(parent), ticks_(ticks) {
  connect(VeltoLocale::instance(), &VeltoLocale::localeChanged, this, &ChromeNotifier::retell_alert);
}

void ChromeNotifier::showToast(const QString& message, const QString& glyph, const QString& tone) {
  AppToastNotifier::instance()->show(message, glyph.isEmpty() ? std::nullopt : std::optional<QString>(glyph), tone,
                                     AppToastNotifier::Options{});
}

void ChromeNotifier::show_alert(const QString& title, const QString& body, std::function<void()> action) {
  alert_ = Alert{alert_title_key(title), title, body, std::move(action)};
  show_alert_toast();
}

// Needs `alert_` set; both callers see to that.
void ChromeNotifier::show_alert_toast() {
  const QString title = alert_->title_key ? Texts::instance()->tr(*alert_->title_key) : alert_->title;
  AppToastNotifier::Options options;
  // Copied, not moved: the stored alert needs its action again if the toast is rewritten.
  options.action = alert_->action;
  options.action_label = Texts::instance()->tr(QStringLiteral("chrome.view"));
  options.sticky = true;
  alert_toast_ = AppToastNotifier::instance()->show(
      alert_->body.isEmpty() ? title : title + QStringLiteral(" \u2014 ") + alert_->body, QStringLiteral("bell"),
      QStringLiteral("accent"), std::move(options));
}

// Written again only while it is the toast on screen: once its action ran, it was dismissed or
// another toast replaced it, a switch brings nothing back.
void ChromeNotifier::retell_alert() {
  const std::optional<ToastData>& current = AppToastNotifier::instance()->current();
  // The stored id can outlive its toast: with 7 stored and 8 on screen, nothing is rewritten.
  if (!alert_ || !alert_toast_ || !current || current->id != *alert_toast_) return;
  show_alert_toast();
}

void ChromeNotifier::markIncomingSeen() {
  if (ticks_ != nullptr) {
    seen_delivery_ = ticks_->delivery()->value();
    seen_ticket_ = ticks_->ticket()->value();
  }
  // Dismissed before the reset, which forgets the id.
  if (alert_toast_) AppToastNotifier::instance()->dismiss(*alert_toast_);
  alert_toast_.reset();
  alert_.reset();
  emit changed();
}

}  // namespace velto::ui::shell
