// The alert toast's bookkeeping of the role shell: plain toasts, the one sticky alert toast (its id
// kept so that viewing the incoming orders takes it away) and the ticks as they stood when the
// incoming view was last opened. Lives in the ready scope; toasts go through the kit's
// AppToastNotifier. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velto::ui::frame {
class ViewTicks;
}

namespace velto::ui::shell {

class ChromeNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The delivery tick's value when the incoming view was last opened; 0 until then.
  Q_PROPERTY(int seenDeliveryTick READ seen_delivery_tick NOTIFY changed)
  // The ticket tick's value when the incoming view was last opened; 0 until then.
  Q_PROPERTY(int seenTicketTick READ seen_ticket_tick NOTIFY changed)
 public:
  // `ticks` may be null (the seen ticks then stay 0).
  explicit ChromeNotifier(frame::ViewTicks* ticks, QObject* parent = nullptr);

  int seen_delivery_tick() const { return seen_delivery_; }
  int seen_ticket_tick() const { return seen_ticket_; }
  // The id of the alert toast shown last, none once it was dismissed here.
  std::optional<int> alert_toast() const { return alert_toast_; }

  // A plain toast with the default duration.
  Q_INVOKABLE void showToast(const QString& message, const QString& glyph, const QString& tone);
  // The sticky alert toast: glyph "bell", tone accent, "chrome.view" on its action; its text the
  // title and, when there is one, an em dash and the body. While it is up, a switch of language writes
  // it again in the new one: its action's word, and its title when that is one of the alerts' own
  // texts ("notif.*"); the body is the event's own words (a reference, a table, a name).
  void show_alert(const QString& title, const QString& body, std::function<void()> action);
  // The incoming view was opened: remember the ticks and take the alert toast away.
  Q_INVOKABLE void markIncomingSeen();

 signals:
  void changed();

 private:
  struct Alert {
    std::optional<QString> title_key;  // the catalog key the title was written from, when known
    QString title, body;
    std::function<void()> action;
  };
  void show_alert_toast();
  void retell_alert();

  frame::ViewTicks* ticks_;
  std::optional<Alert> alert_;
  int seen_delivery_ = 0;
  int seen_ticket_ = 0;
  std::optional<int> alert_toast_;
};

}  // namespace velto::ui::shell
