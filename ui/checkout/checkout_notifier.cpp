/*
 * Holds the state of one checkout sheet, for a cart, an open bill or an online order, and turns it
 * into at most one sale. Starting resets the state and raises a generation number, which the loads
 * compare before they write, so an answer for an earlier sheet is dropped. Edits change a field,
 * let the core work out the figures again, then signal listeners. A charge freezes the choices
 * into a run record and takes one of three paths by kind of target. Those paths meet again in a
 * shared failure step, or in a success step that stores the outcome and starts the receipt print
 * or opens the drawer.
 */
#include "checkout/checkout_notifier.h"

#include <QDateTime>
#include <QPromise>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"
#include "frame/instant.h"
#include "frame/scope_facts.h"

namespace velto::ui::checkout {

namespace api = core_bridge::api;
namespace cb = core_bridge;

// Cart is the fallback: whatever is neither a bill nor an online order counts as one.
TargetKind kind_of(const ChargeTarget& target) {
  if (std::holds_alternative<BillTarget>(target)) return TargetKind::bill;
  if (std::holds_alternative<OnlineTarget>(target)) return TargetKind::online;
  return TargetKind::cart;
}

// The fifth figure is the delivery fee. It is 0 here and in the two ticket overloads, and is
// filled from the order for online sales.
CheckoutSummary summary_of(const cb::CartTotals& t) {
  return {t.subtotal_minor, t.discount_minor, t.tax_minor, t.service_charge_minor, 0, t.total_minor};
}
CheckoutSummary summary_of(const cb::TicketBillView& b) {
  return {b.subtotal, b.discount, b.tax, b.service_charge, 0, b.total};
}
// A ticket that carries no bill yet has no breakdown, so its subtotal doubles as the total: a
// subtotal of 1200 gives a total of 1200 with discount, tax and service at 0. recompute() tells
// the core when this is the case.
CheckoutSummary summary_of(const cb::TicketView& t) {
  if (t.bill) return summary_of(*t.bill);
  return {t.subtotal, 0, 0, 0, 0, t.subtotal};
}
CheckoutSummary summary_of(const cb::DeliveryOrderView& o) {
  return {o.subtotal_minor, o.discount_minor, 0, 0, o.delivery_fee_minor, o.total_minor};
}

namespace {

QFuture<void> done_future() { return QtFuture::makeReadyFuture(); }

// The core's error as the sheet shows it; a fault of the bridge (no VeltoError) as "err.generic".
cb::UiText text_of(const cb::VeltoError* error) {
  if (error != nullptr) return cb::UiText::of_error(*error);
  return cb::UiText::of_key(QStringLiteral("err.generic"));
}

}  // namespace

// What the start-up loads read, written in one update.
struct CheckoutNotifier::Loaded {
  QList<cb::PaymentMethodView> methods;
  // Shown even when the totals were read. When they were not, totals_error takes its place.
  std::optional<cb::UiText> methods_error;
  std::optional<QString> logo;
  std::optional<CheckoutSummary> summary;  // none: the cart's totals were not read
  std::optional<cb::UiText> totals_error;
  QList<cb::RewardLineInput> reward_lines;
  // Asked of the core only for a bill that carries its breakdown, and false if that question
  // fails.
  bool can_waive = false;
};

CheckoutNotifier::CheckoutNotifier(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
  // The open bills changed (a line voided on another terminal, a round): a bill's sheet reads its
  // bill again, between charges.
  if (deps_.shared) {
    // Passing this as the context ties the connection to the model's lifetime.
    connect(deps_.shared->ticks()->ticket(), &frame::TickNotifier::changed, this, [this] {
      // While a charge is out the tick is ignored. A refused bill charge does its own reread
      // before placing_ goes back to false, so the two do not overlap.
      if (!placing_) reread_bill();
    });
  }
}

// Continuations hold a copy of this shared flag. It turns false as the destructor begins, whereas
// a QPointer is cleared only later, in the QObject base destructor, when the members here are
// already gone.
CheckoutNotifier::~CheckoutNotifier() { *alive_ = false; }

// A copy of the state that the rule functions work from. Later edits do not reach a snapshot
// already taken, so take a new one after changing a field.
CheckoutFacts CheckoutNotifier::facts() const {
  CheckoutFacts f;
  f.kind = target_ ? kind_of(*target_) : TargetKind::cart;
  f.methods = methods_;
  f.selected_method_id = selected_method_id_;
  f.tip_method_id = tip_method_id_;
  f.till_id = till_id_;
  f.split_mode = split_mode_;
  f.split_amounts = split_amounts_;
  f.tendered_minor = tendered_minor_;
  f.tender = tender_;
  f.loaded = loaded_;
  f.placing = placing_;
  f.has_outcome = outcome_.has_value();
  f.target_closed = bill_notice_ == BillNotice::closed;
  return f;
}

// A field added to the model must be reset here too, or it carries over from the previous sale.
// The sheet is announced once empty, and the loads then fill it.
void CheckoutNotifier::start(const ChargeTarget& target, bool dine_in, const std::optional<QString>& till_id) {
  // Raised before anything else, so that answers still on their way for the previous sheet no
  // longer match.
  ++generation_;
  running_.reset();
  touched_legs_.clear();
  auto_leg_.reset();
  target_ = target;
  const TargetKind kind = kind_of(target);
  // Dine-in is kept for carts only. A bill or an online order gets false whatever the caller
  // passes.
  dine_in_ = kind == TargetKind::cart && dine_in;
  till_id_ = till_id;
  methods_.clear();
  selected_method_id_.reset();
  tip_method_id_.reset();
  org_logo_path_.reset();
  summary_ = {};
  split_amounts_.clear();
  reward_lines_.clear();
  bill_policy_.reset();
  currency_.clear();
  branch_name_.clear();
  tax_rate_ = service_charge_rate_ = 0.0;
  tax_inclusive_ = true;
  tendered_minor_ = tip_minor_ = 0;
  split_mode_ = tip_open_ = waive_service_ = can_waive_service_ = false;
  loaded_ = totals_failed_ = placing_ = false;
  error_.reset();
  bill_notice_ = BillNotice::none;
  outcome_.reset();
  // Must be cleared before customer_id() is asked below: while it is set, that method answers from
  // customer_ and not from the new target.
  customer_touched_ = false;
  customer_.reset();
  if (const std::optional<QString> own = customer_id(); own && !own->isEmpty()) {
    const auto found = api::customer_by_id(deps_.core, *own);
    // A failed lookup leaves only the details empty. customer_id() still returns the target's own
    // id, so the sale keeps its customer.
    if (found.ok()) customer_ = found.value();
  }
  print_state_ = PrintState::idle;
  print_job_.reset();
  tender_ = {};
  tender_.due_label_key = QStringLiteral("order.total");
  tender_.change_is_final = true;
  discounts_.clear();
  cart_discount_id_.reset();
  cart_discount_.reset();
  bill_discount_.reset();
  bill_discount_cleared_ = false;
  bill_discount_approval_.reset();
  loyalty_scan_.reset();
  loyalty_busy_ = loyalty_enabled_ = false;
  loyalty_programme_name_.clear();
  loyalty_error_.reset();
  reward_picks_.clear();
  reward_board_.reset();
  redemptions_.clear();
  base_summary_.reset();
  recompute();
  emit changed();
  load(generation_);
  load_discounts(generation_);
}

// Works only after a failed read of the totals. Clearing the flag first makes a second tap do
// nothing, and keeping the generation keeps the choices already made on this sheet.
void CheckoutNotifier::retry() {
  if (!target_ || !totals_failed_) return;
  totals_failed_ = false;
  error_.reset();
  emit changed();
  load(generation_);
}

// The till is not part of any figure, so nothing is recomputed. A bill charge reads it when it
// starts.
void CheckoutNotifier::set_till_id(const std::optional<QString>& till_id) {
  if (till_id_ == till_id) return;
  till_id_ = till_id;
  emit changed();
}

// Reads in sequence: methods, logo, then what the kind of target needs. Results gather in a shared
// record and reach the model in one step through finish_loads(), so listeners do not see a
// half-loaded sheet.
void CheckoutNotifier::load(quint64 generation) {
  QPointer<CheckoutNotifier> self(this);
  const cb::CoreHandle core = deps_.core;
  // A copy, because target_ may be replaced by another start() before the answers come.
  const ChargeTarget target = *target_;
  auto loaded = std::make_shared<Loaded>();
  // Check this first in each continuation: it also covers the model being gone, and the lines
  // after it use self without a test.
  auto current = [self, generation] { return self && self->generation_ == generation; };

  frame::when(api::available_payment_methods(core), [=](const cb::Reply<QList<cb::PaymentMethodView>>& methods) {
    if (!current()) return;
    if (methods.ok()) {
      loaded->methods = methods.value();
    } else {
      if (const cb::VeltoError* e = methods.error(); e && self->deps_.shared) {
        self->deps_.shared->connectivity_refresh()->report_error(*e);
      }
      // No return here: a failed method list does not stop the totals from being read, and the
      // error is shown next to them.
      loaded->methods_error = text_of(methods.error());
    }
    const auto logo = api::org_logo_local_path(core);
    // A missing logo is not an error for the sheet, so a failure is passed over.
    if (logo.ok()) loaded->logo = logo.value();

    if (const auto* cart = std::get_if<CartTarget>(&target)) {
      // A copy: this continuation (and the target it holds) is gone when the next one runs.
      const std::optional<QString> cart_id = cart->cart_id;
      frame::when(api::cart_totals(core, cart_id), [=](const cb::Reply<cb::CartTotals>& totals) {
        if (!current()) return;
        if (totals.ok()) {
          loaded->summary = summary_of(totals.value());
        } else {
          if (const cb::VeltoError* e = totals.error(); e && self->deps_.shared) {
            self->deps_.shared->connectivity_refresh()->report_error(*e);
          }
          loaded->totals_error = text_of(totals.error());
        }
        const auto lines = api::cart_reward_lines(core, cart_id);
        if (lines.ok()) loaded->reward_lines = lines.value();
        self->finish_loads(generation, std::move(*loaded));
      });
      // The cart's inner continuation finishes the load. Without this return, finish_loads() below
      // would run with no summary and mark the totals as failed.
      return;
    }
    if (const auto* bill = std::get_if<BillTarget>(&target)) {
      // A bill, like an online order further down, brings its figures with the target, so no
      // totals call is needed and the summary is set.
      loaded->summary = summary_of(bill->ticket);
      const auto lines = api::ticket_reward_lines(core, bill->ticket.id);
      if (lines.ok()) loaded->reward_lines = lines.value();
      if (bill->ticket.bill) {
        const auto can = api::can_waive_service_charge(core);
        loaded->can_waive = can.ok() && can.value();
      }
    } else {
      loaded->summary = summary_of(std::get<OnlineTarget>(target).order);
    }
    self->finish_loads(generation, std::move(*loaded));
  });
}

// Moves the loaded record into the model with a single signal. Session values come first, since a
// bill's own rates then replace some of them.
void CheckoutNotifier::finish_loads(quint64 generation, Loaded loaded) {
  if (generation != generation_) return;
  const auto session = api::current_session(deps_.core);
  // A failed reply and a reply without a session end the same way: empty currency, tax inclusive,
  // tax rate 0.
  const std::optional<cb::SessionSnapshot> snapshot =
      session.ok() ? session.value() : std::optional<cb::SessionSnapshot>();
  currency_ = snapshot ? snapshot->currency_code : QString();
  tax_inclusive_ = snapshot ? snapshot->tax_inclusive : true;
  tax_rate_ = snapshot ? snapshot->tax_rate : 0.0;
  service_charge_rate_ = 0.0;
  const auto config = api::device_config(deps_.core);
  branch_name_ = config.ok() ? config.value().branch_name.value_or(QString()) : QString();
  // A bill is charged under the policy it was priced with, so its rates win over the session's.
  // Without a breakdown the session's tax stays and the service rate remains 0.
  if (const auto* bill = std::get_if<BillTarget>(&*target_); bill && bill->ticket.bill) {
    bill_policy_ = bill->ticket.bill;
    tax_inclusive_ = bill_policy_->tax_inclusive;
    service_charge_rate_ = bill_policy_->service_charge_rate;
    tax_rate_ = bill_policy_->tax_rate;
  }
  can_waive_service_ = loaded.can_waive;
  methods_ = loaded.methods;
  org_logo_path_ = loaded.logo;
  reward_lines_ = loaded.reward_lines;
  error_ = loaded.methods_error;
  if (loaded.summary) {
    summary_ = *loaded.summary;
    // Set only once a total is known. recompute() and reread_bill() leave a bill alone until then.
    loaded_ = true;
  } else {
    // No total was read: a sheet showing 0 must not be chargeable, so it stays loading.
    totals_failed_ = true;
    error_ = loaded.totals_error;
  }
  recompute();
  emit changed();
}

// Works out the total first and the tender from it. It does not signal changed(), which is left to
// the callers, so they can run it more than once around a step that depends on the total.
void CheckoutNotifier::recompute() {
  // The bill's summary with the service waived, from the core; the loaded one otherwise.
  if (const auto* bill = target_ ? std::get_if<BillTarget>(&*target_) : nullptr; bill && loaded_) {
    // Starts again from the ticket and not from summary_, so that taking back a waiver, discount
    // or reward returns to the bill's own figures.
    CheckoutSummary next = summary_of(bill->ticket);
    const BillDiscountArgs discount = bill_discount_args();
    // The core is asked only when something alters the price. If it fails or returns no bill, the
    // ticket's own figures stand.
    if (waive_service_ || discount.kind || !redemptions_.isEmpty()) {
      const auto priced = api::bill_with_rewards(deps_.core, bill->ticket.id, redemptions_, discount.kind,
                                                 discount.value, waive_service_);
      if (priced.ok() && priced.value()) next = summary_of(*priced.value());
    }
    summary_ = next;
  }
  const CheckoutFacts f = facts();
  const bool breakdown_known = !(f.kind == TargetKind::bill && !std::get<BillTarget>(*target_).ticket.bill);
  // True when a service charge applies, otherwise when tax is exclusive. A rate of 0.1 with
  // inclusive tax gives true; waiving that service gives false; waiving it with exclusive tax
  // gives true again.
  const bool adds_on_top = service_charge_rate_ > 0 && !waive_service_ ? true : !tax_inclusive_;
  const auto answer = api::tender_summary(deps_.core, summary_.total_minor, tip_minor_, tip_is_cash(f), tendered_minor_,
                                          split_legs(split_amounts_), breakdown_known, adds_on_top);
  // Listeners of the tender hear of it only when a figure moved. If the core fails, the last
  // tender stays.
  if (answer.ok() && !(answer.value() == tender_)) {
    tender_ = answer.value();
    emit tenderChanged();
  }
}

void CheckoutNotifier::select_method(const QString& id) {
  selected_method_id_ = id;
  error_.reset();
  recompute();
  emit changed();
}

void CheckoutNotifier::set_tendered(qint64 amount) {
  tendered_minor_ = amount;
  error_.reset();
  recompute();
  emit changed();
}

// Both directions drop the legs and the record of which were typed, so going back to split starts
// blank.
void CheckoutNotifier::toggle_split() {
  touched_legs_.clear();
  auto_leg_.reset();
  split_mode_ = !split_mode_;
  split_amounts_.clear();
  error_.reset();
  recompute();
  emit changed();
}

// The bare write: no recompute, no signal, and the leg is not marked as typed. That lets the
// automatic fill use it without claiming the leg for the cashier.
void CheckoutNotifier::set_split(const QString& method, qint64 amount) {
  checkout::set_split_amount(split_amounts_, method, amount);
  error_.reset();
}

// Typing claims the leg, then the core may name another leg for the remainder. With a total of
// 10000 and 6000 typed on one method, an answer of 4000 on a second method is written there, and
// that method becomes auto_leg_.
void CheckoutNotifier::set_split_amount(const QString& method, qint64 amount) {
  if (!touched_legs_.contains(method)) touched_legs_.append(method);
  if (auto_leg_ == method) auto_leg_.reset();
  // Written before the core is asked, because facts() copies the amounts and would otherwise send
  // the old ones.
  set_split(method, amount);
  const auto fill = api::split_auto_fill(deps_.core, summary_.total_minor, all_legs(facts()), touched_legs_, method);
  if (fill.ok() && fill.value()) {
    auto_leg_ = fill.value()->payment_method_id;
    set_split(fill.value()->payment_method_id, fill.value()->amount_minor);
  }
  recompute();
  emit changed();
}

// The leg becomes both typed and automatic: it goes to the core as one the cashier chose, yet
// refill_auto_leg() still adjusts it when the total moves.
void CheckoutNotifier::fill_split_rest(const QString& method) {
  if (!touched_legs_.contains(method)) touched_legs_.append(method);
  auto_leg_ = method;
  const auto rest = api::split_rest_here(deps_.core, summary_.total_minor, all_legs(facts()), method);
  if (rest.ok()) set_split(method, rest.value());
  recompute();
  emit changed();
}

// Reads summary_.total_minor, so recompute() has to run first for a new total, and again
// afterwards so the tender counts the new leg. Outside split mode, or with no automatic leg,
// nothing happens.
void CheckoutNotifier::refill_auto_leg() {
  if (!split_mode_ || !auto_leg_) return;
  const auto rest = api::split_rest_here(deps_.core, summary_.total_minor, all_legs(facts()), *auto_leg_);
  if (rest.ok()) set_split(*auto_leg_, rest.value());
}

void CheckoutNotifier::open_tip() {
  tip_open_ = true;
  emit changed();
}

// Closing the panel discards the amount and its method, so a tip no longer on view is not charged.
void CheckoutNotifier::close_tip() {
  tip_open_ = false;
  tip_minor_ = 0;
  tip_method_id_.reset();
  recompute();
  emit changed();
}

// The tip stays out of the summary's total and reaches the core as an argument of its own.
void CheckoutNotifier::set_tip(qint64 amount) {
  tip_minor_ = amount;
  recompute();
  emit changed();
}

void CheckoutNotifier::set_tip_method(const QString& id) {
  tip_method_id_ = id;
  recompute();
  emit changed();
}

// Turning the waiver on needs the permission read at load, but turning it off does not. For a cart
// or an online order the flag stays false.
void CheckoutNotifier::set_waive_service(bool waive) {
  if (waive && !can_waive_service_) return;
  const bool bill = target_ && kind_of(*target_) == TargetKind::bill;
  waive_service_ = bill && waive;
  recompute();  // the bill's total moves first
  refill_auto_leg();
  recompute();
  emit changed();
}

void CheckoutNotifier::attach_customer(const cb::CustomerView& customer) {
  if (!target_) return;
  customer_ = customer;
  // Another customer than the member's own takes the member (and the rewards) off the sale.
  if (loyalty_scan_) {
    const QString& member = loyalty_scan_->member.member_id;
    // The customer counts as the scanned member when either its own id or its linked member id
    // matches. A customer with no linked id compares as an empty string.
    if (customer.id != member && customer.member_id.value_or(QString()) != member) {
      loyalty_scan_.reset();
      reward_picks_.clear();
      loyalty_error_.reset();
      recompute_rewards();
      refill_auto_leg();
      recompute();
    }
  }
  remember_customer();
  emit changed();
}

// The same as taking the member off: the customer and any member go together.
void CheckoutNotifier::clear_customer() {
  if (!target_) return;
  clear_loyalty();
}

// The sale carries the customer chosen here; a bill is told at once.
void CheckoutNotifier::remember_customer() {
  // Marks the choice as made here, even when it is "nobody". Without the flag, a removed customer
  // would look like one never touched and the target's own would come back.
  customer_touched_ = true;
  // The reply is not looked at: the settle sends the customer again, through bill_settle().
  if (const auto* bill = std::get_if<BillTarget>(&*target_)) {
    (void)api::set_ticket_customer(deps_.core, bill->ticket.id,
                                   customer_ ? std::optional<QString>(customer_->id) : std::nullopt);
  }
}

// A choice made on this sheet wins, including an empty one. Otherwise the answer is the customer
// the target came with.
std::optional<QString> CheckoutNotifier::customer_id() const {
  if (!target_) return std::nullopt;
  if (customer_touched_) return customer_ ? std::optional<QString>(customer_->id) : std::nullopt;
  if (const auto* cart = std::get_if<CartTarget>(&*target_)) return cart->customer_id;
  if (const auto* bill = std::get_if<BillTarget>(&*target_)) return bill->ticket.customer_id;
  return std::get<OnlineTarget>(*target_).order.customer_id;
}

// Empty outside split mode. The core reads the sale as paid by one method when no legs are listed,
// so this is the one place that decides which form is sent.
QList<cb::CheckoutSplit> CheckoutNotifier::legs_sent() const {
  return split_mode_ ? split_legs(split_amounts_) : QList<cb::CheckoutSplit>{};
}

void CheckoutNotifier::show_failure(const cb::VeltoError* e) {
  error_ = text_of(e);
  // Signing in again is asked for only while a session still exists. With none, or without shared
  // state, just the error is shown.
  if (e && e->kind == cb::VeltoError::Kind::Unauthenticated && deps_.shared) {
    const auto session = api::current_session(deps_.core);
    if (session.ok() && session.value()) deps_.shared->reauth_request()->bump();
  }
}

// Everything a bill's settle sends, by name: the one record the charge's settle step takes.
struct BillSettle {
  QString ticket_id, till_id, method_id;
  // Left empty, not 0, when there is no cash tendered or no tip.
  std::optional<qint64> tendered_minor, tip_minor;
  std::optional<QString> tip_method_id;
  std::optional<QString> discount_id, discount_kind;
  std::optional<double> discount_value;
  std::optional<QString> loyalty_member_id;  // only when the sale redeems something
  QList<cb::CheckoutRedemption> redemptions;
  QList<cb::CheckoutSplit> legs;
  bool waive_service = false;
  std::optional<cb::ApprovalView> discount_approval;
  std::optional<QString> customer_id;
};

namespace {

// The core call takes its arguments by position, and neighbours such as the ticket, till and
// method ids share a type. A swap here would compile, so keep the order when adding a field.
QFuture<cb::Reply<std::optional<QString>>> settle(const cb::CoreHandle& core, const BillSettle& s) {
  return api::settle_ticket(core, s.ticket_id, s.till_id, s.method_id, s.tendered_minor, s.tip_minor, s.tip_method_id,
                            s.discount_id, s.discount_kind, s.discount_value, s.loyalty_member_id, s.redemptions, s.legs,
                            s.waive_service, s.discount_approval, s.customer_id);
}

}  // namespace

// One charge as it runs: the model it belongs to (it may go first), the future a second tap gets,
// and what every outcome of it starts from.
struct CheckoutNotifier::ChargeRun {
  QPointer<CheckoutNotifier> self;
  std::shared_ptr<bool> alive;
  std::shared_ptr<QPromise<void>> promise;
  int serial = 0;
  TargetKind kind = TargetKind::cart;
  cb::CoreHandle core;
  std::optional<QString> legs_label;  // a sale of two or more legs names each
  bool drawer_cash = false;           // any cash taken opens the drawer
  // Values taken from the model at the start of the charge. The three charge paths copy this and
  // add what their answer brings.
  ChargeOutcome base;

  // The flag is tested before the pointer, since it turns false earlier during destruction. Test
  // this before each use of self.
  bool live() const { return *alive && self; }

  // After a failure: the error shown, the guard released, every choice kept. A refused bill is read
  // again first: when it changed meanwhile (or closed), that is what the sheet says.
  void failed(const cb::VeltoError* failure) const {
    // Copied because the pointer refers into the reply, which may be gone by the time the bill has
    // been read again.
    const std::optional<cb::VeltoError> refusal = failure ? std::optional<cb::VeltoError>(*failure) : std::nullopt;
    auto finish = [run = *this, refusal](bool bill_moved) {
      if (run.live()) {
        CheckoutNotifier* model = run.self;
        // A bill that moved explains the refusal by itself: its notice is already set, so the
        // error is dropped and not shown beside it.
        if (bill_moved) {
          model->error_.reset();
        } else {
          model->show_failure(refusal ? &*refusal : nullptr);
        }
        // A refused sale that redeemed rewards: the member's balance and the lines are read again.
        if (!model->redemptions_.isEmpty()) model->refresh_loyalty_after_failure();
        model->placing_ = false;
        // Releases the guard only if it still belongs to this run. The future of a later charge,
        // or of one that already has an outcome, is left in place.
        if (model->running_ && model->running_serial_ == run.serial && !model->outcome_) model->running_.reset();
        emit model->changed();
      }
      // Outside the live() test, so a caller waiting on the future is released even when the model
      // has gone.
      run.promise->finish();
    };
    // placing_ stays true until the reread answers, so another tap in between gets the same future
    // and not a second settle.
    if (kind == TargetKind::bill && live()) return self->reread_bill(finish);
    finish(false);
  }

  void succeeded(ChargeOutcome outcome, bool kick_without_receipt) const {
    // A split sale's label replaces whatever label the path or the receipt gave.
    if (legs_label) outcome.payment_label = *legs_label;
    outcome.drawer_cash = drawer_cash;
    // The request to open the drawer holds only if cash was taken: a card bill queued offline asks
    // with true, and drawer_cash turns that to false.
    if (kick_without_receipt) kick_without_receipt = drawer_cash;
    // The outcome is stored before the promise finishes, because settled_outcome() looks for it as
    // soon as the future is done.
    if (live()) self->charged(std::move(outcome), kick_without_receipt);
    promise->finish();
  }

  // The receipt read back for an order id, quietly: without it the outcome keeps the state's figures.
  void with_receipt(ChargeOutcome o, const QString& order_id, qint64 total_without, QString created_without) const {
    frame::when(api::order_receipt_view(core, order_id), [run = *this, o, total_without, created_without](
                                                             const cb::Reply<cb::ReceiptView>& r) mutable {
      if (r.ok()) {
        const cb::ReceiptView& receipt = r.value();
        const bool bill = run.kind == TargetKind::bill;
        o.receipt = receipt;
        // A bill's receipt total leaves the tip out, so it is added: 5000 with a tip of 500 shows
        // 5500. An online order takes the receipt's total as it is.
        o.total_minor = receipt.total_minor + (bill ? receipt.tip_minor : 0);
        o.payment_label = receipt.payment_label;
        o.is_cash = receipt.is_cash;
        o.created_at = receipt.created_at;
        o.order_number = receipt.order_number;
        // A bill's change is the receipt's; a cash bill whose receipt carries none yet (a copy the
        // service has not answered for) keeps the change the tender gave.
        if (bill && (receipt.change_minor > 0 || !receipt.is_cash)) o.change_minor = receipt.change_minor;
      } else {
        if (const cb::VeltoError* e = r.error(); e && run.live() && run.self->deps_.shared) {
          run.self->deps_.shared->connectivity_refresh()->report_error(*e);
        }
        o.total_minor = total_without;
        o.created_at = std::move(created_without);
      }
      // With no receipt nothing will be printed, so the drawer has to be opened separately.
      // succeeded() withdraws that request when no cash was taken.
      const bool without_receipt = !o.receipt;
      run.succeeded(std::move(o), without_receipt);
    });
  }
};

QFuture<void> CheckoutNotifier::charge() {
  // The guard against charging twice. It stays set after a success until the next start(), so a
  // late tap gets the finished future and makes no new sale.
  if (running_) return *running_;
  if (!target_ || !can_charge()) return done_future();
  // One snapshot, taken before placing_ is set, serves the whole charge, so the method, cash flag
  // and amounts agree with each other.
  const CheckoutFacts f = facts();
  const std::optional<QString> method = sale_method_id(f);
  if (!method) return done_future();
  const TargetKind kind = kind_of(*target_);
  // Refused before a run exists: running_ stays empty, and the cashier can charge again once a
  // till is set.
  if (kind == TargetKind::bill && !till_id_) {
    error_ = cb::UiText::of_key(QStringLiteral("waiter.need_shift"));
    emit changed();
    return done_future();
  }
  placing_ = true;
  error_.reset();
  bill_notice_ = BillNotice::none;
  ChargeRun run = begin_run(f, kind);
  const QFuture<void> out = run.promise->future();
  // Stored before the signal and before the call goes out. A listener that charges again then
  // meets the guard, and failed() finds a future to release however early the answer comes.
  running_ = out;
  running_serial_ = run.serial;
  emit changed();

  // A copy, because rereading the bill writes into target_ while the charge may still be using its
  // ticket.
  const ChargeTarget target = *target_;
  if (const auto* cart = std::get_if<CartTarget>(&target)) {
    charge_cart(std::move(run), cart->cart_id, checkout_input(f, *method));
  } else if (const auto* bill = std::get_if<BillTarget>(&target)) {
    charge_bill(std::move(run), *bill, bill_settle(f, bill->ticket.id, *method), method_named(*method, f));
  } else {
    charge_online(std::move(run), std::get<OnlineTarget>(target).order, *method, method_named(*method, f));
  }
  // Returns the local future and not running_, which a quick failure may already have emptied.
  return out;
}

CheckoutNotifier::ChargeRun CheckoutNotifier::begin_run(const CheckoutFacts& f, TargetKind kind) {
  ChargeRun run;
  run.self = this;
  run.alive = alive_;
  run.promise = std::make_shared<QPromise<void>>();
  // Started here so that the future counts as running until the run's end finishes it.
  run.promise->start();
  // start() does not set this counter back, so serials differ between sheets as well, and an
  // answer from an earlier sale can be told apart.
  run.serial = ++charges_;
  run.kind = kind;
  run.core = deps_.core;
  run.legs_label = split_mode_ ? split_payment_label(methods_, split_amounts_) : std::optional<QString>();
  // The drawer opens for any cash taken: the sale's own cash, a cash leg of a split, a cash tip.
  run.drawer_cash = split_mode_ ? false : is_cash(f);
  for (const auto& leg : legs_sent()) {
    for (const auto& m : methods_) {
      // A leg must carry an amount to count: 6000 by card and 4000 in cash opens the drawer, while
      // a cash leg of 0 does not.
      if (m.id == leg.payment_method_id && m.is_cash && leg.amount_minor > 0) run.drawer_cash = true;
    }
  }
  if (tip_minor_ > 0 && tip_is_cash(f)) run.drawer_cash = true;
  run.base.target = *target_;
  run.base.currency = currency_;
  run.base.serial = run.serial;
  // The member awarded at once by "Add points": the card scanned, else the member customer on the sale.
  if (loyalty_scan_) run.base.loyalty_member_id = loyalty_scan_->member.member_id;
  else if (const std::optional<QString> own = customer_id(); customer_ && own && customer_->id == *own)
    run.base.loyalty_member_id = customer_->member_id;
  run.base.loyalty_enabled = loyalty_enabled_;
  return run;
}

cb::CheckoutInput CheckoutNotifier::checkout_input(const CheckoutFacts& f, const QString& method) const {
  const bool cash = is_cash(f);
  cb::CheckoutInput input;
  input.payment_method_id = method;
  // Sent only for a sale paid wholly by one cash method. An amount typed before switching to card
  // or to split goes out as 0.
  input.amount_tendered_minor = split_mode_ || !cash ? 0 : tendered_minor_;
  input.tip_minor = tip_minor_;
  input.tip_payment_method_id = tip_minor_ > 0 ? effective_tip_method_id(f) : std::optional<QString>();
  input.note = std::nullopt;
  for (const auto& leg : legs_sent()) input.splits.append({leg.payment_method_id, leg.amount_minor});
  input.dine_in = dine_in_;
  input.customer_id = customer_id();
  // The order and its receipt record carry the attached customer's name.
  if (customer_ && input.customer_id && customer_->id == *input.customer_id && !customer_->name.trimmed().isEmpty())
    input.customer_name = customer_->name.trimmed();
  // The member goes with the sale only when it redeems something.
  input.redemptions = redemptions_;
  if (loyalty_scan_ && !redemptions_.isEmpty()) input.loyalty_member_id = loyalty_scan_->member.member_id;
  return input;
}

BillSettle CheckoutNotifier::bill_settle(const CheckoutFacts& f, const QString& ticket_id, const QString& method) const {
  // Unlike the cart's input, which sends 0, a bill leaves the tendered amount out when it is not
  // cash, is split, or is 0.
  const bool tendered = !split_mode_ && is_cash(f) && tendered_minor_ > 0;
  const BillDiscountArgs discount = bill_discount_args();
  BillSettle s;
  s.ticket_id = ticket_id;
  // The fallback is not reached from charge(), which refuses a bill that has no till.
  s.till_id = till_id_.value_or(QString());
  s.method_id = method;
  if (tendered) s.tendered_minor = tendered_minor_;
  if (tip_minor_ > 0) {
    s.tip_minor = tip_minor_;
    s.tip_method_id = effective_tip_method_id(f);
  }
  s.discount_id = discount.id;
  s.discount_kind = discount.kind;
  s.discount_value = discount.value;
  if (loyalty_scan_ && !redemptions_.isEmpty()) s.loyalty_member_id = loyalty_scan_->member.member_id;
  s.redemptions = redemptions_;
  s.legs = legs_sent();
  s.waive_service = waive_service_;
  s.discount_approval = bill_discount_approval_;
  s.customer_id = customer_id();
  return s;
}

CheckoutNotifier::MethodNamed CheckoutNotifier::method_named(const QString& method, const CheckoutFacts& f) const {
  MethodNamed named;
  for (const auto& m : methods_) {
    if (m.id == method) named = {m.label, m.is_cash};
  }
  // Set after the loop, because the assignment inside replaces the whole record and would wipe it.
  // An id that is not in the list keeps the default label and flag.
  named.facts_cash = is_cash(f);
  return named;
}

// The answer is the receipt itself, so unlike the other two paths nothing has to be read back.
void CheckoutNotifier::charge_cart(ChargeRun run, const std::optional<QString>& cart_id, const cb::CheckoutInput& input) {
  frame::when(api::checkout(run.core, cart_id, input), [run, cart_id](const cb::Reply<cb::ReceiptView>& r) {
    if (!r.ok()) return run.failed(r.error());
    // Only a completed sale resets dine-in. After a refusal the cart keeps its setting for the
    // next try.
    if (run.live() && run.self->deps_.reset_dine_in) run.self->deps_.reset_dine_in(cart_id);
    const cb::ReceiptView& receipt = r.value();
    ChargeOutcome o = run.base;
    o.queued = receipt.queued_offline;
    // Total and tip are separate on the receipt and shown as one sum: 2500 with a tip of 300 gives
    // 2800.
    o.total_minor = receipt.total_minor + receipt.tip_minor;
    o.payment_label = receipt.payment_label;
    o.is_cash = receipt.is_cash;
    o.created_at = receipt.created_at;
    o.receipt = receipt;
    o.local_order_id = receipt.local_order_id;
    o.order_number = receipt.order_number;
    o.change_minor = receipt.change_minor;
    run.succeeded(std::move(o), false);
  });
}

void CheckoutNotifier::charge_bill(ChargeRun run, const BillTarget& bill, const BillSettle& settled,
                                   const MethodNamed& method) {
  ChargeOutcome o = run.base;
  o.payment_label = method.label;
  // In a split the sale's cash state does not describe the chosen method, so that method's own
  // flag is used.
  o.is_cash = split_mode_ ? method.is_cash : method.facts_cash;
  // Change is reported only when the tender calls it final. Otherwise it is 0 until a receipt says
  // more.
  o.change_minor = tender_.change_is_final ? tender_.change_minor : 0;
  o.table_id = bill.ticket.table_id;
  o.table_label = bill.table_label;
  // Due and time are fixed now, since tender_ may move before the answer. They stand in when the
  // sale is queued or its receipt cannot be read.
  const qint64 due = tender_.due_minor;
  const QString now = (deps_.now_utc ? deps_.now_utc() : frame::system_utc_now()).toString(Qt::ISODateWithMs);
  // The bill leaves the open bills with this settle, before its answer may come: that is no
  // news of a bill closed elsewhere, for its page wherever it is open.
  QPointer<frame::SharedState> shared = deps_.shared;
  if (shared) shared->facts()->mark_closing_here(bill.ticket.id);
  frame::when(settle(run.core, settled), [run, o, due, now, shared, ticket = bill.ticket.id](
                                             const cb::Reply<std::optional<QString>>& r) mutable {
    if (!r.ok()) {
      // Taken back before failed() rereads the bill, so that a bill closed elsewhere is no longer
      // hidden as this terminal's own doing.
      if (shared) shared->facts()->drop_closing_here(ticket);
      return run.failed(r.error());
    }
    if (!r.value()) {
      // Saved here, sent when the connection is back: no receipt to print.
      o.queued = true;
      o.total_minor = due;
      o.created_at = now;
      return run.succeeded(std::move(o), true);
    }
    o.order_id = r.value();
    run.with_receipt(std::move(o), *r.value(), due, now);
  });
}

void CheckoutNotifier::charge_online(ChargeRun run, const cb::DeliveryOrderView& order, const QString& method,
                                     const MethodNamed& named) {
  ChargeOutcome o = run.base;
  o.payment_label = named.label;
  o.is_cash = named.facts_cash;
  // A customer picked or cleared here that differs from the order's own goes to the finalised order.
  const bool tell_customer = customer_touched_ && customer_id() != order.customer_id;
  const std::optional<QString> customer = customer_id();
  frame::when(api::delivery_finalize(run.core, order.id, method),
              [run, o, order, tell_customer, customer](const cb::Reply<cb::DeliveryFinalizeView>& r) mutable {
                if (!r.ok()) return run.failed(r.error());
                o.order_id = r.value().order_id;
                // Quietly: the sale is made; a customer the service did not take leaves the order as it was.
                if (tell_customer) (void)api::attach_customer(run.core, r.value().order_id, customer);
                run.with_receipt(std::move(o), r.value().order_id, order.total_minor, order.created_at);
              });
}

// Looks in the open bills first and asks for the single ticket only if it is missing there. Each
// way out goes through finish, because a refused charge waits on it; false means nothing new to
// tell the cashier.
void CheckoutNotifier::reread_bill(std::function<void(bool moved)> done) {
  auto finish = [done](bool moved) {
    if (done) done(moved);
  };
  const auto* bill = target_ ? std::get_if<BillTarget>(&*target_) : nullptr;
  // Nothing to compare before the load is done, and a sheet with an outcome keeps the bill it
  // sold.
  if (bill == nullptr || !loaded_ || outcome_) return finish(false);
  QPointer<CheckoutNotifier> self(this);
  const quint64 generation = generation_;
  const QString id = bill->ticket.id;
  const cb::CoreHandle core = deps_.core;
  // The same checkout, before any sale: what was read may be taken in.
  auto current = [self, generation] { return self && self->generation_ == generation && !self->outcome_; };
  frame::when(api::list_open_tickets(core), [=](const cb::Reply<QList<cb::TicketView>>& listed) {
    if (!current() || !listed.ok()) return finish(false);
    for (const cb::TicketView& t : listed.value()) {
      if (t.id == id) return finish(self->take_bill(t));
    }
    // Gone from the open bills: closed only when it reads back settled or voided (a bill read
    // again under its service id, or one not on this terminal, is left as it was).
    frame::when(api::get_open_ticket(core, id), [=](const cb::Reply<cb::TicketView>& one) {
      if (!current() || !one.ok()) return finish(false);
      finish(self->take_bill(one.value()));
    });
  });
}

// Takes a fresh copy of the ticket into the sheet. The result is true when the cashier must be
// told: the bill has just been found closed, or its total differs.
bool CheckoutNotifier::take_bill(const cb::TicketView& ticket) {
  auto* bill = target_ ? std::get_if<BillTarget>(&*target_) : nullptr;
  if (bill == nullptr) return false;
  if (ticket.status == QLatin1String("settled") || ticket.status == QLatin1String("voided")) {
    // Already announced, so neither a second signal nor a second "moved". A refusal that follows
    // then shows its own error.
    if (bill_notice_ == BillNotice::closed) return false;
    bill_notice_ = BillNotice::closed;
    emit changed();
    return true;
  }
  if (bill->ticket == ticket) return false;
  // Compared before the old ticket is overwritten. Going from 8000 to 6500 counts as moved, while
  // a change that leaves the total alone is taken in without a notice.
  const bool moved = summary_of(ticket).total_minor != summary_of(bill->ticket).total_minor;
  bill->ticket = ticket;
  if (ticket.bill) {
    bill_policy_ = ticket.bill;
    tax_inclusive_ = ticket.bill->tax_inclusive;
    service_charge_rate_ = ticket.bill->service_charge_rate;
    tax_rate_ = ticket.bill->tax_rate;
  }
  const auto lines = api::ticket_reward_lines(deps_.core, ticket.id);
  if (lines.ok()) reward_lines_ = lines.value();
  if (moved) bill_notice_ = BillNotice::changed;
  // The bill's total first, then the leg that carries the rest, then the tender on both.
  recompute_rewards();
  recompute();
  // The first recompute() has set the new total that this reads. The second makes the tender count
  // the adjusted leg.
  refill_auto_leg();
  recompute();
  emit changed();
  return moved;
}

// Runs after the refusal is on show and emits its own signal when the answer arrives, so the sheet
// does not wait for it.
void CheckoutNotifier::refresh_loyalty_after_failure() {
  if (!loyalty_scan_ || !target_) return;
  const quint64 generation = generation_;
  QPointer<CheckoutNotifier> self(this);
  const auto alive = alive_;
  frame::when(api::loyalty_refresh(deps_.core, loyalty_scan_->member.member_id),
           [self, alive, generation](const cb::Reply<cb::LoyaltyScanView>& r) {
             // A failure changes nothing; neither does an answer for an earlier checkout.
             if (!*alive || !self || self->generation_ != generation || !r.ok() || !self->target_) return;
             self->loyalty_scan_ = r.value();
             // Stays empty when the read fails or the target is an online order, and the lines
             // already held are then kept.
             std::optional<QList<cb::RewardLineInput>> lines;
             if (const auto* cart = std::get_if<CartTarget>(&*self->target_)) {
               const auto read = api::cart_reward_lines(self->deps_.core, cart->cart_id);
               if (read.ok()) lines = read.value();
             } else if (const auto* bill = std::get_if<BillTarget>(&*self->target_)) {
               const auto read = api::ticket_reward_lines(self->deps_.core, bill->ticket.id);
               if (read.ok()) lines = read.value();
             }
             if (lines) self->reward_lines_ = *lines;
             self->recompute_rewards();
             self->refill_auto_leg();
             self->recompute();
             emit self->changed();
           });
}

// Waits for the charge in progress, or answers at once if there is none. The result is empty when
// the charge failed or the model has gone.
QFuture<std::optional<ChargeOutcome>> CheckoutNotifier::settled_outcome() {
  QPointer<CheckoutNotifier> self(this);
  QFuture<void> running = running_.value_or(done_future());
  return frame::mapped(running, [self, alive = alive_]() -> std::optional<ChargeOutcome> {
    if (!*alive || !self || !self->outcome_) return std::nullopt;
    ChargeOutcome outcome = *self->outcome_;
    // Filled in when asked, because the stored outcome is older than the print and does not follow
    // it. The job itself is handed over only while it still runs.
    outcome.print_state = self->print_state_;
    if (self->print_state_ == PrintState::printing) outcome.print_job = self->print_job_;
    return outcome;
  });
}

QList<cb::CashQuickTenderView> CheckoutNotifier::quick_tenders() const {
  const auto tiles = api::cash_quick_tenders(deps_.core, tender_.cash_due_minor, currency_);
  return tiles.ok() ? tiles.value() : QList<cb::CashQuickTenderView>{};
}

// set_tendered() recomputes before the charge begins, so the change and the amount sent both rest
// on the exact cash due.
QFuture<void> CheckoutNotifier::charge_exact() {
  if (!can_charge_exact()) return done_future();
  set_tendered(tender_.cash_due_minor);
  return charge();
}

// Stores the outcome and signals before any printing starts, so the sheet shows the sale as done
// without waiting for the printer.
void CheckoutNotifier::charged(ChargeOutcome outcome, bool kick_without_receipt) {
  // Serial and receipt are taken out first, because the outcome is moved into the model on the
  // way.
  const int serial = outcome.serial;
  const std::optional<cb::ReceiptView> receipt = outcome.receipt;
  outcome_ = std::move(outcome);
  placing_ = false;
  // Without a timer source no print can be limited, so none starts.
  print_state_ = receipt && deps_.timers != nullptr ? PrintState::printing : PrintState::idle;
  emit changed();
  if (deps_.refresh_shell) deps_.refresh_shell();
  if (deps_.shared) deps_.shared->ticks()->drawer()->bump();
  // Both the print and the drawer call need the timers, so without them the method ends here.
  if (deps_.timers == nullptr) return;
  if (receipt) {
    QPointer<CheckoutNotifier> self(this);
    const auto alive = alive_;
    // The job hands its state on after the model took it: the done card attaches to it.
    print_job_ = frame::mapped(print_receipt_view(deps_.core, deps_.printer, *deps_.timers, *receipt, outcome_->drawer_cash),
                               [self, alive, serial](PrintState state) {
                       // A print that ends after the sheet has moved on to another sale leaves
                       // that sale's state alone. The state is still returned, for whoever holds
                       // this job.
                       if (!*alive || !self || !self->outcome_ || self->outcome_->serial != serial) return state;
                       self->print_state_ = state;
                       emit self->changed();
                       return state;
                     });
  } else if (kick_without_receipt) {
    // A sale that took cash without a receipt (a settlement queued offline) still opens the drawer.
    open_cash_drawer(deps_.core, deps_.printer, *deps_.timers);
  }
}

}  // namespace velto::ui::checkout
