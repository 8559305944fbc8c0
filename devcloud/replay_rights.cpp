// Rights: each replayed command decided as the service decides it, from the caller's grants and
// the manager's approval that travels with it (standin.h, "rights").
//
// | command                          | capability            | figures weighed                        |
// |----------------------------------|-----------------------|----------------------------------------|
// | create_order                     | orders.create         |                                        |
// | settle_open_ticket               | payments.take         |                                        |
// | void_order                       | orders.void           | own (the sale's teller), age (created  |
// |                                  |                       | to voided_at, else now, whole minutes) |
// | refund_order                     | refunds.create        | amount                                 |
// | open_till                        | till.open             |                                        |
// | close_till, cash_movement        | till.operate, and     |                                        |
// |                                  | till.force_close on a |                                        |
// |                                  | till that is not the  |                                        |
// |                                  | caller's own          |                                        |
// | void_open_ticket, void_ticket_line | tickets.void        |                                        |
// | spot_report_view                 | till.read, and        | (an approval serves whoever lacks the  |
// |                                  | till.cash_spot_check  | check, as the terminal's one-time      |
// |                                  |                       | approval of a look does)               |
// Any other command is not weighed here; its own handler refuses what it does not take.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/order_requests.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "core/session/approval_use.h"
#include "core/session/capability_catalogue.h"
#include "core/session/capability_decision.h"
#include "core/store/names.h"
#include "devcloud/standin.h"
#include "rules/capability_request.h"

namespace velto::devcloud::standin {

namespace {

// The words of the service's refusals: the terminal's own reason texts.
constexpr std::string_view kWordsLocale = "en";

struct Act {
  std::string_view resource;
  rules::CapabilityRequest request;
  bool approval_opens = false;  // an approval serves even one who may not ask for it
};

rules::CapabilityRequest named(std::string_view capability) {
  rules::CapabilityRequest r;
  r.capability = std::string(capability);
  return r;
}

// The sale's row as the stand-in holds it, or null.
json::Value sale_row(Standin& s, const std::string& id) {
  const auto row = s.latest_row("order", id);
  if (!row) return json::Value();
  auto sale = json::from_json<json::Value>(*row);
  return sale && sale->is_object() ? std::move(*sale) : json::Value();
}

// Whole minutes from `from` to `to` (never below 0); none when either does not read.
std::optional<std::int64_t> minutes_between(const std::string& from, const std::string& to) {
  const auto a = DateTime::parse_rfc3339(from);
  const auto b = DateTime::parse_rfc3339(to);
  if (!a || !b) return std::nullopt;
  const std::int64_t ms = b->unix_millis() - a->unix_millis();
  return ms <= 0 ? 0 : ms / 60000;
}

// The till's teller as the stand-in holds it (empty for a till it does not hold).
std::string till_teller(Standin& s, const std::string& till_id) {
  const auto row = s.latest_row("till", till_id);
  if (!row) return {};
  auto till = json::from_json<json::Value>(*row);
  return till && till->is_object() ? text_member(*till, "teller_id") : std::string();
}

std::optional<Act> act_of(Standin& s, const Command& c) {
  const std::string& op = c.op;
  if (op == store::op::create_order) return Act{"orders", named("orders.create")};
  if (op == store::op::settle_open_ticket) return Act{"payments", named("payments.take")};
  if (op == store::op::open_till) return Act{"tills", named("till.open")};
  if (op == store::op::void_open_ticket || op == store::op::void_ticket_line) {
    return Act{"open_tickets", named("tickets.void")};
  }
  if (op == store::op::spot_report_view) return Act{"till", named("till.cash_spot_check"), true};
  if (op == store::op::refund_order) {
    Act act{"refunds", named("refunds.create")};
    if (const json::Value* amount = c.req().find("amount"); amount != nullptr && amount->as_i64()) {
      act.request.amount_minor = *amount->as_i64();
    }
    return act;
  }
  if (op == store::op::void_order) {
    // A sale the stand-in does not hold is its handler's 404.
    const json::Value sale = sale_row(s, c.text("order_id"));
    if (!sale.is_object()) return std::nullopt;
    Act act{"orders", named("orders.void")};
    const std::string teller = text_member(sale, "teller_id");
    act.request.own = !teller.empty() && teller == c.caller->id.to_string();
    const std::string voided = text_member(c.req(), "voided_at");
    act.request.age_minutes = minutes_between(text_member(sale, "created_at"), voided.empty() ? now_text() : voided);
    return act;
  }
  return std::nullopt;
}

// Whether the caller lacks the right to work the till a close or a cash movement names: its own
// till with "till.operate", another's with "till.force_close" as well. Neither is approvable.
bool lacks_till_rights(Standin& s, const Command& c) {
  if (c.op != store::op::close_till && c.op != store::op::cash_movement) return false;
  if (!s.holds(*c.caller, "till.operate")) return true;
  const std::string till = c.text("till_id").empty() ? c.text("shift_id") : c.text("till_id");
  const std::string teller = till_teller(s, till);
  return !teller.empty() && teller != c.caller->id.to_string() && !s.holds(*c.caller, "till.force_close");
}

}  // namespace

bool from_enrolled_terminal(Standin& s, const Request& r) {
  const auto device = r.header("X-Velto-Device");
  const auto credential = r.header("X-Velto-Device-Token");
  if (!device || !credential || device->empty() || credential->empty()) return false;
  auto known = s.state->query_optional<std::string>("SELECT device_id FROM devices WHERE token = ?", *credential);
  return known && *known && **known == *device;
}

std::optional<session::Reason> approval_refusal(Standin& s, const Request& r, const json::Value* approval,
                                                const rules::CapabilityRequest& act, const SeedPerson& caller) {
  using session::Reason;
  if (approval == nullptr || !approval->is_object()) return Reason::not_held;
  auto live = json::from_value<api::ReplayApproval>(*approval);
  if (!live) return Reason::not_held;
  const SeedPerson* approver = s.person(live->approver_id.to_string());
  if (approver == nullptr || !from_enrolled_terminal(s, r)) return Reason::not_held;
  if (approver->id == caller.id) return Reason::same_person;
  api::ApprovalView view;
  view.id = live->id.to_string();
  view.capability = live->capability;
  view.approver_id = approver->id.to_string();
  view.approver_name = approver->name;
  view.amount_minor = opt_of(live->amount_minor);
  view.value_minor = opt_of(live->value_minor);
  view.percent_bps = opt_of(live->percent_bps);
  if (!session::approval_fits(view, act, caller.id.to_string())) return Reason::not_held;
  return session::decide_capability(s.policy_of(*approver), view.approver_id, caller.id.to_string(), act);
}

std::optional<Reply> refusal_of_rights(Standin& s, const Command& c, const Request& r) {
  using session::Decision;
  using session::Reason;
  const auto refuse = [](std::string_view resource, Reason reason) {
    return forbidden(resource, session::reason_text(reason, kWordsLocale));
  };
  if (c.caller == nullptr) return refuse("sync", Reason::not_held);
  if (lacks_till_rights(s, c)) return refuse("tills", Reason::not_held);
  const std::optional<Act> act = act_of(s, c);
  if (!act) return std::nullopt;
  if (c.op == store::op::spot_report_view && !s.holds(*c.caller, "till.read")) return refuse(act->resource, Reason::not_held);
  const session::GrantOutcome outcome = session::evaluate_grant(s.policy_of(*c.caller), act->request);
  if (outcome.decision == Decision::allow) return std::nullopt;
  const session::CapabilityMeta* row = session::find_capability(act->request.capability);
  const bool approvable = outcome.decision == Decision::needs_approval ||
                          (act->approval_opens && row != nullptr && row->approvable);
  if (!approvable) return refuse(act->resource, outcome.reason);
  const json::Value* approval = c.body.find("approval");
  const std::optional<Reason> refused = approval_refusal(s, r, approval, act->request, *c.caller);
  if (!refused) return std::nullopt;
  // Why it needed a manager, unless the approval was the caller's own.
  return refuse(act->resource, *refused == Reason::same_person ? *refused : outcome.reason);
}

}  // namespace velto::devcloud::standin
