// Bodies of the checkout, approval, customer, loyalty, refund and void calls.
#include "core/bridge/gen/api.h"
#include "core/cart/discount_acts.h"
#include "core/checkout/order_receipt.h"
#include "core/checkout/payment_method_views.h"
#include "core/checkout/refund_method_plan.h"
#include "core/checkout/refund_order.h"
#include "core/checkout/tenders.h"
#include "core/checkout/void_order.h"
#include "core/core.h"
#include "core/customers/customer_directory.h"
#include "core/ledger_ops/order_act_context.h"
#include "core/ledger_ops/order_detail_view.h"
#include "core/ledger_ops/refundable_lines.h"
#include "core/ledger_ops/order_refunds.h"
#include "core/ledger_ops/order_search.h"
#include "core/loyalty/loyalty_award.h"
#include "core/loyalty/loyalty_lookup.h"
#include "core/loyalty/loyalty_views.h"
#include "core/loyalty/reward_board.h"
#include "core/menu/payment_methods.h"
#include "core/session/core_can.h"
#include "core/session/order_act.h"
#include "core/sync/scheduler.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/loyalty_wiring.h"
#include "core/wiring/ticket_bill_wiring.h"
#include "core/wiring/till_wiring.h"
#include "rules/money.h"

namespace velto::bridge::api {

namespace {

// What the ledger knows of a sale before a void or refund of it, for the signed-in user (an empty
// id when nobody is), and the key its approval is issued for (the ledger's, else the id as
// given); the session is copied out before the ledger is asked.
session::SaleFacts sale_facts(Core& core, std::string_view order_id) {
  const auto snapshot = core.session().snapshot();
  // The time passed in includes the clock skew, as it does for the refund and void themselves, so
  // the sale's age is judged by the same corrected clock as the act that follows.
  const auto context = ledger_ops::order_act_context(core.store(), order_id, snapshot ? snapshot->user_id : "",
                                                     core.now_with_clock_skew());
  // A sale with ledger key "K7" asked for as "A1" gives "K7"; with no key known, "A1" itself is
  // used. Deciding and approving both take their facts from here, so they speak of the same sale
  // under the same key.
  return session::SaleFacts{context.own, context.age_minutes, context.key.value_or(std::string(order_id))};
}

// Packs the three optional parts as given, with no check that they fit together. Approval, preview
// and decision of a bill discount share it, so the same arguments describe the same discount in
// each of them.
checkout::BillDiscountChoice bill_choice(std::optional<std::string> preset_id, std::optional<std::string> discount_type,
                                         std::optional<double> discount_value) {
  return checkout::BillDiscountChoice{std::move(preset_id), std::move(discount_type), discount_value};
}

// A loyalty call over the core's session, REST configuration and sleeper, in its locale.
template <class Body>
auto with_loyalty_context(Core& core, Body&& body) {
  ::velto::api::RestCheckoutCloud cloud = checkout_cloud(core);
  // The cloud is a local and the context a temporary, so body must finish its call before
  // returning and must not keep the context for later work.
  return body(loyalty::LoyaltyCallContext{core.session(), cloud, core.sleeper(), core.current_locale()});
}

// A queued refund or void: the drain is asked for once the command is in the outbox.
Result<void> queued(Core& core, Result<void> done) {
  // The command has already run by now, as it is evaluated as the argument to this function. A
  // failed one asks for no sync, and its error goes back unchanged. Success means that the command
  // is queued, not that the server has accepted it.
  if (done) core.scheduler().request_sync_soon();
  return done;
}

// The three public refund calls end here and differ in the lines and approval they put into the
// input, so a change to timing, queuing or locale reaches them together.
Result<void> refund(Core& core, checkout::RefundOrderInput input) {
  return queued(core, checkout::refund_order(core.store(), core.session(), core.net(), input, core.now_with_clock_skew(),
                                             core.clock_skew()->load(), core.current_locale()));
}

// Unlike a refund, a void is not given the network object; it works from the store and session,
// then asks for a sync in the same way.
Result<void> void_sale(Core& core, checkout::VoidOrderInput input) {
  return queued(core, checkout::void_order(core.store(), core.session(), input, core.now_with_clock_skew(),
                                           core.clock_skew()->load(), core.current_locale()));
}

}  // namespace

// Takes the same discount arguments as decide_bill_discount, plus the PIN. Pass the values the
// decision was made on, or the approval will be for a different discount.
Result<::velto::api::ApprovalView> approve_bill_discount(Core& core, std::string pin, std::string ticket_id,
                                                std::optional<std::string> preset_id,
                                                std::optional<std::string> discount_type,
                                                std::optional<double> discount_value) {
  return velto::approve_bill_discount(core, pin, ticket_id,
                                      bill_choice(std::move(preset_id), std::move(discount_type), discount_value));
}

// The approval returned is what refund_order_approved, refund_order_lines_approved and
// void_order_approved accept. It is issued for the key from sale_facts, which may differ from the
// order_id given here.
Result<::velto::api::ApprovalView> approve_order_act(Core& core, std::string pin, std::string act, std::string order_id,
                                                     std::optional<std::int64_t> amount_minor) {
  return session::approve_order_act(core.session(), core.store(), core.current_locale(), pin, act, amount_minor,
                                    sale_facts(core, order_id));
}

Result<::velto::api::ApprovalView> approve_discount(Core& core, std::string pin, std::optional<std::string> table_id,
                                           std::string kind, std::optional<std::string> preset_id,
                                           std::optional<std::int64_t> amount_minor,
                                           std::optional<std::int64_t> percent_bps) {
  // No table and an empty table id become the same thing here, the empty string. decide_discount
  // does the same, so a decision and its approval look at the same cart.
  return cart::approve_discount(cart_env(core), pin, table_id.value_or(""), kind, preset_id, amount_minor, percent_bps);
}

// There are two answers to read: a failed Result is an error, while a successful one still carries
// a true or false that the caller must look at.
Result<bool> attach_customer(Core& core, std::string order_id, std::optional<std::string> customer_id) {
  return velto::attach_customer(core, order_id, customer_id);
}

// Returns a plain view and not a Result, so a caller has no separate error to handle and must
// judge the outcome from the preview's own contents.
checkout::BillDiscountPreview bill_discount_preview(Core& core, std::string ticket_id, std::optional<std::string> preset_id,
                                                    std::optional<std::string> discount_type,
                                                    std::optional<double> discount_value) {
  return velto::bill_discount_preview(core, ticket_id,
                                      bill_choice(std::move(preset_id), std::move(discount_type), discount_value));
}

// Three outcomes are possible: an error, success without a bill, and success with one. Test the
// Result first and then the optional inside it. The redemptions have the type that
// reward_redemptions produces, so its list can be passed straight in.
Result<std::optional<ledger::TicketBillView>> bill_with_rewards(Core& core, std::string ticket_id,
                                                                std::vector<loyalty::CheckoutRedemption> redemptions,
                                                                std::optional<std::string> discount_type,
                                                                std::optional<double> discount_value, bool waive_service) {
  return velto::bill_with_rewards(core, ticket_id, redemptions, discount_type, discount_value, waive_service);
}

std::vector<checkout::CashQuickTenderView> cash_quick_tenders(Core&, std::int64_t total_minor, std::string currency_code) {
  return checkout::cash_quick_tenders_for(total_minor, currency_code);
}

Result<::velto::api::ReceiptView> checkout(Core& core, std::optional<std::string> table_id, checkout::CheckoutInput input) {
  // The table id stays optional here, unlike in the discount calls, so charge can still tell no
  // table from an empty id. The input is moved and must not be read afterwards. This function's
  // name does not hide the checkout namespace, because a name before :: is looked up among
  // namespaces and types, not functions.
  return charge(core, table_id, std::move(input));
}

loyalty::LoyaltyScanInput classify_loyalty_input(Core&, std::string text) { return loyalty::classify_loyalty_input(text); }

Result<customers::CustomerView> create_customer(Core& core, std::string name, std::optional<std::string> phone) {
  return velto::create_customer(core, name, phone);
}

Result<std::vector<customers::CustomerAddressView>> customer_addresses(Core& core, std::string customer_id) {
  return velto::customer_addresses(core, customer_id);
}

// An unknown customer need not be an error: the inner optional can be empty in a successful
// Result. The same holds for customer_for_member and order_customer, which differ in the id they
// search by.
Result<std::optional<customers::CustomerView>> customer_by_id(Core& core, std::string customer_id) {
  return customers::customer_by_id(core.store(), core.session(), core.current_locale(), customer_id);
}

Result<std::optional<customers::CustomerView>> customer_for_member(Core& core, std::string member_id) {
  return customers::customer_for_member(core.store(), core.session(), core.current_locale(), member_id);
}

// Asks for no PIN and gives a decision, not an approval; approve_bill_discount is the call that
// turns a PIN into one.
session::ActDecisionView decide_bill_discount(Core& core, std::string ticket_id, std::optional<std::string> preset_id,
                                              std::optional<std::string> discount_type,
                                              std::optional<double> discount_value) {
  return velto::decide_bill_discount(core, ticket_id,
                                     bill_choice(std::move(preset_id), std::move(discount_type), discount_value));
}

session::ActDecisionView decide_order_act(Core& core, std::string act, std::string order_id,
                                          std::optional<std::int64_t> amount_minor) {
  // Facts are gathered afresh on each call, so the sale's age moves on between a decision and a
  // later approval. A sale near an age limit can be judged differently the second time.
  return session::decide_order_act(core.session(), core.current_locale(), act, amount_minor, sale_facts(core, order_id));
}

session::ActDecisionView decide_discount(Core& core, std::optional<std::string> table_id, std::string kind,
                                         std::optional<std::string> preset_id, std::optional<std::int64_t> amount_minor,
                                         std::optional<std::int64_t> percent_bps) {
  return cart::decide_discount(cart_env(core), table_id.value_or(""), kind, preset_id, amount_minor, percent_bps);
}

Result<ledger_ops::OrderRefundsView> list_order_refunds(Core& core, std::string order_id) {
  return ledger_ops::order_refunds(core.store(), core.session(), core.net(), order_id);
}

// Takes no branch scope, so it can differ from available_payment_methods, which also passes the
// scope ids for the current core.
Result<std::vector<checkout::PaymentMethodView>> list_payment_methods(Core& core) {
  return checkout::build_payment_method_views(core.store(), core.current_locale());
}

// The till's own ledger is filled in the background; the refunds read is what the terminal holds.
Result<ledger_ops::TillRefundsView> list_till_refunds(Core& core, std::string till_id) {
  // The read below does not wait for this fill, so the first answer for a till can hold fewer
  // refunds than a later one. Callers that need the full list should ask again once the fill is
  // done.
  ensure_till_ledger(core, till_id);
  return ledger_ops::till_refunds_local(core.store(), till_id);
}

Result<loyalty::LoyaltyAwardOutcome> loyalty_award(Core& core, std::optional<std::string> order_id,
                                                   std::optional<std::string> order_key, std::string sold_at,
                                                   std::optional<std::string> token, std::optional<std::string> phone,
                                                   std::optional<std::string> customer_id) {
  // Filled by position, and five of the six fields are optional strings, so two swapped arguments
  // would still compile. Keep this order in step with AwardArgs.
  return velto::loyalty_award(core, loyalty::AwardArgs{std::move(order_id), std::move(order_key), std::move(sold_at),
                                                       std::move(token), std::move(phone), std::move(customer_id)});
}

// Both times come from the caller and the core's clock is not consulted, so the answer is as good
// as the now passed in.
bool loyalty_award_window_open(Core&, std::string sold_at, std::string now) {
  return loyalty::award_window_is_open(sold_at, now);
}

Result<loyalty::LoyaltyScanView> loyalty_lookup(Core& core, std::optional<std::string> token,
                                                std::optional<std::string> phone) {
  // Token and phone are both optional and are handed on as they are, even when both are missing;
  // no preference between them is set at this level.
  return with_loyalty_context(core, [&](const loyalty::LoyaltyCallContext& context) {
    return loyalty::loyalty_lookup(context, token, phone);
  });
}

// Goes by customer id where loyalty_lookup goes by token or phone, and returns the same view, so a
// caller can replace an earlier scan with the refreshed one.
Result<loyalty::LoyaltyScanView> loyalty_refresh(Core& core, std::string customer_id) {
  return with_loyalty_context(core, [&](const loyalty::LoyaltyCallContext& context) {
    return loyalty::loyalty_refresh(context, customer_id);
  });
}

Result<loyalty::LoyaltyProgrammeView> loyalty_settings(Core& core) { return velto::loyalty_settings(core); }

Result<std::optional<customers::CustomerView>> order_customer(Core& core, std::string order_id) {
  return customers::order_customer(core.store(), core.session(), core.current_locale(), order_id);
}

Result<std::vector<std::string>> order_phone_keys(Core& core, std::vector<std::string> order_ids) {
  return customers::order_phone_keys(core.store(), core.session(), order_ids);
}

// Yields the same receipt type as checkout, so a past sale and one just charged can go through the
// same display code. order_detail is the separate call for the fuller order view type.
Result<::velto::api::ReceiptView> order_receipt_view(Core& core, std::string order_id) {
  return checkout::load_order_detail(core.store(), core.session(), core.net(), order_id, core.current_locale());
}

std::string payment_method_label(Core& core, std::string code) {
  // The cached methods are fetched from the store on each call, so a screen that labels many rows
  // pays for that once per row. The label follows the core's locale at that moment.
  return menu::lookup_payment_method_label(menu::cached_payment_methods(core.store()), code, core.current_locale());
}

// The sale's method and creation time are taken from the caller and not looked up by order id, so
// they must belong to the sale being refunded or the plan will fit another one.
Result<checkout::RefundMethodPlan> refund_method_plan(Core& core, std::string sale_payment_method,
                                                      std::string sale_created_at) {
  return checkout::refund_method_plan(core.store(), sale_payment_method, sale_created_at, core.current_locale());
}

Result<void> refund_order(Core& core, std::string order_id, std::int64_t amount_minor, std::string method,
                          std::string reason, std::optional<std::string> note) {
  // The empty braces mean no line picks and the nullopt no approval, so this is a refund by amount
  // alone. Method and reason are neighbouring strings; swapping them would still compile.
  return refund(core, checkout::RefundOrderInput{std::move(order_id), amount_minor, std::move(method), std::move(reason),
                                                 std::move(note), {}, std::nullopt});
}

Result<void> refund_order_approved(Core& core, std::string order_id, std::int64_t amount_minor, std::string method,
                                   std::string reason, std::optional<std::string> note,
                                   std::optional<::velto::api::ApprovalView> approval) {
  return refund(core, checkout::RefundOrderInput{std::move(order_id), amount_minor, std::move(method), std::move(reason),
                                                 std::move(note), {}, std::move(approval)});
}

// The amount is passed on beside the lines and is not worked out from them here. If a caller drops
// a pick, it must lower amount_minor too: with picks worth 300 and 200, removing the second means
// sending 300, not 500.
Result<void> refund_order_lines_approved(Core& core, std::string order_id, std::int64_t amount_minor, std::string method,
                                         std::string reason, std::optional<std::string> note,
                                         std::vector<checkout::RefundLinePick> lines,
                                         std::optional<::velto::api::ApprovalView> approval) {
  return refund(core, checkout::RefundOrderInput{std::move(order_id), amount_minor, std::move(method), std::move(reason),
                                                 std::move(note), std::move(lines), std::move(approval)});
}

Result<std::vector<customers::CustomerView>> search_customers(Core& core, std::string query) {
  return customers::search_customers(core.store(), core.session(), core.current_locale(), query);
}

// The stock is not restored on a void: the flag travels for the UI's form and is not read.
Result<void> void_order(Core& core, std::string order_id, std::string reason, std::optional<std::string> note, bool) {
  // Same path as void_order_approved, with nullopt where that call passes the approval.
  return void_sale(core, checkout::VoidOrderInput{std::move(order_id), std::move(reason), std::move(note), std::nullopt});
}

Result<void> void_order_approved(Core& core, std::string order_id, std::string reason, std::optional<std::string> note,
                                 bool, std::optional<::velto::api::ApprovalView> approval) {
  return void_sale(core, checkout::VoidOrderInput{std::move(order_id), std::move(reason), std::move(note),
                                                  std::move(approval)});
}

Result<std::vector<checkout::PaymentMethodView>> available_payment_methods(Core& core) {
  // The scope ids are read at the time of the call, so a list kept by the UI may be out of date
  // once the scope changes.
  return checkout::branch_payment_methods(core.store(), core.current_locale(), payment_scope_ids(core));
}

bool can_waive_service_charge(Core& core) { return session::can_waive_service_charge(core.session()); }

// Six amounts of the same type follow one another, so the compiler cannot catch a wrong order.
// They are passed on in the order declared here, with the total last.
bool sale_tax_inclusive(Core&, std::int64_t subtotal_minor, std::int64_t discount_minor,
                        std::int64_t service_charge_minor, std::int64_t delivery_fee_minor, std::int64_t tax_minor,
                        std::int64_t total_minor) {
  return rules::sale_tax_inclusive(subtotal_minor, discount_minor, service_charge_minor, delivery_fee_minor, tax_minor,
                                   total_minor);
}

// Works from its arguments without touching the core, so the UI can call it again after each
// change to the tip, cash or splits. The last two flags are adjacent bools and easily swapped by
// mistake.
checkout::TenderSummaryView tender_summary(Core&, std::int64_t total_minor, std::int64_t tip_minor, bool tip_is_cash,
                                           std::int64_t amount_tendered_minor,
                                           std::vector<checkout::CheckoutSplit> splits, bool total_is_final,
                                           bool adds_on_top) {
  return checkout::tender_summary_amounts(total_minor, tip_minor, tip_is_cash, amount_tendered_minor, splits,
                                          total_is_final, adds_on_top);
}

// An empty optional means there is no notice to show for the order. The answer comes from the
// store, without a network call being passed in.
std::optional<std::string> loyalty_refusal_note(Core& core, std::string order_id) {
  return loyalty::loyalty_refusal_notice(core.store(), core.current_locale(), order_id);
}

// Picks are held by the caller, not the core: toggle_reward gives back a new list, this call turns
// that list into a board to show, and reward_redemptions turns it into what the bill takes. Use
// the same lines throughout, or the picks may no longer match them.
loyalty::RewardBoardView reward_board(Core& core, std::vector<cart::RewardLineInput> lines,
                                      loyalty::LoyaltyScanView scan, std::vector<rules::RewardPick> picks) {
  return loyalty::check_reward_lines(lines, scan, picks, core.current_locale());
}

std::vector<loyalty::CheckoutRedemption> reward_redemptions(Core&, std::vector<cart::RewardLineInput> lines,
                                                            std::vector<rules::RewardPick> picks) {
  return loyalty::reward_redemptions_for(lines, picks);
}

// The list passed in is a copy and stays unchanged for the caller, who must keep the returned one
// or the toggle is lost. The line index refers to the lines sent in this same call, so it must be
// taken again after the cart changes.
std::vector<rules::RewardPick> toggle_reward(Core& core, std::vector<cart::RewardLineInput> lines,
                                             loyalty::LoyaltyScanView scan, std::vector<rules::RewardPick> picks,
                                             std::uint32_t line_index) {
  return loyalty::toggle_reward_pick(lines, scan, picks, line_index, core.current_locale());
}

Result<ledger_ops::OrderDetailView> order_detail(Core& core, std::string order_id) {
  return ledger_ops::load_order_detail_view(core.store(), core.session(), core.net(), order_id, core.current_locale());
}

// Also the source for refundable_line_shares, so a change in which lines are returned here changes
// the shares as well.
Result<std::vector<ledger_ops::RefundableLineView>> refundable_lines(Core& core, std::string order_id) {
  return ledger_ops::order_for_refund(core.store(), core.session(), core.net(), order_id, core.current_locale());
}

Result<ledger_ops::OrderSearchPage> search_orders(Core& core, std::optional<std::string> status,
                                                  std::optional<std::string> teller_name,
                                                  std::optional<std::string> payment_method,
                                                  std::optional<std::string> from, std::optional<std::string> to,
                                                  std::uint32_t page) {
  return ledger_ops::search_orders(core.store(), core.session(), core.net(), core.sleeper(),
                                   {status, teller_name, payment_method, from, to, page});
}

Result<ledger_ops::OrderRowPage> search_order_rows(Core& core, std::optional<std::string> status,
                                                  std::optional<std::string> teller_name,
                                                  std::optional<std::string> payment_method,
                                                  std::optional<std::string> from, std::optional<std::string> to,
                                                  std::uint32_t page) {
  // Runs the full search through the bridge call above, so both take the same filters and page
  // number and differ in the shape of the result. Each call is a new search, with nothing reused
  // from the other.
  auto found = search_orders(core, std::move(status), std::move(teller_name), std::move(payment_method), std::move(from),
                             std::move(to), page);
  // The error must be moved out before the page is touched, since a failed Result holds no page to
  // read.
  if (!found) return fail(std::move(found.error()));
  return ledger_ops::order_row_page(std::move(*found));
}

Result<std::vector<ledger_ops::RefundableLineShare>> refundable_line_shares(Core& core, std::string order_id) {
  // This is the whole order's list of refundable lines, not the ones picked for a refund. It is
  // then moved into the share calculation, so lines must not be read after the return expression
  // takes it.
  auto lines = refundable_lines(core, std::move(order_id));
  if (!lines) return fail(std::move(lines.error()));
  return ledger_ops::refundable_line_shares(std::move(*lines));
}

}  // namespace velto::bridge::api
