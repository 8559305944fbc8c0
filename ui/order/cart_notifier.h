// One sale context's cart as the core keeps it (the walk-in cart, or a table's): its lines as a
// list model changed by rows, its totals, header, deals and the open ticket it adds a round to.
// `CartRegistryNotifier` holds one `CartNotifier` per context, made (and loading) on the first ask and
// rebuilt all at once for a new user and on the carts-cleared tick.
//
// A change of the lines (an item added, a configured item or a combo added or put in a line's
// place, a quantity, a removal and its undo, a deal applied or taken off) is one core call,
// `cart_change`, whose one answer the cart shows at once: the lines, totals, header, deals and the
// notices it took. The core keeps the header right in that call (an emptied cart loses its name,
// held-order link, start time and customer; the first line stamps the start time the cart sends,
// once). A load (its start, a table switch, a refresh, a language change) is one call too,
// `cart_view`: the lines, totals, header and deals as one read of the core, with the staff-drink and
// deal notices waiting, each said once.
//
// Guarantees:
//   - Changes of one cart are numbered as they start; a change's answer never overwrites the lines
//     and totals written by a change that started after it, whichever answer comes first.
//   - A load gives way to a change that started while it read (it reads again, at most three
//     times in a row; the next load that overlaps after that does not retry until a load
//     completes without overlap).
//   - Header changes run one after another in the order asked. A header the core did not store is
//     read back from the core (the state never shows a header the core lacks) and the failure is
//     shown.
//   - A swiped line hides at once; "order.removed" with its undo is shown only once the core
//     confirmed the removal. A refused removal shows only the error and the lines are read again.
//   - Parking (`hold`, `hold_on`) shares the order notifier's one act on held orders: a second park
//     while one runs starts nothing. An empty cart is not parked. A refused park shows the error and
//     reloads nothing; a park whose table was taken says "tables.taken" (and no "drafts.on_table").
//     A park waits for the header changes asked before it, so it parks the header they stored.
//   - The lines are named in the language in force: a language change reads a loaded cart again.
//   - A notifier that was rebuilt or is gone writes nothing more. GUI thread only.
#pragma once

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <functional>
#include <optional>

#include "core_bridge/gen/records.h"
#include "core_bridge/velto_error.h"
#include "frame/calls.h"
#include "order/cart_line_list_model.h"

namespace velto::ui::order {

class OrderNotifier;

// A copy of `meta` with the given fields replaced: `name` only when given and not none; each other
// field whenever given (none clears it); covers always kept.
struct CartMetaEdit {
  std::optional<std::optional<QString>> name, draft_id, booking_id, table_label, guest_name, started_at, customer_id;
};
core_bridge::CartMeta cart_meta_with(const core_bridge::CartMeta& meta, const CartMetaEdit& edit);

// The open ticket a cart adds to: the active ticket when it is open, else (a table's cart) the
// first open ticket on its table, else none.
std::optional<core_bridge::TicketView> cart_ticket(const QList<core_bridge::TicketView>& open_tickets,
                                                   const std::optional<QString>& active_ticket_id,
                                                   const std::optional<QString>& table_id);

class CartNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the cart registry")
  // The id of the cart's table; undefined for the walk-in cart.
  Q_PROPERTY(QVariant tableId READ qml_table_id CONSTANT)
  // The cart's lines as rows, in the cart's order.
  Q_PROPERTY(velto::ui::order::CartLineListModel* lines READ lines CONSTANT)
  // The core's totals {itemCount, subtotalMinor, discountMinor, taxMinor, totalMinor} (minor units); zero until loaded.
  Q_PROPERTY(velto::ui::core_bridge::CartTotals totals READ totals NOTIFY changed)
  // The cart's header as the core stores it: name, table label, guest, start time (RFC 3339), covers,
  // customer and held order (all but the name undefined when unset).
  Q_PROPERTY(velto::ui::core_bridge::CartMeta meta READ meta NOTIFY changed)
  // The first load of the cart answered (read, or failed); false until then.
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  // A fire of the cart is being sent: its main action shows busy.
  Q_PROPERTY(bool isBusy READ busy NOTIFY changed)
  // The header's name, trimmed; undefined when blank or only a time label.
  Q_PROPERTY(QVariant name READ qml_name NOTIFY changed)
  // The id of the customer linked to the cart; undefined when none is.
  Q_PROPERTY(QVariant customerId READ qml_customer_id NOTIFY changed)
  // [DealSuggestion {dealId, name, times, timesLabel, savingMinor}] the core offers for these lines.
  Q_PROPERTY(QVariantList dealSuggestions READ qml_suggestions NOTIFY changed)
  // [AppliedDealView {id, dealId, name, times, discountMinor}] of the deals the cart has taken.
  Q_PROPERTY(QVariantList appliedDeals READ qml_applied NOTIFY changed)
  // A line carries a staff-drink mark.
  Q_PROPERTY(bool hasStaffMarks READ has_staff_marks NOTIFY changed)

 public:
  using Notices = QList<QString>;

  CartNotifier(OrderNotifier* order, std::optional<QString> table_id, QObject* parent = nullptr);

  const std::optional<QString>& table_id() const { return table_id_; }
  CartLineListModel* lines() const { return lines_; }
  const core_bridge::CartTotals& totals() const { return totals_; }
  const core_bridge::CartMeta& meta() const { return meta_; }
  const std::optional<QString>& active_ticket_id() const { return active_ticket_; }
  bool loaded() const { return loaded_; }
  const QList<core_bridge::DealSuggestion>& deal_suggestions() const { return suggestions_; }
  const QList<core_bridge::AppliedDealView>& applied_deals() const { return applied_; }
  // The header's name trimmed; none when blank or a time label.
  std::optional<QString> name() const;
  // Item id to quantity over the lines (the menu's in-cart counts).
  QHash<QString, qint64> counts() const;

  void load(frame::Done done = {});
  void clear(frame::Done done = {});
  // One change through `cart_change`, its answer applied in one step; answers the deal notices
  // taken (shown as warnings when `say_deals`), none when the core refused the change (the error
  // shown). `shown` runs once the change's lines and totals are on screen, before the deal notices
  // and the header are done (not for a change overtaken by a newer one, nor a refused one: `done`
  // still runs for those).
  void change(core_bridge::CartChangeInput input, bool say_deals, std::function<void(std::optional<Notices>)> done,
              frame::Done shown = {});
  void update_meta(std::function<core_bridge::CartMeta(core_bridge::CartMeta)> edit, frame::Done done = {});
  void select_ticket(const std::optional<QString>& ticket_id);

  void add(const core_bridge::MenuItemView& item, std::function<void(Notices)> done = {}, frame::Done shown = {});
  void add_configured(const QString& item_id, const std::optional<QString>& size_label,
                      const QList<core_bridge::AddonSelection>& addons, const QList<QString>& optional_ids, qint64 qty,
                      const std::optional<QString>& notes, const std::optional<QString>& replace_line_key,
                      std::function<void(bool)> done = {}, frame::Done shown = {});
  void save_combo(const QString& combo_id, const std::optional<QString>& notes,
                  const QList<core_bridge::ComboPickInput>& picks, qint64 qty,
                  const std::optional<QString>& replace_line_key, std::function<void(bool)> done = {});
  void set_qty(const QString& line_key, qint64 qty, std::function<void(Notices)> done = {});
  void swipe_remove(const core_bridge::CartLineView& line, frame::Done done = {});
  void undo_remove(std::function<void(Notices)> done = {});
  void set_name(const QString& name, frame::Done done = {});
  // Attaches the customer: the header's customer and, trimmed, its name. None takes the customer off
  // and keeps the name.
  void set_customer(const std::optional<core_bridge::CustomerView>& customer, frame::Done done = {});
  // Applies a suggested deal; a refusal is shown and the cart's lines, totals and deals re-read.
  void apply_deal(const QString& deal_id, std::function<void(Notices)> done = {});
  void remove_deal(const QString& applied_deal_id, std::function<void(Notices)> done = {});
  // Parks the cart as a held order on its own table (the walk-in cart: on none).
  void hold(frame::Done done = {});
  // Parks the cart on the table given (none: no table); a label says where it went.
  void hold_on(const std::optional<QString>& table_id, const std::optional<QString>& table_label, frame::Done done = {});
  // Sends the cart to the kitchen: a new ticket (bill) when the cart has none, else a further round
  // of its ticket. Answers true when the core took it; false at once when the cart is empty or a
  // fire of it runs.
  void fire_or_add_round(std::function<void(bool)> done = {});
  bool busy() const { return busy_; }
  int fired_seq() const { return fired_seq_; }
  // The customer a charge of the cart takes: the header's as the core has it now (attached on
  // another path, or taken off, it is the core's that counts), or the one shown here when the core
  // cannot be read.
  void charge_customer(std::function<void(std::optional<QString>)> done);
  bool has_staff_marks() const;
  // Takes the staff-drink marks off a cart whose sale goes to a bill (a staff drink is a counter
  // sale's alone), then reads the cart again, whose notices say which lines lost theirs. Nothing
  // without a marked line; nothing more when the core cannot take them.
  void drop_staff_marks_for_bill(frame::Done done = {});

  // For QML.
  Q_INVOKABLE void setQtyOf(const QString& line_key, qint64 qty) { set_qty(line_key, qty); }
  // Swipes the line with that key away (nothing when there is none).
  Q_INVOKABLE void removeLine(const QString& line_key);
  // The line with that key now; null when the cart has none.
  Q_INVOKABLE QVariant lineOf(const QString& line_key) const;
  Q_INVOKABLE void undoRemove() { undo_remove(); }
  Q_INVOKABLE void reload() { load(); }
  Q_INVOKABLE void fire() { fire_or_add_round(); }
  Q_INVOKABLE void applyDeal(const QString& deal_id) { apply_deal(deal_id); }
  Q_INVOKABLE void removeDeal(const QString& applied_deal_id) { remove_deal(applied_deal_id); }
  Q_INVOKABLE void park() { hold(); }
  // Every line of the cart taken off at once (the core clears its context, the cart reads again).
  Q_INVOKABLE void clearAll() { clear(); }
  Q_INVOKABLE void rename(const QString& name) { set_name(name); }
  // A customerView attaches it; anything else takes the customer off.
  Q_INVOKABLE void setCustomer(const QVariant& customer);
  // Parks the cart on the table given (an undefined or empty id: on none), its label said.
  Q_INVOKABLE void holdOnTable(const QVariant& table_id, const QVariant& table_label);
  // `charge_customer` for QML: `done` (a function) is called with the customer's id, or undefined.
  Q_INVOKABLE void chargeCustomerThen(const QJSValue& done);
  Q_INVOKABLE void dropStaffMarksForBill() { drop_staff_marks_for_bill(); }
  // Where the cart sits as its sheets show it: the floor's label of its table, else the header's;
  // undefined for the walk-in cart.
  Q_INVOKABLE QVariant tableLabel() const;
  // The deal lists for QML: suggestions best first, and the deals applied.
  QVariantList qml_suggestions() const;
  QVariantList qml_applied() const;

  // The registry rebuilt this cart: nothing it started writes any more.
  void dispose() { disposed_ = true; }
  bool disposed() const { return disposed_; }

  QVariant qml_table_id() const { return table_id_ ? QVariant(*table_id_) : QVariant(); }
  QVariant qml_customer_id() const { return meta_.customer_id ? QVariant(*meta_.customer_id) : QVariant(); }
  QVariant qml_name() const {
    const auto n = name();
    return n ? QVariant(*n) : QVariant();
  }

 signals:
  void changed();
  // A round reached the kitchen: the lines it held (as they were when fired) and their kitchen
  // printers (by position, taken before the fire), for its chits.
  void roundFired(const QList<velto::ui::core_bridge::CartLineView>& lines,
                  const QList<velto::ui::core_bridge::ChitPrinterTarget>& printers, const QVariant& tableLabel,
                  const QVariant& ticketRef);

 private:
  template <class T>
  bool read_ok(const core_bridge::Reply<T>& reply) const;
  Notices say_deal_drops_sync(const QList<QString>& notices, bool say);
  void run_meta_step();
  // The header as a change of the lines leaves it, over the lines shown now.
  core_bridge::CartMeta header_after_change(core_bridge::CartMeta m) const;
  // Parks the cart on `target`: true when parked there (false when empty, refused or taken).
  void park_on(const std::optional<QString>& target, std::function<void(bool)> done);
  void park_now(const std::optional<QString>& target, std::function<void(bool)> done);
  void fire_now(const QList<core_bridge::CartLineView>& fired, const QList<core_bridge::ChitPrinterTarget>& printers,
                const std::optional<QString>& label, const std::optional<core_bridge::TicketView>& ticket,
                std::function<void(bool)> answer);
  // Runs `done` once the header changes asked so far have run (at once when none runs).
  void after_meta(frame::Done done);

  OrderNotifier* order_;
  std::optional<QString> table_id_;
  CartLineListModel* lines_;
  core_bridge::CartTotals totals_;
  core_bridge::CartMeta meta_;
  std::optional<QString> active_ticket_;
  bool loaded_ = false;
  QList<core_bridge::DealSuggestion> suggestions_;
  QList<core_bridge::AppliedDealView> applied_;

  bool disposed_ = false;
  bool busy_ = false;
  int fired_seq_ = 0;
  quint64 edits_ = 0;          // raised when a change or a header update starts
  int retries_ = 0;            // loads that gave way in a row
  quint64 changes_started_ = 0;  // the number of the last change started through the funnel
  quint64 changes_written_ = 0;  // the number of the change whose lines the state shows
  struct MetaStep {
    std::function<core_bridge::CartMeta(core_bridge::CartMeta)> edit;
    frame::Done done;
  };
  std::deque<MetaStep> meta_steps_;
  bool meta_running_ = false;
};

}  // namespace velto::ui::order
