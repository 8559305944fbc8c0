// CheckoutNotifier: one checkout of one charge target (a cart, an open bill, an online order) over
// its ready scope's core: the start-up loads, the cashier's choices (method, tendered cash, split,
// tip, service waiver), the core's tender arithmetic after every change, and the one charge.
//
// Start-up loads, each waiting for the one before (the answers of an earlier `start` are dropped):
// | target | loads                                                                                |
// |--------|--------------------------------------------------------------------------------------|
// | cart   | payment methods, the logo path, `cart_totals`, `cart_reward_lines`                     |
// | bill   | the bill's summary (its breakdown, else its total alone), payment methods, the logo,  |
// |        | `ticket_reward_lines`, the breakdown's rates and `can_waive_service_charge`            |
// | online | the order's own amounts, payment methods, the logo                                    |
// A failed read of the payment methods shows its error and leaves no method. A cart whose totals
// cannot be read stays loading with the error and a retry (`retry`): nothing is chargeable before
// a total was read.
//
// The charge (`charge`): the sale's method (the split's primary in split mode), then one command:
// `checkout` for a cart, `settle_ticket` for a bill (only with a till), `delivery_finalize` for an
// online order. The guard is in place before control returns to the event loop: a second tap
// while it runs, or after it succeeded, sends nothing; a failed charge can be sent again, with
// every choice kept. After the sale the receipt prints, and the drawer is kicked when the sale took
// cash (a cash sale, any cash leg of a split, a cash tip); a settlement answered without an order
// id (queued, no receipt) still opens the drawer when it took cash.
//
// A bill's sheet follows its bill: whenever the open bills change (the scope's ticket tick, a
// line voided on another terminal), and after a refused settlement, the bill is read again
// (`list_open_tickets`). A bill whose total moved is taken in (the total, the split's "rest" leg,
// the change follow) and `bill_notice` says so with the new total; one that has left the open
// bills and reads back settled or voided (`get_open_ticket`) cannot be charged (`closed`). A
// refusal that came from a bill changed meanwhile is shown as that, not as the core's words of
// the mismatch. Nothing is read while a charge runs or after it. GUI thread only.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "checkout_deps.h"
#include "checkout_rules.h"
#include "chit_printing.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::checkout {

struct CartTarget {
  std::optional<QString> cart_id;  // none: the walk-in cart
  std::optional<QString> customer_id;
};
struct BillTarget {
  core_bridge::TicketView ticket;
  std::optional<QString> table_label;
};
struct OnlineTarget {
  core_bridge::DeliveryOrderView order;
};
using ChargeTarget = std::variant<CartTarget, BillTarget, OnlineTarget>;
TargetKind kind_of(const ChargeTarget& target);

// The six amounts shown at checkout.
struct CheckoutSummary {
  qint64 subtotal_minor = 0, discount_minor = 0, tax_minor = 0, service_minor = 0, delivery_minor = 0,
         total_minor = 0;
  bool operator==(const CheckoutSummary&) const = default;
};
CheckoutSummary summary_of(const core_bridge::CartTotals& totals);
CheckoutSummary summary_of(const core_bridge::TicketBillView& bill);
// A bill without a breakdown: its total as the subtotal and the total.
CheckoutSummary summary_of(const core_bridge::TicketView& ticket);
CheckoutSummary summary_of(const core_bridge::DeliveryOrderView& order);

struct ChargeOutcome {
  ChargeTarget target;
  bool queued = false;
  qint64 total_minor = 0;
  QString payment_label;
  bool is_cash = false;
  bool drawer_cash = false;  // the sale put cash in the drawer: a cash sale, a cash leg, a cash tip
  QString currency;
  QString created_at;
  std::optional<core_bridge::ReceiptView> receipt;
  std::optional<QString> order_id;
  std::optional<QString> local_order_id;
  std::optional<qint64> order_number;
  qint64 change_minor = 0;
  std::optional<QString> table_id;
  std::optional<QString> table_label;
  int serial = 0;  // which charge of the model made it
  // The receipt's print as the charge left it, and the print still running (its state once over).
  PrintState print_state = PrintState::idle;
  std::optional<QFuture<PrintState>> print_job;
  // The member attached at checkout (with or without a redemption), for adding points after.
  std::optional<QString> loyalty_member_id;
  // The branch's loyalty programme was on at checkout (false when its settings could not be read).
  bool loyalty_enabled = false;
};

// What the sheet says of its bill: nothing, its total changed elsewhere, or it was closed.
enum class BillNotice { none, changed, closed };

// Everything a bill's settle sends (checkout_notifier.cpp).
struct BillSettle;

class CheckoutNotifier : public QObject {
  Q_OBJECT
 public:
  using Deps = CheckoutDeps;
  explicit CheckoutNotifier(Deps deps, QObject* parent = nullptr);
  ~CheckoutNotifier() override;

  // Begins a checkout of `target`; every answer of an earlier start is dropped from now on.
  void start(const ChargeTarget& target, bool dine_in, const std::optional<QString>& till_id);
  // The loads again (after a cart whose totals could not be read).
  void retry();
  void set_till_id(const std::optional<QString>& till_id);

  void select_method(const QString& id);
  void set_tendered(qint64 amount);
  void toggle_split();
  void set_split_amount(const QString& method, qint64 amount);
  void fill_split_rest(const QString& method);
  void open_tip();
  void close_tip();
  void set_tip(qint64 amount);
  void set_tip_method(const QString& id);
  void set_waive_service(bool waive);
  // The sale's customer (the customer sheet's pick); for a bill the core is told at once
  // (`set_ticket_customer`, its failure ignored). A customer who is not the attached member's own
  // (neither its id nor its member id is the member's) takes the member and the rewards off the
  // sale. Clearing is `clear_loyalty`: the customer and any member go, also off a bill.
  void attach_customer(const core_bridge::CustomerView& customer);
  void clear_customer();
  // The charge; its future ends when it is over (the same one for a second tap).
  QFuture<void> charge();
  // When `can_charge_exact`: the cash due as tendered, then the charge.
  QFuture<void> charge_exact();
  // After the running charge (at once when none runs): the outcome, none after a failure, when
  // nothing was charged or once the model is gone. A sheet closed while the charge ran still gets
  // the sale this way; the outcome carries the receipt's print state then and its running print.
  QFuture<std::optional<ChargeOutcome>> settled_outcome();

  // --- discounts (checkout_discounts.cpp) ---
  // A cart's discount lives in the core's cart; a bill's is chosen here and goes with the
  // settlement, with a manager's approval where the core asks for one. An online order takes no
  // discount here: nothing below touches it.
  // The discount shown as chosen: the bill's, else the cart's preset (by `cart_discount_id`).
  std::optional<core_bridge::DiscountView> picked_discount() const;
  // The cart's discount, the totals and the split read again (carts only).
  QFuture<void> reload_cart_discount();
  // None removes the bill's discount (sent as kind "none"); any change drops the approval.
  void set_bill_discount(const std::optional<core_bridge::DiscountView>& preset);
  // The core's decision on the bill's discount; none for carts and online orders.
  std::optional<core_bridge::ActDecisionView> bill_discount_decision() const;
  QFuture<core_bridge::Reply<core_bridge::ApprovalView>> approve_bill_discount(const QString& pin) const;
  void set_bill_discount_approval(const core_bridge::ApprovalView& approval);
  void show_discount_refusal(const QString& reason);
  const QList<core_bridge::DiscountView>& discounts() const { return discounts_; }
  const std::optional<QString>& cart_discount_id() const { return cart_discount_id_; }
  const std::optional<core_bridge::CartDiscountView>& cart_discount() const { return cart_discount_; }
  const std::optional<core_bridge::DiscountView>& bill_discount() const { return bill_discount_; }
  bool bill_discount_cleared() const { return bill_discount_cleared_; }
  const std::optional<core_bridge::ApprovalView>& bill_discount_approval() const { return bill_discount_approval_; }

  // --- loyalty (checkout_loyalty.cpp) ---
  // A member looked up by card token or phone (`scan_loyalty`) or by the attached customer's
  // member id (`use_customer_loyalty`): one look-up at a time (a second answers false at once), its
  // answer dropped after a new `start`. The member replaces the sale's customer with the member's
  // own (or none). A failed look-up keeps the member, customer and picks there were.
  QFuture<bool> scan_loyalty(const std::optional<QString>& phone, const std::optional<QString>& token);
  QFuture<bool> use_customer_loyalty();
  // The member and the customer off the sale.
  void clear_loyalty();
  // Ticks or unticks a reward line (nothing without a member).
  void toggle_reward(int line_index);
  const std::optional<core_bridge::LoyaltyScanView>& loyalty_scan() const { return loyalty_scan_; }
  bool loyalty_busy() const { return loyalty_busy_; }
  const std::optional<core_bridge::UiText>& loyalty_error() const { return loyalty_error_; }
  const QList<core_bridge::RewardPick>& reward_picks() const { return reward_picks_; }
  const std::optional<core_bridge::RewardBoardView>& reward_board() const { return reward_board_; }
  const QList<core_bridge::CheckoutRedemption>& redemptions() const { return redemptions_; }
  const QList<core_bridge::RewardLineInput>& reward_lines() const { return reward_lines_; }
  // The branch's loyalty programme is on (read quietly at start; off until read).
  bool loyalty_enabled() const { return loyalty_enabled_; }
  // The programme's display name, trimmed ("" when it has none).
  const QString& loyalty_programme_name() const { return loyalty_programme_name_; }

  // --- what the sheet reads ---
  const std::optional<ChargeTarget>& target() const { return target_; }
  const core_bridge::CoreHandle& core() const { return deps_.core; }
  CheckoutFacts facts() const;
  ChargeBlock block() const { return checkout::block(facts()); }
  bool can_charge() const { return block() == ChargeBlock::none; }
  bool can_charge_exact() const { return checkout::can_charge_exact(facts()); }
  const QList<core_bridge::PaymentMethodView>& payment_methods() const { return methods_; }
  const CheckoutSummary& summary() const { return summary_; }
  const core_bridge::TenderSummaryView& tender() const { return tender_; }
  const SplitAmounts& split_amounts() const { return split_amounts_; }
  bool split_mode() const { return split_mode_; }
  qint64 tendered_minor() const { return tendered_minor_; }
  qint64 tip_minor() const { return tip_minor_; }
  bool tip_open() const { return tip_open_; }
  bool waive_service() const { return waive_service_; }
  bool can_waive_service() const { return can_waive_service_; }
  bool loaded() const { return loaded_; }
  BillNotice bill_notice() const { return bill_notice_; }
  // The cart's totals could not be read: the sheet offers "history.retry".
  bool totals_failed() const { return totals_failed_; }
  bool placing() const { return placing_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  const std::optional<ChargeOutcome>& outcome() const { return outcome_; }
  PrintState print_state() const { return print_state_; }
  const QString& currency() const { return currency_; }
  const QString& branch_name() const { return branch_name_; }
  const std::optional<QString>& org_logo_path() const { return org_logo_path_; }
  bool dine_in() const { return dine_in_; }
  double tax_rate() const { return tax_rate_; }
  bool tax_inclusive() const { return tax_inclusive_; }
  double service_charge_rate() const { return service_charge_rate_; }
  // The attached customer: the target's own (read at the start), or the one picked since.
  const std::optional<core_bridge::CustomerView>& customer() const { return customer_; }
  // The round cash amounts offered as quick tenders for the cash due (the core's; none when it
  // has none for that amount).
  QList<core_bridge::CashQuickTenderView> quick_tenders() const;

 signals:
  void changed();
  // Only when the core's tender figures changed (an equal answer keeps the old record).
  void tenderChanged();

 private:
  struct Loaded;
  void load(quint64 generation);
  void finish_loads(quint64 generation, Loaded loaded);
  void recompute();
  void refill_auto_leg();
  void set_split(const QString& method, qint64 amount);
  void show_failure(const core_bridge::VeltoError* error);
  // After a refused sale that redeemed rewards: the member and the reward lines read again (the
  // picks kept; a failure of the read changes nothing).
  void refresh_loyalty_after_failure();
  void charged(ChargeOutcome outcome, bool kick_without_receipt);
  // The bill read again (bill targets, between charges): `done` runs once with whether its total
  // moved or it closed, after the state took it in (never when the checkout moved on meanwhile).
  void reread_bill(std::function<void(bool moved)> done = {});
  // Takes in a newer view of the target bill; whether its total moved.
  bool take_bill(const core_bridge::TicketView& ticket);
  std::optional<QString> customer_id() const;
  void remember_customer();
  QList<core_bridge::CheckoutSplit> legs_sent() const;
  void load_discounts(quint64 generation);
  QFuture<bool> attach_member(QFuture<core_bridge::Reply<core_bridge::LoyaltyScanView>> lookup);
  // The reward board, the redemptions and, for a cart with redemptions, the totals with them.
  void recompute_rewards();
  // The bill's discount as the core takes it: (id, kind, value); kind "none" once removed.
  struct BillDiscountArgs {
    std::optional<QString> id, kind;
    std::optional<double> value;
  };
  BillDiscountArgs bill_discount_args() const;

  // The charge in named steps: the run (its future, serial and the outcome every path starts from),
  // what the target's one command sends, and the command with its answer.
  struct ChargeRun;
  struct MethodNamed {
    QString label;
    bool is_cash = false;     // the method itself
    bool facts_cash = false;  // the sale's method as the facts read it (not a split's primary)
  };
  ChargeRun begin_run(const CheckoutFacts& f, TargetKind kind);
  core_bridge::CheckoutInput checkout_input(const CheckoutFacts& f, const QString& method) const;
  BillSettle bill_settle(const CheckoutFacts& f, const QString& ticket_id, const QString& method) const;
  MethodNamed method_named(const QString& method, const CheckoutFacts& f) const;
  void charge_cart(ChargeRun run, const std::optional<QString>& cart_id, const core_bridge::CheckoutInput& input);
  void charge_bill(ChargeRun run, const BillTarget& bill, const BillSettle& settled, const MethodNamed& method);
  void charge_online(ChargeRun run, const core_bridge::DeliveryOrderView& order, const QString& method,
                     const MethodNamed& named);

  Deps deps_;
  std::optional<ChargeTarget> target_;
  quint64 generation_ = 0;
  int charges_ = 0;
  std::optional<QFuture<void>> running_;
  int running_serial_ = 0;

  QList<core_bridge::PaymentMethodView> methods_;
  std::optional<QString> selected_method_id_, tip_method_id_, till_id_, org_logo_path_;
  CheckoutSummary summary_;
  core_bridge::TenderSummaryView tender_;
  SplitAmounts split_amounts_;
  QStringList touched_legs_;
  std::optional<QString> auto_leg_;
  QList<core_bridge::RewardLineInput> reward_lines_;
  std::optional<core_bridge::TicketBillView> bill_policy_;
  QString currency_, branch_name_;
  double tax_rate_ = 0.0, service_charge_rate_ = 0.0;
  bool tax_inclusive_ = true;
  qint64 tendered_minor_ = 0, tip_minor_ = 0;
  bool split_mode_ = false, tip_open_ = false, waive_service_ = false, can_waive_service_ = false;
  bool loaded_ = false, totals_failed_ = false, placing_ = false, dine_in_ = false;
  std::optional<core_bridge::UiText> error_;
  std::optional<ChargeOutcome> outcome_;
  std::optional<core_bridge::CustomerView> customer_;
  bool customer_touched_ = false;  // picked or cleared here: the sale carries customer_, not the target's
  PrintState print_state_ = PrintState::idle;
  std::optional<QFuture<PrintState>> print_job_;
  QList<core_bridge::DiscountView> discounts_;
  std::optional<QString> cart_discount_id_;
  std::optional<core_bridge::CartDiscountView> cart_discount_;
  std::optional<core_bridge::DiscountView> bill_discount_;
  bool bill_discount_cleared_ = false;
  std::optional<core_bridge::ApprovalView> bill_discount_approval_;
  std::optional<core_bridge::LoyaltyScanView> loyalty_scan_;
  bool loyalty_busy_ = false, loyalty_enabled_ = false;
  QString loyalty_programme_name_;
  std::optional<core_bridge::UiText> loyalty_error_;
  QList<core_bridge::RewardPick> reward_picks_;
  std::optional<core_bridge::RewardBoardView> reward_board_;
  QList<core_bridge::CheckoutRedemption> redemptions_;
  std::optional<CheckoutSummary> base_summary_;  // a cart's totals before its redemptions
  BillNotice bill_notice_ = BillNotice::none;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velto::ui::checkout
