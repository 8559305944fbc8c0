/*
 * Builds the list of acts awaiting a manager from local data, and refills the part of it that
 * comes from the service. Both sides meet in one stored value: refresh_review_flags writes the
 * flags there, and pending_manager_actions reads them back beside the refused outbox items. The
 * list can therefore be built without a connection, but its flags are as old as the last
 * successful refresh. Text keys are chosen by small lookup functions and turned into wording at
 * the end, in the caller's locale.
 */
#include "core/till_ops/review.h"

#include <algorithm>
#include <string>
#include <utility>

#include "api/authz_api.h"
#include "api/models/field_writers.h"
#include "api/models/staff.h"
#include "base/json/json.h"
#include "core/net/bounded_call.h"
#include "core/session/offline_pin.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/text/catalog.h"

namespace velto::till_ops {

namespace {

// The order is a priority: within one object "amount_minor" wins over "total_minor" wherever the
// two stand.
constexpr std::string_view kAmountKeys[] = {"amount_minor", "total_minor", "value_minor", "refund_amount_minor"};

std::string_view why_key_of_reason(std::string_view reason) {
  if (reason == "pin_wrong_branch") return "review.why_wrong_branch";
  if (reason == "stale_snapshot") return "review.why_stale";
  return "review.why_flagged";
}

// The name of the person `user_id` as this terminal knows it: the signed-in user, else the
// offline bundle; empty when neither knows them.
std::string author_name_of(store::Store& store, const std::optional<session::SessionSnapshot>& snapshot,
                           std::string_view user_id, std::optional<api::OfflineAuthBundle>& bundle, bool& bundle_read) {
  // The signed-in user is answered first, which spares reading the stored bundle.
  if (snapshot && snapshot->user_id == user_id) return snapshot->display_name;
  if (!bundle_read) {
    // Set before the read, so a missing or unreadable bundle is not tried again for the next item.
    // The caller owns both variables and passes the same pair for each item.
    bundle_read = true;
    if (auto text = store.kv_get(session::kOfflineBundleKey); text && *text) {
      if (auto read = json::from_json<api::OfflineAuthBundle>(**text)) bundle = std::move(*read);
    }
  }
  if (bundle) {
    for (const api::OfflineTellerCredential& person : bundle->tellers) {
      if (person.user_id.to_string() == user_id) return person.name;
    }
  }
  return {};
}

}  // namespace

std::string_view review_what_key(std::string_view capability, std::string_view op_type) {
  if (capability == "orders.void" || capability == "tickets.void") return "review.what_void";
  if (capability == "refunds.create") return "review.what_refund";
  if (capability == "till.cash_spot_check") return "review.what_cash_spot";
  if (capability == "inventory.waste.record") return "review.what_waste";
  if (capability == "orders.held.resume_others") return "review.what_resume_held";
  if (capability == "orders.service_charge.waive") return "review.what_service_charge";
  if (capability == "orders.staff_drink.record") return "review.what_staff_drink";
  if (capability == "orders.deals.apply") return "review.what_deal";
  // Matches "orders.discount" itself, which is 15 characters long, and any longer capability that
  // begins with it.
  if (capability.size() >= 15 && capability.starts_with("orders.discount")) return "review.what_discount";
  // Reached only when no capability matched, so a recognised capability outranks the operation
  // type.
  if (op_type == "cash_spot_check") return "review.what_cash_spot";
  return "review.what_other";
}

std::optional<std::int64_t> payload_amount_minor(const json::Value& payload) {
  const json::Object* object = payload.as_object();
  if (object == nullptr) return std::nullopt;
  for (std::string_view key : kAmountKeys) {
    const json::Value* v = object->find(key);
    // A value of another type under a known key does not end the search; the next key is tried.
    if (v != nullptr && v->is_i64()) return v->as_i64();
  }
  // Nested objects are searched only after the object's own keys have failed. For {"order":
  // {"total_minor": 500}, "value_minor": 200} the result is 200. A nested amount of 0 counts as
  // found, because the optional is tested and not the number.
  for (const auto& member : *object) {
    if (auto found = payload_amount_minor(member.second)) return found;
  }
  return std::nullopt;
}

std::vector<api::CachedFlag> load_cached_flags(store::Store& store) {
  auto text = store.kv_get(kReviewFlagsKey);
  // The first test covers a failed read and the second a key with no value; both give an empty
  // list.
  if (!text || !*text) return {};
  auto flags = json::from_json<std::vector<api::CachedFlag>>(**text);
  if (!flags) return {};
  return std::move(*flags);
}

void store_cached_flags(store::Store& store, const std::vector<api::CachedFlag>& flags) {
  (void)store.kv_set(kReviewFlagsKey, json::to_json(flags));
}

Result<std::uint32_t> refresh_review_flags(const ReviewEnv& env, const std::optional<api::ApprovalView>& approval) {
  std::optional<std::string> query;
  if (approval) query = json::to_string(api::live_approval_to_value(json::Maybe<api::ApprovalView>(*approval)));
  // Held as a lambda so that the same request, with the same query, can be sent a second time.
  const auto fetch = [&] {
    return net::bounded_server_call(
        [&](std::stop_token stop) { return api::GetAuthzFlags(env.config, query, std::move(stop)); });
  };
  auto flags = fetch();
  if (!flags && flags.error().kind == ErrorKind::offline) flags = fetch();
  if (!flags) return fail(std::move(flags.error()));

  const auto snapshot = env.session.snapshot();
  // The branch is taken from the session after the reply has arrived, so the filter follows
  // whoever is signed in at that moment.
  const std::optional<std::string> branch = snapshot ? snapshot->branch_id : std::nullopt;
  std::vector<api::CachedFlag> kept;
  for (api::CachedFlag& flag : *flags) {
    if (!flag.branch_id || (branch && *flag.branch_id == *branch)) kept.push_back(std::move(flag));
  }
  store_cached_flags(env.store, kept);
  // Announced after the store, so a view that reloads on this broadcast reads the new flags.
  env.store.publish_view_changes({std::string(store::view::outbox)});
  return static_cast<std::uint32_t>(kept.size());
}

ManagerActionsView pending_manager_actions(store::Store& store, const session::SessionSlot& session,
                                           std::string_view locale) {
  // One snapshot serves the whole list, so author names and the online state come from the same
  // session.
  const auto snapshot = session.snapshot();
  const auto tr = [&](std::string_view key) { return text::catalog_lookup(locale, key); };
  std::vector<ManagerActionView> actions;

  std::optional<api::OfflineAuthBundle> bundle;
  bool bundle_read = false;
  if (auto refused = store::outbox_list_refused(store)) {
    for (const auto& [item, capability] : *refused) {
      ManagerActionView a;
      // The prefix keeps the two sources apart: item 7 and flag 7 become "op:7" and "flag:7".
      a.id = "op:" + std::to_string(item.seq);
      a.kind = "refused";
      a.what = tr(review_what_key(capability, item.op_type));
      a.why = tr("review.why_refused");
      a.capability = capability;
      if (item.user_id) {
        a.author_id = *item.user_id;
        a.author_name = author_name_of(store, snapshot, *item.user_id, bundle, bundle_read);
      }
      a.occurred_at = item.event_at;
      // A payload that does not parse, or holds no known amount, leaves the amount unset and the
      // action stays in the list.
      if (auto payload = json::parse(item.payload)) a.amount_minor = payload_amount_minor(*payload);
      actions.push_back(std::move(a));
    }
  }
  for (api::CachedFlag& flag : load_cached_flags(store)) {
    ManagerActionView a;
    a.id = "flag:" + std::to_string(flag.id);
    a.kind = "flagged";
    // The capability must be read here before it is moved into the action below.
    a.what = tr(review_what_key(flag.capability, flag.op));
    a.why = tr(why_key_of_reason(flag.reason));
    a.capability = std::move(flag.capability);
    a.author_name = flag.author_name.value_or("");
    a.author_id = flag.author_id.value_or("");
    a.occurred_at = std::move(flag.occurred_at);
    actions.push_back(std::move(a));
  }
  // Compares the time stamps as text, so entries follow time only as far as their stamps share one
  // format. On equal stamps refused items stay ahead of flagged ones, as they were added first.
  std::stable_sort(actions.begin(), actions.end(),
                   [](const ManagerActionView& a, const ManagerActionView& b) { return a.occurred_at < b.occurred_at; });

  ManagerActionsView view;
  // Counted before the vector is moved into the view.
  view.count = static_cast<std::uint32_t>(actions.size());
  view.actions = std::move(actions);
  view.headline = text::counted_text(locale, "review.needs_manager", "{count}", view.count);
  // Being signed out counts as being offline. The connection note is then set even when the list
  // is empty, whereas authorizing needs both a connection and at least one action.
  const bool online = snapshot && snapshot->online;
  view.can_authorize = online && view.count != 0;
  if (!online) view.connection_note = tr("review.needs_connection");
  return view;
}

}  // namespace velto::till_ops
