// The UI's one fake core for tests: the bridge client's fake library (core_bridge/testing/fake_core.h)
// loaded and driven from a script. C++ tests make one as a member; the Quick tests reach one as
// the context property `scripted`.
//
// It records every call: its index (0 the first since the reset), function number and name, its
// port (-1 for a sync call) and its arguments decoded in wire order after the handle, by the
// manifest's types (text as strings, numbers as numbers, an absent optional as null, a list as a
// list, a record as a map of its fields, an enumeration as its wire number, a union as
// {tag, value}, a stream's sink as its port's text). Each call answers from the script:
//
// | script                            | the answer                                                  |
// |-----------------------------------|-------------------------------------------------------------|
// | reply_to(f, bytes) / answer(f, v) | every later call of f: that value                           |
// | fail(f, error)                    | every later call of f: that VeltoError (any kind)           |
// | answer_for(f, v, args...)         | every later call of f with those arguments: v, ahead of the |
// |                                   | two above                                                   |
// | late(f)                           | port calls of f wait, pending, until `release(call)`        |
// | release(call[, bytes])            | a pending call answers now (its script, or `bytes`), in any |
// |                                   | order among the pending                                     |
// | hold(true) / hold(false)          | every port reply waits; all go out in order                 |
// | push(port, bytes)                 | a message on a stream (the port of a call's sink argument)  |
//
// Nothing waits on wall time: a late answer comes exactly when the test releases it. The toasts
// and haptics shown meanwhile are in `feedback`. Every Quick test file runs in its own process,
// so each starts from a reset fake; each C++ test makes its own (the fake is reset when made).
//
//   ScriptedCore core;
//   core.start();
//   core.late(fn::list_categories);
//   notifier.reload(); notifier.reload();
//   core.release(core.pending()[1], ok(second));   // the later call answers first
//   core.release(core.pending()[0], ok(first));
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_error.h"
#include "core_bridge/wire.h"
#include "feedback_log.h"

namespace velto::ui::testing {

// One recorded call.
struct ScriptedCall {
  int index = -1;
  int function = 0;
  QString name;
  qint64 port = -1;       // -1: a sync call
  QVariantList args;      // after the handle, in wire order
  QStringList arg_names;  // the manifest's names of `args`
  bool decoded = true;    // false: the bytes did not read as the manifest's arguments
  // The argument named `name` (invalid when there is none).
  QVariant arg(const QString& name) const;
  QVariantMap to_map() const;
};

// A successful reply carrying `value` (a unit reply for none).
template <class T>
QByteArray ok(const T& value) {
  core_bridge::WireWriter w;
  w.u8(0);
  core_bridge::put(w, value);
  return w.take();
}
inline QByteArray ok() { return QByteArray(1, '\0'); }
// The reply of a call that failed with `error`.
QByteArray failure(const core_bridge::VeltoError& error);

// A report as till_drawer_report answers it, the cash its sales took beside it.
core_bridge::TillDrawerReport drawer_report(const core_bridge::TillReportView& report, qint64 cash_sales_minor = 0);
// Kitchen tickets as kds_board answers them, the lines of `voided` marked voided.
QList<core_bridge::KdsBoardTicket> kds_board_of(const QList<core_bridge::KdsTicketView>& tickets,
                                                 const QStringList& voided = {});
// Orders as list_till_order_rows answers them, none paid in legs.
QList<core_bridge::OrderRowView> order_rows(const QList<core_bridge::OrderSummaryView>& orders);
// A message of a stream: one item carrying `value`.
template <class T>
QByteArray stream_item(const T& value) {
  return ok(value);
}

class ScriptedCore : public QObject {
  Q_OBJECT
  Q_PROPERTY(velto::ui::testing::FeedbackLog* feedback READ feedback CONSTANT)
  // Each function's number under its stub's name in camel case (`scripted.fn.listOpenTickets`), from
  // the generated table: a Quick test names a call by it, never by a number of its own.
  Q_PROPERTY(QVariantMap fn READ functions CONSTANT)
 public:
  // Loads the fake core library of this build (and resets it).
  explicit ScriptedCore(QObject* parent = nullptr);
  ~ScriptedCore() override;

  // --- C++ tests ---
  // Initialises the bridge on the fake and starts the core (handle 7); its handle, invalid when
  // it did not start.
  core_bridge::CoreHandle start_core();
  void reply_to(int function, const QByteArray& reply) const { library_.reply_to(function, reply); }
  template <class T>
  void answer(int function, const T& value) const {
    reply_to(function, ok(value));
  }
  void fail(int function, const core_bridge::VeltoError& error) const { reply_to(function, failure(error)); }
  void forget(int function) const { library_.forget(function); }
  // Every later call of `function` with these arguments (after the handle, as its stub puts them)
  // answers `value`, ahead of the function's script.
  template <class T, class... Args>
  void answer_for(int function, const T& value, const Args&... args) const {
    core_bridge::WireWriter w;
    (core_bridge::put(w, args), ...);
    library_.reply_for_args(function, w.take(), ok(value));
  }
  // The reply of every call without a script of its own (until scripted again).
  void reply(const QByteArray& reply) const { library_.reply(reply); }
  // The port calls of `function` wait until released (false: later ones answer at once again).
  void late(int function, bool late = true) const;
  // The calls waiting, by index, in the order they were made.
  QList<int> pending() const;
  // Answers pending call `call` now: with `reply`, else with what it was scripted with. False when
  // that call is not pending.
  bool release(int call, const std::optional<QByteArray>& reply = std::nullopt) const;
  // Every reply to a port call waits (true); all go out, in order (false).
  Q_INVOKABLE void hold(bool hold) const;
  // Posts a stream's message to `port`, as the core feeds a stream; false when the port is closed.
  bool push(qint64 port, const QByteArray& message) const;
  // The port of call `call`'s sink argument `arg` (-1 when it is none).
  qint64 sink_port(const ScriptedCall& call, const QString& arg) const;

  QList<ScriptedCall> log() const;
  // The last call of `function` (index -1 when none).
  ScriptedCall last(int function) const;
  // The function numbers called, in order; how often `function` was.
  QList<std::int32_t> calls() const { return library_.calls(); }
  std::int64_t calls_of(int function) const { return library_.calls_of(function); }
  FakeCoreStats stats() const { return library_.stats(); }
  FeedbackLog* feedback() const { return feedback_; }

  // --- Quick tests ---
  // Starts the core on the fake and lets the kit's texts come from it (each key shows as itself).
  Q_INVOKABLE bool start();
  // Every later call of `function` answers `reply`; an empty reply removes the script.
  Q_INVOKABLE void replyTo(int function, const QByteArray& reply) { reply_to(function, reply); }
  Q_INVOKABLE void lateFor(int function, bool late = true) { this->late(function, late); }
  Q_INVOKABLE QList<int> pendingCalls() const { return pending(); }
  // Releases pending call `call` with its script, or with `reply` when one is given.
  Q_INVOKABLE bool releaseCall(int call) { return release(call); }
  Q_INVOKABLE bool releaseCallWith(int call, const QByteArray& reply) { return release(call, reply); }
  Q_INVOKABLE bool pushTo(qint64 port, const QByteArray& message) { return push(port, message); }
  // Every later format_money of `amountMinor` in `currency` without a plus sign answers `text`,
  // as the core words that amount ("EGP 49.50"), ahead of the function's own script.
  Q_INVOKABLE void moneyText(qint64 amountMinor, const QString& currency, const QString& text) const;
  // The calls since the reset, each {index, function, name, port, args, argNames, decoded}.
  Q_INVOKABLE QVariantList callLog() const;
  static QVariantMap functions();
  // How many times `function` was called since the last `mark` (or the start).
  Q_INVOKABLE int calls(int function) const;
  Q_INVOKABLE void mark();

  // Replies.
  Q_INVOKABLE QByteArray okUnit() const { return ok(); }
  Q_INVOKABLE QByteArray okU32(int value) const;
  Q_INVOKABLE QByteArray okBool(bool value) const;
  Q_INVOKABLE QByteArray okText(const QString& text) const { return ok(text); }
  // A VeltoError of kind (CoreErrors) with its detail.
  Q_INVOKABLE QByteArray failed(int kind, const QString& detail) const;
  // A refusal of the service: the HTTP status with its English detail (a 409 is a conflict).
  Q_INVOKABLE QByteArray refused(int status, const QString& detail) const;
  // {branchId, branchName, reconfiguring, printerHost, printerPort, printerTransport, printerBrand,
  // printerBtAddress, printerBtName, printerPaperDots, lanHub, showReceiptStub,
  // showReceiptGetVelto}: absent keys are absent fields.
  Q_INVOKABLE QByteArray deviceConfig(const QVariantMap& config) const;
  Q_INVOKABLE QByteArray okI32(int value) const;
  // An optional text: none for null or undefined.
  Q_INVOKABLE QByteArray okOptText(const QVariant& text) const;
  // Outbox items [{id, opType, status ("pending"), attempts (1), lastError, eventAt, held}].
  Q_INVOKABLE QByteArray outbox(const QVariantList& items) const;
  // {online, authPaused, blockedCount} (sync_status, sync_now).
  Q_INVOKABLE QByteArray syncStatus(const QVariantMap& status) const;
  // {running, peerCount, peerSkewMinutes, lastError} (lan_status).
  Q_INVOKABLE QByteArray lanStatus(const QVariantMap& status) const;
  // `count` log entries, errors and warnings by turns (recent_logs).
  Q_INVOKABLE QByteArray logs(int count) const;
  // A floor plan of `tables` tables (floor_layout).
  Q_INVOKABLE QByteArray floor(int tables) const;
  // A floor plan of the tables [{id, label, status ("free" unless given)}] (floor_layout).
  Q_INVOKABLE QByteArray floorTables(const QVariantList& tables) const;
  // A floor plan of sections [{id, name}] and tables by their QML names (floor_layout); a table
  // without them is "free", labelled by its id, 4 seats, 80 x 80, in no section.
  Q_INVOKABLE QByteArray floorLayout(const QVariantList& sections, const QVariantList& tables) const;
  // The waiting parties [{id, occupantLabel, targetTableId, sectionId (the wished section)}]
  // (list_transfer_queue), all "waiting".
  Q_INVOKABLE QByteArray transferQueue(const QVariantList& transfers) const;
  // The signed-in session of `displayName`, or none for an undefined name (current_session).
  Q_INVOKABLE QByteArray session(const QVariant& displayName) const;
  // A sign-in's answer: the session of `displayName` (sign_in, login).
  Q_INVOKABLE QByteArray signedIn(const QString& displayName) const;
  // {ready, blockers: [{kind, text, tillId}]}.
  Q_INVOKABLE QByteArray readiness(const QVariantMap& readiness) const;
  // Branches b1, b2 ... named by `names`.
  Q_INVOKABLE QByteArray branches(const QStringList& names) const;
  // Categories c1, c2 ... named by `names`, active, in that order (list_categories).
  Q_INVOKABLE QByteArray categories(const QStringList& names) const;
  // Menu items, each {id, name, priceMinor, categoryId, kind ("item" unless given), defaultMilk,
  // sizes: [{label, active}], recipe: [ingredient names], optionals: [field names] (ids o0, o1 ...),
  // active (true unless given)}, in that order (list_menu_items).
  Q_INVOKABLE QByteArray menuItems(const QVariantList& items) const;
  // A category's colour family {styleKey, background, backgroundStrong, foreground, accent}
  // (category_style).
  Q_INVOKABLE QByteArray catStyle(const QVariantMap& style) const;
  // Option groups [{id, name, required, min, max, type, options: [names]}] (options priced 0).
  Q_INVOKABLE QByteArray modifierGroups(const QVariantList& groups) const;
  // A combo's definition {id, name, priceMinor, sellable, reason, slots: [{id, name, min, max, rule,
  // choices: [names, or {id, name, available, reason, surcharge, hasOptions, defaultSize, sizes:
  // [{label, surcharge, isDefault}]}]}]} (none for an empty map), and a quote {totalMinor, valid,
  // code, needs: [{slot, item, message}]}.
  Q_INVOKABLE QByteArray comboDetail(const QVariantMap& combo) const;
  // A combo draft {combo, qty (1), lineKey, picks: [{slot, item}]} (item_meal_draft,
  // cart_combo_draft).
  Q_INVOKABLE QByteArray comboDraft(const QVariantMap& draft) const;
  // A meal offer {combo, name, description, extraMinor, saveMinor} (none for an empty map), and
  // recipe lines [{name, unit, quantity, source, base}].
  Q_INVOKABLE QByteArray mealOffer(const QVariantMap& offer) const;
  Q_INVOKABLE QByteArray recipeLines(const QVariantList& lines) const;
  Q_INVOKABLE QByteArray comboQuote(const QVariantMap& quote) const;
  // A price preview {qty, unitMinor, totalMinor, parts: [{kind, key, text}]}.
  Q_INVOKABLE QByteArray linePreview(const QVariantMap& preview) const;
  // Cart lines, each {key, itemId, name, qty, unitPriceMinor, sizeLabel, kind, addons: [{name,
  // qty}], optionals: [{name}], notes, kitchenNote, dealName, dealCutMinor, parts: [{itemId, name,
  // qty, sizeLabel, surchargeMinor, addons, optionals}]}, the line total their quantity times the
  // unit price (cart_lines and the cart changes).
  Q_INVOKABLE QByteArray cartLines(const QVariantList& lines) const;
  // Cart totals {itemCount, subtotalMinor, totalMinor} (cart_totals).
  Q_INVOKABLE QByteArray cartTotals(const QVariantMap& totals) const;
  // What the cart shows after a change or on a load (cart_change, cart_view): {lines (as
  // cartLines; as staffCartLines when `staffLines` is true), totals (as cartTotals; by default the
  // lines' count and sum), meta (a CartMeta by its QML names), dealSuggestions, appliedDeals (as
  // their own replies), dealNotices, staffDrinkNotices}; absent keys are empty.
  Q_INVOKABLE QByteArray cartView(const QVariantMap& view) const;
  // Cart lines as cartLines, a line's `staffDrink` {note, compMinor, chargedMinor} its mark.
  Q_INVOKABLE QByteArray staffCartLines(const QVariantList& lines) const;
  // The staff pool's preview of a line {access: "allow" | "needs_approval" | "deny", reason,
  // allowed, over, headline, overWarning, refusalText, canRecord (default: allowed)}
  // (preview_staff_drink).
  Q_INVOKABLE QByteArray staffDrinkPreview(const QVariantMap& preview) const;

  // The queue's and the kitchen's records, from maps of their fields by the records' QML names
  // (absent keys keep the record's defaults): open bills (list_open_tickets, with their `items`,
  // `bill` and `guestCount`), online orders
  // (list_delivery_orders), kitchen tickets with their `items`, a line `voided: true` when its bill
  // line was (kds_board), the branch's delivery
  // settings (delivery_settings, delivery_set_accepting).
  Q_INVOKABLE QByteArray openTickets(const QVariantList& bills) const;
  Q_INVOKABLE QByteArray deliveryOrders(const QVariantList& orders) const;
  Q_INVOKABLE QByteArray deliveryOrder(const QVariantMap& order) const;
  Q_INVOKABLE QByteArray kdsTickets(const QVariantList& tickets) const;
  // A fired ticket {ticketId, queued} (fire_ticket, add_ticket_round); a cart's deal suggestions and
  // applied deals (cart_deal_suggestions, cart_applied_deals); held orders (list_drafts, with
  // `tableId`, `tableLabel` and `createdByName`); a held order's switch {tableId, tableDropped} (switch_to_draft).
  Q_INVOKABLE QByteArray ticketFired(const QVariantMap& fired) const;
  Q_INVOKABLE QByteArray dealSuggestions(const QVariantList& deals) const;
  Q_INVOKABLE QByteArray appliedDeals(const QVariantList& deals) const;
  Q_INVOKABLE QByteArray drafts(const QVariantList& drafts) const;
  Q_INVOKABLE QByteArray deliverySettings(const QVariantMap& settings) const;
  // Sales from maps of OrderSummaryView's QML names, `orderNumber` a number (list_till_orders).
  Q_INVOKABLE QByteArray tillOrders(const QVariantList& sales) const;
  // The same as rows with their payment legs, `paymentLegs` a list of methods (list_till_order_rows).
  Q_INVOKABLE QByteArray tillOrderRows(const QVariantList& sales) const;
  // A sale's detail: its fields, `lines` ({name, qty, lineTotalMinor, kind}) and `deals`
  // ({name, discountMinor}) (order_detail).
  Q_INVOKABLE QByteArray orderDetail(const QVariantMap& detail) const;
  // A sale's refunds: its fields and `refunds` ({amountMinor, method, issuedByName, queued})
  // (list_order_refunds).
  Q_INVOKABLE QByteArray orderRefunds(const QVariantMap& refunds) const;
  // The lines of a sale that can still be refunded, by RefundableLineView's QML names
  // (refundable_lines).
  Q_INVOKABLE QByteArray refundableLines(const QVariantList& lines) const;
  // The same with what each line's units left come to, `leftAmountMinor` (refundable_line_shares).
  Q_INVOKABLE QByteArray refundableLineShares(const QVariantList& lines) const;
  // A decision on an act: "allow", "needs_approval" or "deny", with its reason (decide_order_act).
  Q_INVOKABLE QByteArray actDecision(const QString& decision, const QString& reason) const;
  // Discount presets by DiscountView's QML names (list_discounts); a cart's discount {kind,
  // presetId, manualAmountMinor, percentBps, approvalText} (cart_discount); an approval by its id
  // (approve_discount, approve_bill_discount).
  Q_INVOKABLE QByteArray discounts(const QVariantList& presets) const;
  Q_INVOKABLE QByteArray cartDiscount(const QVariantMap& discount) const;
  Q_INVOKABLE QByteArray approval(const QString& id) const;
  // A forbidden refusal whose action is the core's translated text.
  Q_INVOKABLE QByteArray forbidden(const QString& resource, const QString& action) const;

  // A ready scope's shared state, owned by this object, whose device reset counts in
  // `deviceResets`, on the core started here (one made before `start` gets it then).
  // Customers: {id, name, phone, memberId, pending, isMember} each (a list; one alone).
  Q_INVOKABLE QByteArray customers(const QVariantList& items) const;
  Q_INVOKABLE QByteArray customer(const QVariantMap& item) const;
  // customer_by_id's answer: the customer found, or none for an empty map.
  Q_INVOKABLE QByteArray customerFound(const QVariantMap& item) const;
  // A till report with the given fields (its lists empty) and `cashSalesMinor` beside it, as
  // till_drawer_report answers it.
  Q_INVOKABLE QByteArray tillReport(const QVariantMap& report) const;
  Q_INVOKABLE QObject* newSharedState();
  // The display choices of a scope on the current core without a vault (they start standard, and
  // the kit's theme, motion and language take their start values, as a ready scope's do).
  Q_INVOKABLE QObject* newDisplayChoices();
  Q_INVOKABLE int deviceResets() const { return device_resets_; }
  // A manual timer source owned by this object (frame/timer_source.h), moved by `advanceTimers`;
  // `pendingTimers`: its timers not yet fired nor cancelled.
  Q_INVOKABLE QObject* manualTimers();
  Q_INVOKABLE void advanceTimers(QObject* timers, int ms);
  Q_INVOKABLE int pendingTimers(QObject* timers) const;
  // A path named `name` in a folder of this object's, removed with it (empty when none could be made).
  Q_INVOKABLE QString scratchPath(const QString& name);

 private:
  core_bridge::testing::FakeCoreLibrary library_;
  FakeCoreCallAt call_at_ = nullptr;
  FakeCoreHold hold_ = nullptr;
  FakeCoreHoldFunction hold_function_ = nullptr;
  FakeCoreHeld held_ = nullptr;
  FakeCoreRelease release_ = nullptr;
  FeedbackLog* feedback_;
  std::unique_ptr<QTemporaryDir> scratch_;
  int device_resets_ = 0;
  QList<QPointer<QObject>> shared_states_;
  qsizetype mark_ = 0;
};

}  // namespace velto::ui::testing
