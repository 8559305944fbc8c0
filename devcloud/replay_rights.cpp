// Rights: each replayed command decided as the service decides it, from the caller's grants and
// the manager's approval that travels with it (standin.h, "rights").
//
// | command                          | capability            | figures weighed                        |
// |----------------------------------|-----------------------|----------------------------------------|
// | create_order                     | orders.create         |                                        |
// | settle_open_ticket               | payments.take         |                                        |
// | void_order                       | orders.void           | own (the sale's teller), age (created  |
// |                                  |                       | to the void's act time, whole minutes: |
// |                                  |                       | void_act_time)                         |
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
// Any other command is not weighed here; its own handler refuses what it does not take. A command
// is weighed as its operation read it (standin.h, Read): its figures are those of its record.
#include <algorithm>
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
    // Its amount as read: a whole number of minor units, above zero.
    Act act{"refunds", named("refunds.create")};
    act.request.amount_minor = number_member(c.req(), "amount");
    return act;
  }
  if (op == store::op::void_order) {
    // The sale as read (a sale the stand-in does not hold was refused before), its age to the
    // void's act time as read (void_act_time).
    const json::Value sale = sale_row(s, c.subject);
    if (!sale.is_object()) return std::nullopt;
    Act act{"orders", named("orders.void")};
    const std::string teller = text_member(sale, "teller_id");
    act.request.own = !teller.empty() && teller == c.caller->id.to_string();
    act.request.age_minutes = minutes_between(text_member(sale, "created_at"), text_member(c.req(), "voided_at"));
    return act;
  }
  return std::nullopt;
}

// When `sale` first reached the service; none for a row of an older state file.
std::optional<DateTime> sale_arrival(Standin& s, const std::string& id) {
  auto first = s.state->query_optional<std::optional<std::int64_t>>("SELECT MIN(seq) FROM feed WHERE type = 'order' AND id = ?", id);
  if (!first || !*first || !**first) return std::nullopt;
  return s.fed_at(***first);
}

// The latest minute (its first second) the caller was in touch with the service after `after`
// and whose whole minute ends by `by` (unix seconds): from the terminal `device` names, or from
// any terminal of the caller's when `device` is empty or one the caller was not in touch from by
// then.
std::optional<std::int64_t> touched_between(Standin& s, const SeedPerson& caller, const std::string& device,
                                            std::int64_t after, std::int64_t by) {
  const std::string who = caller.id.to_string();
  std::string from = device;
  if (!from.empty()) {
    auto known = s.state->query_optional<std::int64_t>(
        "SELECT 1 FROM contacts WHERE user_id = ? AND device = ? AND minute * 60 + 60 <= ? LIMIT 1", who, from, by);
    if (!known || !*known) from.clear();
  }
  auto touched = s.state->query_optional<std::optional<std::int64_t>>(
      "SELECT MAX(minute) FROM contacts WHERE user_id = ?1 AND (?2 = '' OR device = ?2) AND minute * 60 > ?3 AND "
      "minute * 60 + 60 <= ?4",
      who, from, after, by);
  if (!touched || !*touched || !**touched) return std::nullopt;
  return ***touched * 60;
}

// Whether the caller lacks the right to work the till a close or a cash movement names: its own
// till with "till.operate", another's with "till.force_close" as well. Neither is approvable.
bool lacks_till_rights(Standin& s, const Command& c) {
  if (c.op != store::op::close_till && c.op != store::op::cash_movement) return false;
  if (!s.holds(*c.caller, "till.operate")) return true;
  const std::string teller = till_teller(s, c.subject);
  return !teller.empty() && teller != c.caller->id.to_string() && !s.holds(*c.caller, "till.force_close");
}

}  // namespace

DateTime void_act_time(Standin& s, const Command& c, const json::Value& sale, const std::optional<DateTime>& stated) {
  const std::int64_t arrival = c.now.unix_millis();
  std::int64_t at = std::min(stated ? stated->unix_millis() : arrival, arrival);
  if (auto created = DateTime::parse_rfc3339(text_member(sale, "created_at"))) at = std::max(at, created->unix_millis());
  if (c.caller != nullptr) {
    std::int64_t after = at / 1000;
    if (auto reached = sale_arrival(s, text_member(sale, "id"))) after = std::max(after, reached->unix_millis() / 1000);
    if (auto touched = touched_between(s, *c.caller, c.device, after, arrival / 1000 - kDrainLongestWaitSeconds)) {
      at = std::max(at, *touched * 1000);
    }
  }
  if (stated && stated->unix_millis() == at) return *stated;
  return DateTime::from_unix_millis(at);
}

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
