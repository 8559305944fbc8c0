/*
 * Clears a manager's chosen acts from the review list with a single PIN check. The PIN yields one
 * person, and that person is asked for an approval per act. Refused commands are then put back in
 * the outbox one by one inside the walk, while flags are only collected and go to the service
 * together in one request afterwards. Each listed act with a known id form ends in the cleared or
 * the left list, unless a failure other than a forbidden refusal ends the walk early.
 */
#include "core/till_ops/manager_signoff.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "api/authz_api.h"
#include "api/models/field_writers.h"
#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "core/net/bounded_call.h"
#include "core/session/capability_catalogue.h"
#include "core/session/capability_decision.h"
#include "core/session/device_settings.h"
#include "core/session/manager_approval.h"
#include "core/session/offline_pin.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"
#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::till_ops {

namespace {

// The number after `prefix` when the rest of `id` is a signed decimal number.
std::optional<std::int64_t> id_number(std::string_view id, std::string_view prefix) {
  // The whole rest must be digits with an optional minus. For the prefix "op:", "op:42" gives 42,
  // while "op:42x" gives nothing because parsing stops before the x, and "op:" gives nothing
  // because the rest is empty.
  if (!id.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = id.substr(prefix.size());
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return n;
}

// The reason shown for an act a refusal left: a forbidden refusal's action, else the error's text.
std::string refusal_reason_text(const VeltoError& error) {
  return error.kind == ErrorKind::forbidden ? error.action : error.display();
}

// Takes the action by value so callers can move it in; an earlier `why` is overwritten.
ManagerActionView left_with(ManagerActionView action, std::string why) {
  action.why = std::move(why);
  return action;
}

}  // namespace

// Puts one refused command back in the queue with the manager's approval inside its payload. The
// lookup and the update carry the same condition, so a command that has left the refused state is
// not touched. Errors return before the view is named as changed.
Result<void> revive_refused_op(store::Store& store, std::int64_t seq, const api::ApprovalView& approval) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<void> {
    // Read and rewrite under one transaction, so two sign-offs of one command revive it once.
    auto payload = locked.conn().query_optional<std::string>(
        "SELECT payload FROM outbox WHERE seq=?1 AND status='dead' AND refused_cap IS NOT NULL", seq);
    if (!payload) return fail(sqlite::to_velto_error(payload.error()));
    // The query succeeded but matched no row: the item is unknown, no longer dead, or has no
    // refused capability.
    if (!*payload) return fail(VeltoError::validation("action", "no longer refused"));
    auto value = json::parse(**payload);
    if (!value) return fail(VeltoError::internal("decode: " + value.error().display()));
    json::Object* object = value->as_object();
    if (object == nullptr) return fail(VeltoError::validation("payload", "unexpected shape"));
    // Only this member is set; the other members of the payload are written back as they were
    // read.
    object->set("approval", api::live_approval_to_value(json::Maybe<api::ApprovalView>(approval)));
    auto changed = locked.conn().execute(
        "UPDATE outbox SET status='pending', attempts=0, next_attempt_at=0, last_error=NULL, refused_cap=NULL,"
        " payload=?2 WHERE seq=?1 AND status='dead' AND refused_cap IS NOT NULL",
        seq, json::to_string(*value));
    if (!changed) return fail(sqlite::to_velto_error(changed.error()));
    views.push_back(std::string(store::view::outbox));
    return {};
  });
}

// The first element with the flag's id decides. With pending [{"id":7,"reason":"x"}], flag 7 gives
// "x" and flag 8 gives nothing. A missing list, or a match without a text reason, also gives
// nothing, and the caller then supplies its own wording.
std::optional<std::string> pending_reason(const json::Value& answer, std::int64_t flag_id) {
  const json::Value* pending = answer.find("pending");
  const json::Array* list = pending == nullptr ? nullptr : pending->as_array();
  if (list == nullptr) return std::nullopt;
  for (const json::Value& element : *list) {
    const json::Value* id = element.find("id");
    if (id == nullptr || !id->is_i64() || *id->as_i64() != flag_id) continue;
    const json::Value* reason = element.find("reason");
    if (reason != nullptr && reason->is_string()) return *reason->as_string();
    return std::nullopt;
  }
  return std::nullopt;
}

// Runs the sign-off from the session check to the summary. The second member of the outcome is
// false only for the returns before the walk over the acts; from there on commands may have been
// revived, so it is true even beside an error.
SignOffOutcome authorize_manager_actions(const ReviewEnv& env, std::string_view pin,
                                         const std::vector<std::string>& chosen_ids) {
  const auto tr = [&](std::string_view key) { return text::catalog_lookup(env.locale, key); };
  const auto snapshot = env.session.snapshot();
  if (!snapshot || !snapshot->online) return {fail(VeltoError::offline(tr("review.needs_connection"))), false};

  // The PIN is verified here only, and `manager` is reused for the review approval and for every
  // act below.
  auto manager = session::offline_verify_pin(env.store, rules::trim_white_space(pin), env.locale);
  if (!manager) return {fail(std::move(manager.error())), false};

  std::optional<api::ApprovalView> review_approval;
  if (auto a = session::approval_from_holder(env.session, env.store, env.locale, *manager,
                                             session::named_capability_request("approvals.review", std::nullopt,
                                                                               std::nullopt, std::nullopt))) {
    // Refreshing must come before the list is read below, so that the list is built from the
    // refreshed flags.
    review_approval = std::move(*a);
    (void)refresh_review_flags(env, review_approval);
  }

  std::vector<ManagerActionView> actions = pending_manager_actions(env.store, env.session, env.locale).actions;
  // An empty choice means the whole list, not nothing. Chosen ids that are not in the list are
  // ignored.
  if (!chosen_ids.empty()) {
    std::erase_if(actions, [&](const ManagerActionView& a) {
      return std::find(chosen_ids.begin(), chosen_ids.end(), a.id) == chosen_ids.end();
    });
  }

  // `flag_ids` and `flagged` grow together, so index i names the same flag in both; the answer
  // handling below relies on that.
  BatchAuthorizeView out;
  std::vector<std::int64_t> flag_ids;
  std::vector<ManagerActionView> flagged;
  for (ManagerActionView& action : actions) {
    if (session::find_capability(action.capability) == nullptr) {
      out.left.push_back(left_with(std::move(action), tr("review.unknown_capability")));
      continue;
    }
    rules::CapabilityRequest request =
        session::named_capability_request(action.capability, action.amount_minor, std::nullopt, std::nullopt);
    // The author is passed as a view into `action`, so the action may be moved away only after
    // this call. An empty author id is passed as no author.
    auto approval = session::approval_from_holder(
        env.session, env.store, env.locale, *manager, request,
        action.author_id.empty() ? std::nullopt : std::optional<std::string_view>(action.author_id));
    if (!approval) {
      if (approval.error().kind == ErrorKind::forbidden) {
        out.left.push_back(left_with(std::move(action), approval.error().action));
        continue;
      }
      // Earlier rounds of the loop may already have revived commands, so the outbox change is
      // announced before leaving. Flags collected so far are not posted on this path.
      env.store.publish_view_changes({std::string(store::view::outbox)});
      return {fail(std::move(approval.error())), true};
    }
    // The id's prefix chooses the route: "op:12" is revived at once, "flag:12" waits for the bulk
    // request.
    if (auto seq = id_number(action.id, "op:")) {
      if (auto revived = revive_refused_op(env.store, *seq, *approval)) {
        out.cleared.push_back(action.id);
      } else {
        // A failed revival concerns this act alone, so the walk goes on with the next one.
        out.left.push_back(left_with(std::move(action), revived.error().display()));
      }
    } else if (auto flag = id_number(action.id, "flag:")) {
      flag_ids.push_back(*flag);
      flagged.push_back(std::move(action));
    }
  }

  if (!flag_ids.empty()) {
    json::Object body;
    // Without the review approval the request goes out with no "approval" member and no device
    // credential.
    if (review_approval) {
      body.set("approval", api::live_approval_to_value(json::Maybe<api::ApprovalView>(*review_approval)));
    }
    json::Array ids;
    for (std::int64_t id : flag_ids) ids.emplace_back(id);
    body.set("flag_ids", std::move(ids));
    body.set("note", tr("review.note_prefix") + " " + manager->name + " (" + manager->user_id + ")");
    const std::string text = json::to_string(json::Value(std::move(body)));
    // A manager's approval is honoured only beside this terminal's credential.
    const std::optional<std::string> credential = review_approval ? session::device_credential(env.store) : std::nullopt;
    // The body is built once outside, so a second call sends exactly the same text.
    const auto post = [&] {
      return net::bounded_server_call([&](std::stop_token stop) {
        return api::PostFlagsBulkReview(env.config, text, std::move(stop), credential);
      });
    };
    auto answer = post();
    // Only a connection failure is tried again, and only once; an answer that carries a refusal
    // stands.
    if (!answer && answer.error().kind == ErrorKind::offline) answer = post();

    // Stays empty when the request failed or the answer has no "resolved" array; elements that are
    // not integers are skipped.
    std::vector<std::int64_t> resolved;
    if (answer) {
      if (const json::Value* r = answer->find("resolved"); r != nullptr && r->is_array()) {
        for (const json::Value& v : *r->as_array()) {
          if (v.is_i64()) resolved.push_back(*v.as_i64());
        }
      }
    }
    for (std::size_t i = 0; i < flagged.size(); ++i) {
      if (!answer) {
        out.left.push_back(left_with(std::move(flagged[i]), refusal_reason_text(answer.error())));
      } else if (std::find(resolved.begin(), resolved.end(), flag_ids[i]) != resolved.end()) {
        out.cleared.push_back(flagged[i].id);
      } else {
        // The reason is worked out before the action is moved. The service's own words win over
        // the catalogue text.
        std::string why = pending_reason(*answer, flag_ids[i]).value_or(tr("review.server_left_it"));
        out.left.push_back(left_with(std::move(flagged[i]), std::move(why)));
      }
    }
    // Only flags the service confirmed leave the cache; the others stay in it.
    if (!resolved.empty()) {
      std::vector<api::CachedFlag> cache = load_cached_flags(env.store);
      std::erase_if(cache, [&](const api::CachedFlag& f) {
        return std::find(resolved.begin(), resolved.end(), f.id) != resolved.end();
      });
      store_cached_flags(env.store, cache);
    }
  }

  // Revived commands first, then resolved flags, each in list order.
  std::stable_partition(out.cleared.begin(), out.cleared.end(),
                        [](const std::string& id) { return id.starts_with("op:"); });
  // With 3 cleared and 1 left the text is "3", the catalogue's word, then "4".
  out.summary = std::to_string(out.cleared.size()) + " " + tr("review.of") + " " +
                std::to_string(out.cleared.size() + out.left.size());
  env.store.publish_view_changes({std::string(store::view::outbox)});
  return {std::move(out), true};
}

}  // namespace velto::till_ops
