// The held orders of one order notifier's scope: the list the core keeps (`drafts`, read again by
// `load`) and the acts on them. One act on held orders runs at a time (`once`): parking a cart and
// resuming a held order share it; a further act asked meanwhile starts nothing and ends when the
// running one ends. An act on a held order is first put to the core (`decide_draft_act`): allowed,
// allowed with a manager's approval (when an approval asker is given), or refused with the core's
// reason ("lock").
//
// | act          | core call          | re-reads                                                   |
// |--------------|--------------------|------------------------------------------------------------|
// | resume       | switch_to_draft    | the cart left, the order's cart, held orders, floor; after |
// |              |                    | a refusal the held orders only                             |
// | discard      | discard_draft      | held orders and floor (also on refusal)                    |
// | rename       | rename_draft       | held orders; none after a refusal                          |
// | assign_table | assign_draft_table | held orders and floor; none after a refusal                |
// GUI thread only; a reply that arrives after its notifier is gone is dropped.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core_bridge/gen/records.h"
#include "frame/calls.h"

namespace velto::ui::order {

class OrderNotifier;

class HeldOrders : public QObject {
  Q_OBJECT
 public:
  // The answer of an approval asker: the approval given, or none when it was not.
  using ApprovalAnswer = std::function<void(std::optional<core_bridge::ApprovalView>)>;
  using ApprovalAsker = std::function<void(const QString& reason, ApprovalAnswer answer)>;
  // The context a resumed held order sits in: its table, none for the walk-in cart.
  struct Resumed {
    std::optional<QString> table_id;
  };
  explicit HeldOrders(OrderNotifier& order);

  const QList<core_bridge::DraftView>& drafts() const { return drafts_; }
  int count() const { return static_cast<int>(drafts_.size()); }
  bool busy() const { return running_; }
  // The held orders read again (a failed read keeps the list and starts a connectivity check).
  void load(frame::Done done = {});
  // Runs `act` unless another act on held orders runs; `done` runs once the running act ended (this
  // one, or the one already running, in which case `act` never starts).
  void once(std::function<void(frame::Done)> act, frame::Done done = {});
  // Whether the act ("resume", "discard") may run on the held order, and with which approval.
  void clear_act(const QString& act, const QString& draft_id, const ApprovalAsker& asker,
                 std::function<void(std::optional<core_bridge::ApprovalView>, bool)> done);
  // Loads the held order into its cart (its table's, or the walk-in cart), parking what the cart
  // of `from_table_id` holds when `park_in_hand`. None when nothing was resumed.
  void resume(const QString& draft_id, const std::optional<QString>& from_table_id, bool park_in_hand,
              std::function<void(std::optional<Resumed>)> done = {});
  void discard(const QString& draft_id, const ApprovalAsker& asker = {}, frame::Done done = {});
  void rename(const QString& draft_id, const QString& name, frame::Done done = {});
  void assign_table(const QString& draft_id, const std::optional<QString>& table_id,
                    const std::optional<QString>& table_label, std::function<void(bool)> done = {});

 signals:
  void changed();

 private:
  void switch_to(const QString& draft_id, const std::optional<QString>& from_table_id,
                 const std::optional<core_bridge::ApprovalView>& approval, bool park_in_hand,
                 std::function<void(std::optional<Resumed>)> done);

  OrderNotifier& order_;
  bool running_ = false;
  QList<frame::Done> waiting_;
  QList<core_bridge::DraftView> drafts_;
};

}  // namespace velto::ui::order
