#include "core/checkout/settle_ticket.h"

#include <algorithm>
#include <optional>
#include <string>

#include "api/models/field_writers.h"
#include "api/models/floor_commands.h"
#include "core/checkout/bill_discount.h"
#include "core/checkout/bill_with_rewards.h"
#include "core/checkout/create_order.h"
#include "core/checkout/load_open_ticket.h"
#include "core/checkout/order_builder.h"
#include "core/checkout/order_request_pieces.h"
#include "core/checkout/payment_method_views.h"
#include "core/checkout/tenders.h"
#include "core/customers/attach_customer.h"
#include "core/customers/loyalty_program.h"
#include "core/customers/settle_customer.h"
#include "core/ledger/rows.h"
#include "core/ledger/settled_bill.h"
#include "core/ledger/writer.h"
#include "core/ledger_ops/local_receipt.h"
#include "core/loyalty/loyalty_lookup.h"
#include "core/loyalty/reward_board.h"
#include "core/menu/discount_presets.h"
#include "core/menu/payment_methods.h"
#include "core/obs/report.h"
#include "core/obs/report_event.h"
#include "core/session/approval_use.h"
#include "core/session/core_can.h"
#include "core/session/op_stamp.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "rules/text.h"

namespace velto::checkout {

namespace {

constexpr std::string_view kSettleDiscountResource = "discount";

std::string settle_discount_key(std::string_view ticket_id) { return "bill_discount:" + std::string(ticket_id); }

// The bill discount act: spent on the bill's key, served by approvals issued for that bill only.
session::ApprovedAct settle_discount_act(const rules::CapabilityRequest& request, std::string_view ticket_id) {
  return session::ApprovedAct{request, settle_discount_key(ticket_id), session::ticket_target(ticket_id)};
}

// The bill discount a settle resolved, with the approval that covers it when one was needed.
struct SettleDiscount {
  std::string kind;
  std::int64_t amount = 0;
  std::optional<std::int64_t> percent_bps;
  std::optional<api::ApprovalView> approval;
};

// The ticket a settle works on, loaded on first need and kept for the rest of that settle; a
// failed load is not kept, so the next step reads again.
class SettleTicketMemo {
 public:
  SettleTicketMemo(const SettleContext& context, std::string_view ticket_id)
      : context_(context), ticket_id_(ticket_id) {}

  Result<std::optional<LoadedOpenTicket>> get() {
    if (!loaded_) {
      auto ticket = load_open_ticket(context_.store, context_.session, ticket_id_);
      if (!ticket) return fail(std::move(ticket.error()));
      loaded_ = std::move(*ticket);
    }
    return *loaded_;
  }

 private:
  const SettleContext& context_;
  std::string_view ticket_id_;
  std::optional<std::optional<LoadedOpenTicket>> loaded_;
};

// The loyalty check over the ticket's reward lines (none when the ticket is unknown here).
Result<void> check_redemptions(const SettleContext& context, SettleTicketMemo& memo, const SettleTicketInput& input) {
  auto ticket = memo.get();
  if (!ticket) return fail(std::move(ticket.error()));
  const std::vector<cart::RewardLineInput> lines =
      *ticket ? reward_candidate_lines_from_bill((*ticket)->ticket.lines) : std::vector<cart::RewardLineInput>{};
  const loyalty::LoyaltyCallContext loyalty{context.session, context.cloud, context.sleeper, context.locale};
  return loyalty::check_loyalty_redemptions(
      loyalty, [&] { return customers::read_loyalty_program(context.store, context.session); },
      input.loyalty_member_id, lines, input.redemptions);
}

// The payment method ids offered here: the session's branch and user, this terminal's device.
Result<std::vector<std::string>> offered_method_ids(const SettleContext& context,
                                                    std::span<const menu::CachedPaymentMethod> methods) {
  return menu::offered_payment_method_ids(context.store, methods,
                                          payment_scope_ids(context.session.snapshot(), context.lan_device_id));
}

// The teller's choice resolved against the loaded ticket and the cached presets; when one
// resolves, the approval rule on this bill's discount key with the given approval.
Result<std::optional<SettleDiscount>> bill_discount(const SettleContext& context, SettleTicketMemo& memo,
                                                    const SettleTicketInput& input) {
  auto ticket = memo.get();
  if (!ticket) return fail(std::move(ticket.error()));
  const std::vector<api::Discount> presets = menu::cached_discount_presets(context.store);
  const std::optional<ResolvedBillDiscount> resolved =
      resolve_bill_discount(BillDiscountChoice{input.discount_id, input.discount_kind, input.discount_value},
                            ticket_discount_facts(*ticket), presets);
  if (!resolved) return std::optional<SettleDiscount>{};
  auto approval = session::gate_act(context.session, context.store,
                                    settle_discount_act(resolved->request, input.ticket_id),
                                    input.approval, kSettleDiscountResource, context.locale);
  if (!approval) return fail(std::move(approval.error()));
  return std::optional(SettleDiscount{std::string(rules::discount_kind_word(resolved->kind)), resolved->amount_minor,
                                      resolved->percent_bps, std::move(*approval)});
}

// The bill with the settle's rewards, discount and waiver; none when the ticket is unknown here.
Result<std::optional<ledger::TicketBillView>> price_bill(SettleTicketMemo& memo, const SettleTicketInput& input) {
  auto ticket = memo.get();
  if (!ticket) return fail(std::move(ticket.error()));
  if (!*ticket) return std::optional<ledger::TicketBillView>{};
  return std::optional(bill_with_reward_lines((*ticket)->ticket, input.redemptions, input.discount_kind,
                                              input.discount_value, input.waive_service_charge));
}

// The bill of a settle that could price none: the loaded ticket without rewards, else a zero bill
// at the session's rates.
ledger::TicketBillView fallback_bill(const SettleContext& context, SettleTicketMemo& memo,
                                     const SettleTicketInput& input) {
  auto ticket = memo.get();
  const std::optional<LoadedOpenTicket> held = ticket ? std::move(*ticket) : std::nullopt;
  return ticket_bill_without_rewards(held, context.session.snapshot(), input.discount_kind, input.discount_value,
                                     input.waive_service_charge);
}

std::optional<Uuid> uuid_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto id = Uuid::parse(*text);
  return id ? std::optional<Uuid>(*id) : std::nullopt;
}

// A non-empty method id the catalog holds but the branch does not offer.
Result<void> check_offered(const SettleContext& context, std::span<const menu::CachedPaymentMethod> methods,
                           const SettleTicketInput& input) {
  auto offered = offered_method_ids(context, methods);
  if (!offered) return fail(std::move(offered.error()));
  std::vector<std::string_view> ids{input.payment_method_id};
  for (const auto& [method, amount] : input.splits) ids.push_back(method);
  if (input.tip_method_id) ids.push_back(*input.tip_method_id);
  for (std::string_view id : ids) {
    if (id.empty() || std::ranges::find(*offered, id) != offered->end()) continue;
    if (find_payment_method_in(methods, id) != nullptr) return fail(payment_method_unavailable_error());
  }
  return {};
}

Result<json::Maybe<std::int32_t>> amount32(std::int64_t minor, std::string_view field) {
  auto v = api::to_minor32(minor, field);
  if (!v) return fail(std::move(v.error()));
  return json::Maybe<std::int32_t>(*v);
}

// What steps 1 to 5 leave for the request.
struct SettleStart {
  Uuid till;
  std::vector<menu::CachedPaymentMethod> methods;  // the catalog, read once for the whole settle
  std::string method_name;                         // the chosen method's, as sent
  bool method_is_cash = false;                     // the chosen method's cash flag
};

// Steps 1 to 5: the waiver's right, the till id, the redemptions, the methods offered and the
// chosen method.
Result<SettleStart> check_settle(const SettleContext& context, SettleTicketMemo& memo, const SettleTicketInput& input) {
  if (input.waive_service_charge && !session::can_waive_service_charge(context.session)) {
    return fail(VeltoError::validation("waive_service_charge",
                                       "removing the service charge needs the waive service charge permission"));
  }
  auto till = Uuid::parse(input.till_id);
  if (!till) return fail(VeltoError::validation("till_id", "bad shift id"));
  if (!input.redemptions.empty()) {
    if (auto r = check_redemptions(context, memo, input); !r) return fail(std::move(r.error()));
  }
  auto methods = menu::load_payment_methods_catalog(context.store);
  if (!methods) return fail(std::move(methods.error()));
  if (auto r = check_offered(context, *methods, input); !r) return fail(std::move(r.error()));
  const menu::CachedPaymentMethod* method = find_payment_method_in(*methods, input.payment_method_id);
  if (method == nullptr) return fail(unknown_payment_method_error());
  std::string name = method->name;
  const bool is_cash = method->is_cash;
  return SettleStart{*till, std::move(*methods), std::move(name), is_cash};
}

// What the request's steps leave for the local order and the transaction.
struct SettleTerms {
  std::int64_t tip = 0;
  std::optional<std::string> tip_method;
  bool tip_is_cash = false;  // the tip's method's cash flag, else the sale's
  std::optional<api::ApprovalView> discount_approval;
  customers::SettleCustomerChoice choice;  // keep
  std::vector<ledger::SettleLeg> legs;
};

// Steps 6 to 11: the request's tendered amount, tip, discount arguments and bill discount,
// loyalty member, customer, splits and redemptions.
Result<SettleTerms> settle_request(const SettleContext& context, SettleTicketMemo& memo, const SettleTicketInput& input,
                                   const SettleStart& start, const session::OpStamp& stamp,
                                   api::SettleTicketCommand& command) {
  store::Store& store = context.store;
  const session::SessionSlot& session = context.session;
  SettleTerms terms;
  api::SettleOpenTicketRequest& request = command.request;
  if (input.amount_tendered) {
    // Refused whatever the method, as a cart's charge refuses it: it would be queued as handed over.
    if (*input.amount_tendered < 0) {
      return fail(
          VeltoError::validation("amount_tendered", "amount cannot be negative"));
    }
    auto v = amount32(*input.amount_tendered, "amount_tendered");
    if (!v) return fail(std::move(v.error()));
    request.amount_tendered = *v;
  }
  if (input.tip && *input.tip > 0) {
    auto v = amount32(*input.tip, "tip_amount");
    if (!v) return fail(std::move(v.error()));
    request.tip_amount = *v;
    terms.tip = *input.tip;
  }
  terms.tip_is_cash = start.method_is_cash;
  if (input.tip_method_id) {
    if (const menu::CachedPaymentMethod* found = find_payment_method_in(start.methods, *input.tip_method_id)) {
      request.tip_payment_method = json::Maybe<std::string>(found->name);
      terms.tip_method = found->name;
      terms.tip_is_cash = found->is_cash;
    }
  }
  if (auto id = uuid_of(input.discount_id)) request.discount_id = json::Maybe<Uuid>(*id);
  if (input.discount_kind && !rules::trim_white_space(*input.discount_kind).empty())
    request.discount_type = json::Maybe<std::string>(*input.discount_kind);
  if (input.discount_value) request.discount_value = json::Maybe<double>(*input.discount_value);

  {
    auto discount = bill_discount(context, memo, input);
    if (!discount) return fail(std::move(discount.error()));
    if (*discount) {
      request.discount_kind = json::Maybe<std::string>((*discount)->kind);
      auto v = amount32((*discount)->amount, "discount_amount");
      if (!v) return fail(std::move(v.error()));
      request.discount_amount = *v;
      if ((*discount)->percent_bps) {
        auto bps = amount32(*(*discount)->percent_bps, "discount_percent_bps");
        if (!bps) return fail(std::move(bps.error()));
        request.discount_percent_bps = *bps;
      }
      if (auto by = uuid_of(stamp.user_id)) request.discount_applied_by = json::Maybe<Uuid>(*by);
      if (const auto& a = (*discount)->approval) {
        if (auto id = Uuid::parse(a->id)) request.discount_approval_id = json::Maybe<Uuid>(*id);
        command.approval = api::live_approval_to_value(json::Maybe<api::ApprovalView>(*a));
        terms.discount_approval = *a;
      }
    }
  }
  if (auto member = uuid_of(input.loyalty_member_id)) {
    request.loyalty_customer_id = json::Maybe<Uuid>(*member);
    const auto sale = customers::reconcile_sale_customer(store, session, input.customer_id, input.loyalty_member_id);
    if (sale.customer_id) {
      terms.choice = customers::settle_customer_choice(store, session, input.ticket_id, sale.customer_id);
    }
  } else {
    terms.choice = customers::settle_customer_choice(store, session, input.ticket_id, input.customer_id);
  }
  if (terms.choice.kind == customers::SettleCustomerChoice::Kind::set)
    request.customer_id = json::Maybe<Uuid>(terms.choice.customer_id);

  if (!input.splits.empty()) {
    std::vector<api::PaymentSplitInput> splits;
    for (const auto& [method_id, amount] : input.splits) {
      const menu::CachedPaymentMethod* found = find_payment_method_in(start.methods, method_id);
      if (found == nullptr) continue;
      auto v = api::to_minor32(amount, "payment_splits");
      if (!v) return fail(std::move(v.error()));
      splits.push_back(api::PaymentSplitInput{*v, found->name, json::Maybe<std::string>::absent()});
      terms.legs.push_back(ledger::SettleLeg{found->name, amount});
    }
    if (!splits.empty()) request.payment_splits = api::PaymentSplits(std::move(splits));
  }
  if (!input.redemptions.empty()) {
    std::vector<api::LoyaltyRedemptionInput> redemptions;
    for (const loyalty::CheckoutRedemption& r : input.redemptions) {
      api::LoyaltyRedemptionInput entry;
      if (auto line = uuid_of(r.ticket_line_id)) entry.ticket_line_id = json::Maybe<Uuid>(*line);
      entry.units = json::Maybe<std::int32_t>(r.units);
      redemptions.push_back(std::move(entry));
    }
    request.loyalty_redemptions = std::move(redemptions);
  }
  return terms;
}

// Steps 12 and 13: the bill with its rewards ("total_amount" when priced and no redemptions) and
// the split legs' sum against it; none when the ticket is unknown here. A bill paid in cash, in one
// leg with the cash handed over, sends the change given back, by the rule the counter's sale and
// the charge sheet use.
Result<std::optional<ledger::TicketBillView>> price_settle(SettleTicketMemo& memo, const SettleTicketInput& input,
                                                           const SettleStart& start, const SettleTerms& terms,
                                                           api::SettleOpenTicketRequest& request) {
  std::optional<ledger::TicketBillView> bill;
  {
    auto priced = price_bill(memo, input);
    if (!priced) return fail(std::move(priced.error()));
    bill = *priced;
  }
  if (bill && input.redemptions.empty()) {
    auto v = amount32(bill->total, "total_amount");
    if (!v) return fail(std::move(v.error()));
    request.total_amount = *v;
  }
  if (bill && !terms.legs.empty()) {
    __int128 sum = 0;
    for (const auto& leg : terms.legs) sum += leg.amount;
    if (sum != bill->total) {
      return fail(VeltoError::validation("splits", "split payments (" + std::to_string(static_cast<std::int64_t>(sum)) +
                                                       ") must sum to the total (" + std::to_string(bill->total) + ")"));
    }
  }
  if (bill && terms.legs.empty() && start.method_is_cash && input.amount_tendered) {
    const TenderSummaryView tender = tender_summary_of(
        {.total_minor = bill->total, .tip_minor = terms.tip, .tip_is_cash = terms.tip_is_cash,
         .tendered_minor = *input.amount_tendered});
    auto v = amount32(tender.change_minor, "change_given");
    if (!v) return fail(std::move(v.error()));
    request.change_given = *v;
  }
  return bill;
}

// Step 15: the local order row.
ledger::SettledTicket settled_ticket(const SettleContext& context, SettleTicketMemo& memo,
                                     const SettleTicketInput& input, const SettleStart& start,
                                     const SettleTerms& terms, const session::OpStamp& stamp,
                                     const std::optional<ledger::TicketBillView>& bill) {
  const auto snapshot = context.session.snapshot();
  ledger::SettledTicket settled;
  settled.ticket_id = input.ticket_id;
  if (snapshot && snapshot->branch_id) settled.branch_id = *snapshot->branch_id;
  settled.till_id = input.till_id;
  settled.teller_id = stamp.user_id.value_or("");
  settled.teller_name = snapshot ? snapshot->display_name : "";
  settled.payment_method = start.method_name;
  settled.legs = terms.legs;
  settled.bill = bill ? *bill : fallback_bill(context, memo, input);
  if (input.waive_service_charge) settled.service_charge_waived_by = settled.teller_name;
  settled.tip_amount = terms.tip;
  settled.tip_payment_method = terms.tip_method;
  settled.created_at = context.now.to_rfc3339();
  return settled;
}

// Step 16: the receipt the settled bill shows here until the service's copy of the sale arrives
// (the orders panel, its preview and reprint read it offline): the bill's lines still on it, its
// figures as charged, the payments and the tender. In the locale of the settle, as a counter
// sale's snapshot is.
api::ReceiptView settled_receipt(const SettleContext& context, SettleTicketMemo& memo, const SettleTicketInput& input,
                                 const SettleStart& start, const ledger::SettledTicket& settled,
                                 const api::SettleOpenTicketRequest& request) {
  api::ReceiptView r;
  r.local_order_id = input.ticket_id;
  if (auto loaded = memo.get(); loaded && *loaded) {
    // The bill's reference, as the service's sale of it carries it ("T1-0001").
    if (const auto& record = (*loaded)->record; record && record->ticket_ref.has_value() &&
                                                 !record->ticket_ref.value().empty())
      r.order_ref = record->ticket_ref.value();
    for (const ledger::TicketLineView& line : (*loaded)->ticket.lines) {
      if (line.voided) continue;
      api::ReceiptLineView out;
      out.name = line.name;
      out.qty = line.quantity;
      out.size_label = line.size_label;
      out.line_total_minor = line.line_total_minor;
      out.unit_price_minor = line.quantity > 0 ? line.line_total_minor / line.quantity : line.line_total_minor;
      for (const std::string& modifier : line.modifiers) out.addons.push_back(api::ReceiptModifierView{modifier, 0});
      out.kind = line.combo ? "combo" : "item";
      r.lines.push_back(std::move(out));
    }
  }
  const ledger::TicketBillView& bill = settled.bill;
  r.payment_label = legs_payment_label(start.methods, context.locale, input.splits)
                        .value_or(active_method_label(start.methods, input.payment_method_id, context.locale)
                                      .value_or(start.method_name));
  r.payments = receipt_payment_lines(start.methods, context.locale, input.splits);
  r.subtotal_minor = bill.subtotal;
  r.discount_minor = bill.discount;
  r.tax_minor = bill.tax;
  r.service_charge_minor = bill.service_charge;
  r.tax_inclusive = bill.tax_inclusive;
  r.tax_rate = bill.tax_rate;
  if (settled.service_charge_waived_by) {
    r.service_charge_waived_minor = bill.service_charge_waived_amount;
    if (!settled.service_charge_waived_by->empty()) r.service_charge_waived_by_name = settled.service_charge_waived_by;
  }
  r.total_minor = bill.total;
  r.tip_minor = settled.tip_amount;
  r.amount_tendered_minor = request.amount_tendered.has_value() ? request.amount_tendered.value() : 0;
  r.change_minor = request.change_given.has_value() ? request.change_given.value() : 0;
  r.is_cash = start.method_is_cash && input.splits.empty();
  if (!settled.teller_name.empty()) r.teller_name = settled.teller_name;
  r.queued_offline = true;
  r.created_at = settled.created_at;
  r.service_mode = "dine_in";
  return r;
}

// Steps 17 and 18: the dependency and the one transaction (the command, the local row unless the
// command was already on its way, the customer and the discount's approval spent).
Result<void> write_settle(const SettleContext& context, const SettleTicketInput& input, const SettleTerms& terms,
                          store::NewOutboxEntry& item, const json::Value& record) {
  return store::write_in_store_tx(
      context.store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        std::vector<std::string> prerequisites{input.ticket_id, input.till_id};
        if (terms.choice.kind == customers::SettleCustomerChoice::Kind::set)
          prerequisites.push_back("customer:" + terms.choice.customer_id.to_string());
        for (const std::string& id : prerequisites) {
          auto seq = store::outbox_open_seq_of(locked, id);
          if (!seq) return fail(std::move(seq.error()));
          if (*seq && (!item.depends_on_seq || *seq > *item.depends_on_seq)) item.depends_on_seq = *seq;
        }
        auto queued = store::outbox_insert_or_repend(locked, item);
        if (!queued) return fail(std::move(queued.error()));
        if (queued->outcome == store::Repend::unchanged) return {};  // already on its way as it was
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        auto row = ledger::ledger_get(db, ledger::kOrder, input.ticket_id);
        if (!row) return fail(std::move(row.error()));
        // A sale of the bill that no settle of this terminal's made: another terminal charged it
        // (its settle mirrored here) or the service holds it. The transaction takes nothing back.
        if (*row && queued->outcome == store::Repend::inserted) {
          return fail(VeltoError::validation("ticket_id", std::string(kBillAlreadyCharged)));
        }
        // A re-settle rewrites the row it wrote itself, never a server version.
        if (!*row || (queued->outcome == store::Repend::repended && (*row)->origin == "local")) {
          auto w = ledger::ledger_upsert(db, ledger::kOrder, input.ticket_id, record, ledger::LedgerWriteOrigin::Local());
          if (!w) return fail(std::move(w.error()));
        }
        if (auto r = customers::apply_settle_customer(locked.conn(), input.ticket_id, terms.choice, item.event_at); !r)
          return r;
        if (terms.discount_approval) {
          if (auto r = session::record_approval_use(locked.conn(), *terms.discount_approval,
                                                    settle_discount_act({}, input.ticket_id), locked.clock(),
                                                    kSettleDiscountResource, context.locale);
              !r)
            return r;
        }
        views = store::views_for_op_type(item.op_type);
        return {};
      });
}

}  // namespace

std::string settle_item_id(std::string_view ticket_id) { return std::string(ticket_id) + ":settle"; }

Result<void> settle_ticket(const SettleContext& context, const SettleTicketInput& input) {
  store::Store& store = context.store;
  SettleTicketMemo memo(context, input.ticket_id);
  auto start = check_settle(context, memo, input);
  if (!start) return fail(std::move(start.error()));

  api::SettleTicketCommand command;
  command.ticket_id = input.ticket_id;
  command.request.payment_method = start->method_name;
  command.request.till_id = start->till;
  const session::OpStamp stamp = session::op_stamp(context.session, context.skew_secs);
  auto terms = settle_request(context, memo, input, *start, stamp, command);
  if (!terms) return fail(std::move(terms.error()));
  auto bill = price_settle(memo, input, *start, *terms, command.request);
  if (!bill) return fail(std::move(bill.error()));
  if (input.waive_service_charge) command.request.waive_service_charge = true;

  const ledger::SettledTicket settled = settled_ticket(context, memo, input, *start, *terms, stamp, *bill);
  json::Value record = ledger::project_settled_ticket(settled, start->methods);
  ledger_ops::encode_local_order_receipt(record, settled_receipt(context, memo, input, *start, settled, command.request));

  store::NewOutboxEntry item;
  item.id = settle_item_id(input.ticket_id);
  item.op_type = std::string(store::op::settle_open_ticket);
  item.idempotency_key = item.id;
  item.payload = json::to_json(command);
  item.event_at = settled.created_at;
  item.user_id = stamp.user_id;
  item.clock_offset_ms = stamp.clock_offset_ms;
  item.till_id = input.till_id;
  item.entity_type = std::string(ledger::kOrder);
  item.entity_id = input.ticket_id;
  if (auto committed = write_settle(context, input, *terms, item, record); !committed) {
    return fail(std::move(committed.error()));
  }

  // 19. Committed: from here on the settle has happened, whatever the rest does.
  if (terms->choice.kind == customers::SettleCustomerChoice::Kind::clear) {
    // The removal of the order's customer follows on its own; a failure leaves the settle standing.
    if (auto r = customers::queue_order_customer(store, stamp, context.now, input.ticket_id, std::nullopt); !r) {
      obs::report_background_error("customers.settle_removed", obs::ReportLevel::error, r.error().display());
    }
  }
  return {};
}

std::optional<std::string> settled_order_id(store::Store& store, std::string_view ticket_id) {
  auto server_id = store.id_map_get(ledger::kOrder, settle_item_id(ticket_id));
  return server_id ? *server_id : std::nullopt;
}

}  // namespace velto::checkout
