#include "shell/chrome_notifier.h"

#include "design_system/toasts.h"
#include "frame/providers.h"

namespace velto::ui::shell {

ChromeNotifier::ChromeNotifier(frame::ViewTicks* ticks, QObject* parent) : QObject(parent), ticks_(ticks) {}

void ChromeNotifier::showToast(const QString& message, const QString& glyph, const QString& tone) {
  AppToastNotifier::instance()->show(message, glyph.isEmpty() ? std::nullopt : std::optional<QString>(glyph), tone,
                                     AppToastNotifier::Options{});
}

void ChromeNotifier::show_alert(const QString& message, const QString& action_label, std::function<void()> action) {
  AppToastNotifier::Options options;
  options.action = std::move(action);
  options.action_label = action_label;
  options.sticky = true;
  alert_toast_ = AppToastNotifier::instance()->show(message, QStringLiteral("bell"), QStringLiteral("accent"),
                                                    std::move(options));
}

void ChromeNotifier::markIncomingSeen() {
  if (ticks_ != nullptr) {
    seen_delivery_ = ticks_->delivery()->value();
    seen_ticket_ = ticks_->ticket()->value();
  }
  if (alert_toast_) AppToastNotifier::instance()->dismiss(*alert_toast_);
  alert_toast_.reset();
  emit changed();
}

}  // namespace velto::ui::shell
