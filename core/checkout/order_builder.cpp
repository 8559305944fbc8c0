/*
 * Turns a cart and the cashier's checkout input into a PreparedOrder: the priced bill, the request
 * for the service and the receipt snapshot. build_order_from_cart runs the checks first, prices
 * the sale, fills the request piece by piece and fills the receipt last, because that reads the
 * finished request and bill. The first failure ends the build, and the half-filled order is
 * dropped with it. Lines are matched by their position in the cart throughout, so rewards, staff
 * drinks and deals depend on the cart's order staying fixed during the build. The order number is
 * put on afterwards by apply_order_ref.
 */
#include "core/checkout/order_builder.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <set>

#include "api/models/field_writers.h"
#include "base/time/datetime.h"
#include "core/cart/cart_totals.h"
#include "core/cart/order_items.h"
#include "core/checkout/order_request_pieces.h"
#include "core/checkout/receipt_lines.h"
#include "core/menu/payment_methods.h"
#include "core/text/utf8.h"
#include "rules/member.h"
#include "rules/text.h"

namespace velto::checkout {
namespace {

using Splits = std::span<const std::pair<std::string, std::int64_t>>;

// For ids the sale can do without: a malformed one becomes "absent" and the caller leaves the
// member out. Ids the sale needs go through parse_uuid_field, which fails instead.
std::optional<Uuid> uuid_in(std::string_view text) {
  auto id = Uuid::parse(text);
  return id ? std::optional<Uuid>(*id) : std::nullopt;
}

// Text made only of white space counts as none, so it reaches neither the request nor the receipt.
bool has_text(const std::optional<std::string>& text) {
  return text && !rules::trim_white_space(*text).empty();
}

// Every reward refusal uses the same field name, "loyalty", and differs only in its detail.
VeltoError loyalty_error(std::string detail) { return VeltoError::validation("loyalty", std::move(detail)); }

// i32 members of the request from 64-bit money; an out-of-range value names its member.
Result<json::Maybe<std::int32_t>> narrow32(std::int64_t v, std::string_view field) {
  // An amount of 2147483648, one above the 32-bit maximum, is refused here rather than cut down to
  // a wrong figure.
  auto n = api::to_minor32(v, field);
  if (!n) return fail(std::move(n.error()));
  return json::Maybe<std::int32_t>(*n);
}

// The redemptions accepted against the cart's lines: line index -> units.
Result<std::map<std::uint32_t, std::int64_t>> accept_redemptions(std::span<const loyalty::CheckoutRedemption> redemptions,
                                                                 std::span<const cart::CartLineView> lines) {
  std::map<std::uint32_t, std::int64_t> units;
  for (const loyalty::CheckoutRedemption& r : redemptions) {
    // This has to come first, since the next line indexes the cart with the same number. With 3
    // lines the valid indexes are 0 to 2.
    if (r.item_index >= lines.size()) return fail(loyalty_error("a reward names a line that is not in the cart"));
    const cart::CartLineView& line = lines[r.item_index];
    // Staff drinks, combos and lines with a deal cut already have a special price, so a reward on
    // top is refused with its own message.
    if (line.staff_drink) return fail(loyalty_error("a staff drink cannot also be taken as a reward"));
    if (line.kind == "combo") return fail(loyalty_error("Rewards can't be used inside a combo."));
    if (line.deal_cut_minor > 0) return fail(loyalty_error("This item is in a deal, so it can't also be a reward."));
    // Asking for 0 units is refused as well as asking for more than the quantity: a line of 2
    // accepts 1 or 2.
    if (r.units < 1 || r.units > line.qty) return fail(loyalty_error("a reward covers more units than the line holds"));
    // emplace does not overwrite an existing key and reports false, so a second reward on one line
    // is refused and not added to the first.
    if (!units.emplace(r.item_index, r.units).second) return fail(loyalty_error("one reward per line"));
  }
  return units;
}

}  // namespace

// The error carries the caller's field name, which tells a bad branch id from a bad till id.
Result<Uuid> parse_uuid_field(std::string_view text, std::string_view field) {
  auto id = Uuid::parse(text);
  if (!id) return fail(VeltoError::validation(std::string(field), "bad uuid"));
  return *id;
}

// Translates deals that name cart lines by key into deals that name them by position. A deal that
// cannot be expressed is left out, while a number too large for the request fails the whole order.
Result<std::optional<std::vector<api::DealApplicationInput>>> order_deals_from_cart(
    std::span<const cart::StoredApp> deals, std::span<const cart::CartLineView> lines) {
  std::vector<api::DealApplicationInput> out;
  for (const cart::StoredApp& deal : deals) {
    const std::optional<Uuid> rule = uuid_in(deal.deal_id);
    if (!rule) continue;
    api::DealApplicationInput input{.deal_rule_id = *rule};
    bool complete = true;
    for (const cart::StoredAppLine& dl : deal.lines) {
      const auto at = std::ranges::find(lines, dl.key, &cart::CartLineView::key);
      // One missing line drops the whole deal, not just that line; the flag carries this past the
      // inner loop to the `continue` below.
      if (at == lines.end()) {
        complete = false;
        break;
      }
      auto units = api::to_minor32(dl.units, "units");
      if (!units) return fail(std::move(units.error()));
      // The position in `lines` becomes the request's line index, so this span must be in the same
      // order as the lines the items are built from.
      input.lines.push_back(api::DealLineInput{static_cast<std::int32_t>(at - lines.begin()), *units});
    }
    if (!complete) continue;
    auto discount = narrow32(deal.discount, "discount");
    auto times = api::to_minor32(deal.times, "times");
    if (!discount) return fail(std::move(discount.error()));
    if (!times) return fail(std::move(times.error()));
    input.discount = *discount;
    input.times = *times;
    out.push_back(std::move(input));
  }
  // No usable deal gives an empty optional instead of an empty list.
  if (out.empty()) return std::optional<std::vector<api::DealApplicationInput>>{};
  return std::optional(std::move(out));
}

// Unknown and inactive methods both give nullopt, and each caller picks its own fallback.
std::optional<std::string> active_method_label(std::span<const menu::CachedPaymentMethod> methods,
                                               std::string_view id, std::string_view locale) {
  const menu::CachedPaymentMethod* m = find_payment_method_in(methods, id);
  if (m == nullptr || !m->is_active) return std::nullopt;
  // The label is looked up by the method's name; the id was needed only to find the method.
  return menu::lookup_payment_method_label(methods, m->name, locale);
}

// Joins the labels of the legs that took money, in the order given. Cash 500, Card 300, Cash 200
// and a third method at 0 give "Cash + Card".
std::optional<std::string> legs_payment_label(std::span<const menu::CachedPaymentMethod> methods,
                                              std::string_view locale, Splits splits) {
  std::vector<std::string> labels;
  for (const auto& [id, amount] : splits) {
    if (amount <= 0) continue;
    // A leg whose method is unknown or inactive shows its raw id, so the payment does not vanish
    // from the label.
    std::string label = active_method_label(methods, id, locale).value_or(id);
    // Repeats are found by label rather than id, so two methods with the same label appear once.
    if (std::ranges::find(labels, label) == labels.end()) labels.push_back(std::move(label));
  }
  // nullopt tells the caller that no leg took money, and it then names the chosen method instead.
  if (labels.empty()) return std::nullopt;
  std::string out = labels.front();
  for (std::size_t i = 1; i < labels.size(); ++i) out.append(" + ").append(labels[i]);
  return out;
}

// Unlike the joined label, repeats are kept here: every leg above 0 gets its own entry, since each
// has its own amount.
std::vector<api::ReceiptPaymentView> receipt_payment_lines(std::span<const menu::CachedPaymentMethod> methods,
                                                           std::string_view locale, Splits splits) {
  std::vector<api::ReceiptPaymentView> out;
  for (const auto& [id, amount] : splits) {
    if (amount <= 0) continue;
    out.push_back(api::ReceiptPaymentView{active_method_label(methods, id, locale).value_or(id), amount});
  }
  return out;
}

namespace {

using Rewards = std::map<std::uint32_t, std::int64_t>;  // reward units per cart line

// The cart's staff-drink lines, in cart order.
std::vector<cart::StaffDrinkLine> staff_drink_lines(std::span<const cart::CartLineView> lines) {
  // Each entry stores the line's index in the cart, which later finds both the mark and the
  // request item, so it must be built from the same lines.
  std::vector<cart::StaffDrinkLine> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto& mark = lines[i].staff_drink) {
      out.push_back(cart::StaffDrinkLine{static_cast<std::uint32_t>(i), lines[i].qty, lines[i].line_total_minor,
                                         mark->covered_minor});
    }
  }
  return out;
}

// The sale's methods as the bill and the request read them.
struct SaleMethods {
  // Both pointers look into the caller's method list and own nothing, so this struct must not
  // outlive that list.
  const menu::CachedPaymentMethod* method = nullptr;      // the chosen method
  const menu::CachedPaymentMethod* tip_method = nullptr;  // the tip's, when named and known
  std::string payment_label;
  bool tip_is_cash = false;
  bool any_leg = false;  // a split leg above 0
  // True only for a sale paid wholly by a cash method without a split. It decides whether tendered
  // cash and change exist at all.
  bool is_cash = false;
};

// The payment-method check: the chosen method and every split leg's are in the catalog.
Result<SaleMethods> sale_methods(const CheckoutInput& input, const SaleSettings& sale,
                                 std::span<const menu::CachedPaymentMethod> methods) {
  SaleMethods out;
  // Only presence in the list is checked; an inactive method still passes, and its label then
  // falls back to its name.
  out.method = find_payment_method_in(methods, input.payment_method_id);
  if (out.method == nullptr) return fail(unknown_payment_method_error());
  // Every leg names a known method, so the request carries every leg the sum below counts.
  for (const auto& [leg_method, amount] : input.splits) {
    if (find_payment_method_in(methods, leg_method) == nullptr) return fail(unknown_payment_method_error());
  }
  // A split names every leg that took money ("Cash + Card"), whichever is the sale's own method.
  out.payment_label = legs_payment_label(methods, sale.locale, input.splits)
                          .value_or(active_method_label(methods, input.payment_method_id, sale.locale)
                                        .value_or(out.method->name));
  // An unknown tip method is no error, unlike the sale's own or a leg's. The tip then follows the
  // sale's method, here for the cash test and later for the name in the request.
  out.tip_method = input.tip_method_id ? find_payment_method_in(methods, *input.tip_method_id) : nullptr;
  out.tip_is_cash = out.tip_method != nullptr ? out.tip_method->is_cash : out.method->is_cash;
  // Legs of 0 do not make a split. Cash chosen with a single leg of 0 is still a plain cash sale.
  out.any_leg = std::ranges::any_of(input.splits, [](const auto& leg) { return leg.second > 0; });
  out.is_cash = !out.any_leg && out.method->is_cash;
  return out;
}

// The total check: the bill over the cart's rows, refused below nothing; then the tender checks
// (a negative leg, a negative tendered amount).
Result<rules::PricedBill> price_sale(const CartForSale& cart, const CheckoutInput& input, const SaleSettings& sale,
                                     const Rewards& rewards, const SaleMethods& how) {
  const std::span<const cart::CartLineView> lines = cart.lines;
  rules::BillInput bill_input;
  // Set for every sale at first and cleared again further down when the sale is not cash.
  bill_input.tendered_minor = input.tendered_minor;
  bill_input.discount_kind = cart::discount_kind_byte(cart.discount.kind);
  bill_input.discount_value = cart.discount.value;
  bill_input.tax_rate = sale.tax_rate;
  bill_input.service_charge_rate = sale.service_charge_rate;
  bill_input.tax_inclusive = sale.tax_inclusive;
  bill_input.service_charge_taxable = sale.service_charge_taxable;
  // The tip enters the bill only when it is paid in cash, and a negative tip counts as 0.
  bill_input.extra_minor = how.tip_is_cash ? std::max<std::int64_t>(input.tip_minor, 0) : 0;
  // The outer index is the cart line and the inner one a row of that line, so bill_rows must be in
  // the cart's line order for rewards to land correctly.
  for (std::size_t i = 0; i < cart.bill_rows.size(); ++i) {
    for (std::size_t r = 0; r < cart.bill_rows[i].size(); ++r) {
      rules::BillRow row = cart.bill_rows[i][r];
      // Reward units go on a line's first row only, so its further rows are charged in full.
      // Combos are skipped, matching their refusal in accept_redemptions.
      if (r == 0 && i < lines.size() && lines[i].kind != "combo") {
        const auto reward = rewards.find(static_cast<std::uint32_t>(i));
        // Writes 0 when there is no reward, so the units come from the accepted redemptions and
        // not from what the cart's row held.
        row.reward_units = reward != rewards.end() ? reward->second : 0;
      }
      bill_input.rows.push_back(std::move(row));
    }
  }
  // Without tendered cash there is nothing for the bill to work out change from, so a card or
  // split sale must not pass one in.
  if (!how.is_cash) bill_input.tendered_minor.reset();
  const std::optional<rules::PricedBill> priced = rules::price_bill(bill_input);
  constexpr std::string_view kBelowNothing =
      "This order works out to less than nothing, so it can't be rung up. Check the prices and the extras.";
  // The test for an empty result must stay first, because the other conditions read through it. A
  // price that could not be worked out gets the same message as a negative one.
  if (!priced || priced->subtotal_minor < 0 || priced->discount_minor < 0 || priced->tax_minor < 0 ||
      priced->service_charge_minor < 0 || priced->total_minor < 0) {
    return fail(VeltoError::validation("total", std::string(kBelowNothing)));
  }

  for (const auto& [leg_method, amount] : input.splits) {
    // Negative legs are refused one by one, because legs of 1500 and -500 would add up to a total
    // of 1000 and could pass a check on the sum alone.
    if (amount < 0) {
      return fail(VeltoError::validation("splits", fmt::format("a payment of {} is less than nothing — check the split", amount)));
    }
  }
  // Refused whatever the method: a cash sale would queue it as the cash handed over.
  if (input.tendered_minor < 0) {
    return fail(VeltoError::validation("amount_tendered", "amount cannot be negative"));
  }
  return *priced;
}

// The request's lines: the items with their staff-drink marks, and the deals.
Result<void> fill_request_lines(api::CreateOrderRequest& req, const CartForSale& cart,
                                std::span<const cart::StaffDrinkLine> staff_drinks) {
  const std::span<const cart::CartLineView> lines = cart.lines;
  // The item list is built before the marks, which are then written into it by position.
  auto items = cart::order_items_from_cart_lines(lines);
  if (!items) return fail(std::move(items.error()));
  req.items = std::move(*items);
  for (const cart::StaffDrinkLine& drink : staff_drinks) {
    // Reading the mark without a test holds because staff_drink_lines lists only lines that have
    // one; this must be called with drinks taken from the same cart.
    const cart::CartStaffDrinkView& mark = *lines[drink.position].staff_drink;
    const std::optional<Uuid> staff = uuid_in(mark.staff_id);
    // A staff id that is no UUID leaves the item in the request without its mark, and the index
    // test keeps the write inside the item list.
    if (!staff || drink.position >= req.items.size()) continue;
    auto comp = narrow32(mark.covered_minor, "comp_minor");
    if (!comp) return fail(std::move(comp.error()));
    req.items[drink.position].staff_drink = api::StaffDrinkLine{*comp, *staff, std::string(rules::trim_white_space(mark.note)), false};
  }
  auto deals = order_deals_from_cart(cart.deals, lines);
  if (!deals) return fail(std::move(deals.error()));
  req.deals = std::move(*deals);
  return {};
}

// The request's totals, each within 32 bits.
Result<void> fill_request_totals(api::CreateOrderRequest& req, const rules::PricedBill& bill) {
  // Pairs each amount with its field name and the member to fill, so that all three share one
  // range check. The first one that does not fit ends the loop and is named in the error.
  for (auto [value, field, member] : {std::tuple{bill.subtotal_minor, "subtotal", &req.subtotal},
                                      std::tuple{bill.tax_minor, "tax_amount", &req.tax_amount},
                                      std::tuple{bill.total_minor, "total_amount", &req.total_amount}}) {
    auto narrowed = narrow32(value, field);
    if (!narrowed) return fail(std::move(narrowed.error()));
    *member = *narrowed;
  }
  return {};
}

// The split sum check, or the cash handed over and the change; the tip.
Result<void> fill_request_tender(api::CreateOrderRequest& req, const rules::PricedBill& bill,
                                 const CheckoutInput& input, const SaleMethods& how) {
  // Three cases: a split must add up, plain cash records what was handed over and the change, and
  // any other method writes no tender members. For a total of 1000, legs of 600 and 400 pass while
  // 600 and 300 are refused.
  if (how.any_leg) {
    const rules::TenderSum sum = rules::tender_sum_mismatch(payment_legs_from_splits(input.splits), bill.total_minor);
    if (sum.differs) {
      return fail(VeltoError::validation(
          "splits", fmt::format("split payments ({}) must sum to the total ({})", sum.sum_minor, bill.total_minor)));
    }
  } else if (how.is_cash) {
    // Uses the cashier's amount for the tendered cash but the bill's figure for the change, so the
    // change is not calculated a second time here.
    auto tendered = narrow32(input.tendered_minor, "amount_tendered");
    auto change = narrow32(bill.change_minor, "change_given");
    if (!tendered) return fail(std::move(tendered.error()));
    if (!change) return fail(std::move(change.error()));
    req.amount_tendered = *tendered;
    req.change_given = *change;
  }
  // A tip of 0 or less leaves both tip members unset.
  if (input.tip_minor > 0) {
    auto tip = narrow32(input.tip_minor, "tip_amount");
    if (!tip) return fail(std::move(tip.error()));
    req.tip_amount = *tip;
    // Falls back to the sale's method when the tip's is not named or not known, the same choice
    // that decided whether the tip counts as cash.
    req.tip_payment_method = how.tip_method != nullptr ? how.tip_method->name : how.method->name;
  }
  return {};
}

// The request's customer, loyalty, note and split legs.
Result<void> fill_request_party(api::CreateOrderRequest& req, const CartForSale& cart, const CheckoutInput& input,
                                std::span<const menu::CachedPaymentMethod> methods) {
  // The mode is written only for dine-in. A takeaway sale leaves it unset in the request, although
  // the receipt spells it out.
  if (input.dine_in) req.service_mode = std::string(dine_in_mode());
  if (input.loyalty_member_id) {
    // A malformed member id is dropped and the sale goes on without it; the customer id below is
    // treated the same way.
    if (auto member = uuid_in(*input.loyalty_member_id)) req.loyalty_customer_id = *member;
  }
  // Passed on without further checks, since accept_redemptions has already refused any that do not
  // fit the cart.
  if (!input.redemptions.empty()) req.loyalty_redemptions = redemptions_from_picks(input.redemptions);
  if (has_text(input.customer_name)) req.customer_name = *input.customer_name;
  if (input.customer_id) {
    if (auto customer = uuid_in(*input.customer_id)) req.customer_id = *customer;
  }
  // The note typed at checkout wins over the cart's. A blank one does not count, so the cart's
  // note is used then.
  if (has_text(input.note)) {
    req.notes = *input.note;
  } else if (cart.note) {
    req.notes = *cart.note;
  }
  // Tests for legs of any amount, not for legs above 0, so a leg of 0 is still listed in the
  // request.
  if (!input.splits.empty()) {
    std::vector<api::PaymentSplitInput> entries;
    for (const auto& [leg_method, amount] : input.splits) {
      auto narrowed = api::to_minor32(amount, "payment_splits");
      if (!narrowed) return fail(std::move(narrowed.error()));
      // The lookup is used without a null test because sale_methods has refused every leg whose
      // method is not in this same list.
      entries.push_back(api::PaymentSplitInput{*narrowed, find_payment_method_in(methods, leg_method)->name, {}});
    }
    req.payment_splits = std::move(entries);
  }
  return {};
}

// The request's bill discount, when the cart carries one.
Result<void> fill_request_discount(api::CreateOrderRequest& req, const CartDiscount& discount,
                                   const rules::PricedBill& bill) {
  // Without a discount none of the discount members are set, which is different from sending a
  // discount of 0.
  if (discount.kind == rules::BillDiscount::Kind::none) return {};
  const bool percentage = discount.kind == rules::BillDiscount::Kind::rate;
  if (discount.preset_id) {
    // A preset id that is no UUID is left out, but the discount itself is still sent with its
    // type, value and amount.
    if (auto preset = uuid_in(*discount.preset_id)) req.discount_id = *preset;
  }
  req.discount_type = std::string(percentage ? "percentage" : "fixed");
  // The value is the cart's own setting, a rate or a fixed sum, while discount_amount below is
  // what the bill actually took off.
  req.discount_value = discount.value;
  auto amount = narrow32(bill.discount_minor, "discount_amount");
  if (!amount) return fail(std::move(amount.error()));
  req.discount_amount = *amount;
  req.discount_kind = discount.kind_word;
  if (percentage) {
    // Sent for percentages only, as a whole number of basis points: a rate of 0.1 is 1000.
    auto bps = api::to_minor32(rules::rate_to_bps(discount.value), "discount_percent_bps");
    if (!bps) return fail(std::move(bps.error()));
    req.discount_percent_bps = *bps;
  }
  return {};
}

// The receipt snapshot of the sale, from the request and the bill.
void fill_receipt(PreparedOrder& out, const CartForSale& cart, const CheckoutInput& input, const SaleSettings& sale,
                  std::span<const menu::CachedPaymentMethod> methods, const Rewards& rewards, const SaleMethods& how) {
  // Reads the bill, the staff drinks, the local id and the request's note from `out`, so all of
  // these must be filled before the call.
  const rules::PricedBill& bill = out.bill;
  api::ReceiptView& receipt = out.receipt;
  receipt.local_order_id = out.local_order_id;
  // The cart may bring separate lines for the receipt; without them the sold lines are used.
  // Rewards and staff drinks are still keyed by cart position.
  receipt.lines = build_receipt_lines(cart.receipt_lines.value_or(cart.lines), rewards, out.staff_drinks, sale.locale);
  receipt.payment_label = how.payment_label;
  receipt.created_at = sale.created_at;
  receipt.payments = receipt_payment_lines(methods, sale.locale, input.splits);
  for (const cart::StoredApp& deal : cart.deals) receipt.deals.push_back(api::ReceiptDealView{deal.name, deal.discount});
  if (has_text(input.customer_name)) receipt.customer_name = *input.customer_name;
  // Taken from the request, so the choice between the typed note and the cart's is made once. It
  // is trimmed here, and a note that ends up empty is left off.
  if (out.request.notes.has_value()) {
    if (std::string note(rules::trim_white_space(out.request.notes.value())); !note.empty()) receipt.note = std::move(note);
  }
  receipt.service_mode = std::string(input.dine_in ? "dine_in" : "takeaway");
  receipt.subtotal_minor = bill.subtotal_minor;
  receipt.discount_minor = bill.discount_minor;
  receipt.tax_minor = bill.tax_minor;
  receipt.service_charge_minor = bill.service_charge_minor;
  receipt.total_minor = bill.total_minor;
  receipt.change_minor = bill.change_minor;
  receipt.tax_rate = sale.tax_rate;
  // A negative tip shows as 0, in line with how the bill treats it.
  receipt.tip_minor = std::max<std::int64_t>(input.tip_minor, 0);
  // Non-cash sales show 0 here even if an amount was typed in.
  receipt.amount_tendered_minor = how.is_cash ? input.tendered_minor : 0;
  receipt.tax_inclusive = sale.tax_inclusive;
  receipt.is_cash = how.is_cash;
  receipt.queued_offline = true;
}

}  // namespace

Result<PreparedOrder> build_order_from_cart(const CartForSale& cart, const CheckoutInput& input,
                                            const SaleSettings& sale,
                                            std::span<const menu::CachedPaymentMethod> methods) {
  // The checks, in the header's order: cart, ids, rewards, methods, total and tender.
  if (cart.lines.empty()) return fail(VeltoError::validation("cart", "cart is empty"));
  auto branch_id = parse_uuid_field(sale.branch_id, "branch_id");
  if (!branch_id) return fail(std::move(branch_id.error()));
  auto till_id = parse_uuid_field(sale.till_id, "till_id");
  if (!till_id) return fail(std::move(till_id.error()));
  // Both results are needed by price_sale: the rewards reduce what is charged, and the methods
  // decide about tip and tendered cash.
  auto rewards = accept_redemptions(input.redemptions, cart.lines);
  if (!rewards) return fail(std::move(rewards.error()));
  auto how = sale_methods(input, sale, methods);
  if (!how) return fail(std::move(how.error()));
  auto bill = price_sale(cart, input, sale, *rewards, *how);
  if (!bill) return fail(std::move(bill.error()));

  PreparedOrder out;
  // One fresh id serves two purposes: it is the request's idempotency key, and its text is the
  // local order id, so the two can be matched later. Each call makes a new one, so building twice
  // gives two different orders.
  out.idempotency_key = Uuid::v4();
  out.local_order_id = out.idempotency_key.to_string();
  out.is_cash = how->is_cash;
  out.bill = *bill;
  // Must come before the request lines and the receipt, which both read this list.
  out.staff_drinks = staff_drink_lines(cart.lines);

  // The request; then the receipt, which reads the request's note.
  api::CreateOrderRequest& req = out.request;
  req.branch_id = *branch_id;
  req.till_id = *till_id;
  req.payment_method = how->method->name;
  req.idempotency_key = out.idempotency_key;
  if (auto ok = fill_request_lines(req, cart, out.staff_drinks); !ok) return fail(std::move(ok.error()));
  if (auto ok = fill_request_totals(req, *bill); !ok) return fail(std::move(ok.error()));
  // A time that does not parse leaves the request's created_at unset, while the receipt still
  // carries the text as given.
  if (auto created = DateTime::parse_rfc3339(sale.created_at)) req.created_at = *created;
  if (auto ok = fill_request_tender(req, *bill, input, *how); !ok) return fail(std::move(ok.error()));
  if (auto ok = fill_request_party(req, cart, input, methods); !ok) return fail(std::move(ok.error()));
  if (auto ok = fill_request_discount(req, cart.discount, *bill); !ok) return fail(std::move(ok.error()));
  fill_receipt(out, cart, input, sale, methods, *rewards, *how);
  return out;
}

// Puts the number and reference on a finished order, in the order, the request and the receipt
// alike, so the three must be changed together. The number combined with the device code goes on
// the receipt only. Call it after build_order_from_cart, which sets none of these.
void apply_order_ref(PreparedOrder& order, const OrderRef& ref, std::string_view device_code) {
  order.order_number = ref.number;
  order.request.order_ref = ref.ref;
  order.receipt.order_number = ref.number;
  order.receipt.order_ref = ref.ref;
  order.receipt.display_number = rules::display_order_number(device_code, ref.number);
}

}  // namespace velto::checkout
