// The order notifier's acts as the families after it reach them (`frame::OrderDesk`): made by the
// order notifier and installed in the shared state it is handed, living as long as the notifier.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "frame/order_desk.h"

namespace velto::ui::order {

class OrderNotifier;

class NotifierDesk : public frame::OrderDesk {
  Q_OBJECT
 public:
  explicit NotifierDesk(OrderNotifier* order);

  void resume_held(const QString& draft_id, std::function<void(std::optional<QString>)> done) override;
  void clear_cart(const std::optional<QString>& table_id, frame::Done done) override;
  void reload_held(frame::Done done) override;
  void walk_in_busy_for(const QString& ticket_id, std::function<void(bool)> answer) override;
  void select_walk_in_ticket(const std::optional<QString>& ticket_id) override;
  void start_walk_in_bill(const QString& name, const std::optional<QString>& customer_id) override;
  std::optional<QString> held_label(const QString& draft_id) const override;

 private:
  OrderNotifier* order_;  // the parent
};

}  // namespace velto::ui::order
