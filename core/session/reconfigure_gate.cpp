/*
 * Turns queued work, open tills and the last push check into a list of blockers, and lets a
 * reconfiguration begin only when that list is empty. The outbox counts are read from the store
 * first and passed into the summary, which itself touches neither store nor clock: time, tills and
 * push check are arguments. Blocker texts come from the catalog in the caller's locale. The two
 * functions at the end take the summary as a result and differ in how they treat a failed one.
 */
#include "core/session/reconfigure_gate.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "core/store/store.h"
#include "core/text/catalog.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "rules/text.h"

namespace velto::session {

namespace {

// An op type not listed here falls into "change", so new kinds of work still block, under a
// general text.
std::string_view category_of(std::string_view op_type) {
  if (op_type == store::op::open_till || op_type == store::op::close_till || op_type == store::op::open_shift || op_type == store::op::close_shift) {
    return "till";
  }
  if (op_type == store::op::void_order || op_type == store::op::void_ticket || op_type == store::op::void_ticket_line) return "void";
  if (op_type == store::op::create_order || op_type == store::op::settle_open_ticket) return "sale";
  if (op_type == store::op::refund_order) return "refund";
  if (op_type == store::op::cash_movement || op_type == store::op::spot_report_view) return "cash";
  return "change";
}

// The search goes on after the inserted text, so a replacement that contains `from` is not
// expanded again. `from` must not be empty: it would match at every position and the loop would
// not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

Result<std::vector<OutboxCount>> reconfigure_outbox_counts(store::Store& store) {
  auto rows = store::outbox_open_counts_by_type(store);
  if (!rows) return fail(std::move(rows.error()));
  std::vector<OutboxCount> out;
  out.reserve(rows->size());
  for (store::OpenTypeCount& row : *rows) {
    out.push_back(OutboxCount{std::move(row.op_type), std::move(row.status), row.count});
  }
  return out;
}

std::string reconfigure_block_text(std::string_view locale, std::string_view key, std::uint32_t n,
                                   std::string_view name) {
  std::string text = text::catalog_lookup(locale, key);
  // The number goes in before the name, so a name that happens to contain "{n}" is shown as it is.
  replace_all(text, "{n}", std::to_string(n));
  replace_all(text, "{name}", name);
  return text;
}

ReconfigureReadinessView readiness_summary(std::span<const OutboxCount> outbox, std::vector<OpenTillNote> tills,
                                           std::optional<PushCheck> push, std::int64_t now_ms,
                                           std::string_view locale) {
  ReconfigureReadinessView view;
  // (status class, kind word, category) -> count; the map's order is the blockers' order.
  std::map<std::tuple<int, std::string_view, std::string_view>, std::uint32_t> groups;
  for (const OutboxCount& row : outbox) {
    // A status other than dead or inflight counts as pending. Dead work sorts first, then pending,
    // inflight and mirror rows; within a class the categories follow alphabetically.
    int klass = 1;
    std::string_view kind = "pending";
    std::string_view category = category_of(row.op_type);
    // Tested before the status, so mirror rows form one group whether they are dead, inflight or
    // pending.
    if (row.op_type == store::op::lan_mirror) {
      klass = 3, kind = store::op::lan_mirror, category = "backup";
    } else if (row.status == "dead") {
      klass = 0, kind = "dead";
    } else if (row.status == "inflight") {
      klass = 2, kind = "inflight";
    }
    // Two pending create_order and one pending settle_open_ticket share the group (1, "pending",
    // "sale") with count 3, which reads "reconfigure.block.pending.sale.many" below.
    groups[{klass, kind, category}] += row.count;
    view.queued += row.count;
  }
  for (const auto& [group, count] : groups) {
    const auto& [klass, kind, category] = group;
    const std::string key = "reconfigure.block." + std::string(kind) + "." + std::string(category) +
                            (count == 1 ? ".one" : ".many");
    view.blockers.push_back({std::string(kind), count, reconfigure_block_text(locale, key, count, ""), {}, {}});
  }

  // Sorting brings notes of the same till together, which the duplicate test below relies on, and
  // makes the blocker order independent of the input order.
  std::sort(tills.begin(), tills.end(), [](const OpenTillNote& a, const OpenTillNote& b) {
    return std::tie(a.id, a.teller_name) < std::tie(b.id, b.teller_name);
  });
  for (std::size_t i = 0; i < tills.size(); ++i) {
    if (i > 0 && tills[i].id == tills[i - 1].id) continue;
    const OpenTillNote& till = tills[i];
    const bool unnamed = rules::trim_white_space(till.teller_name).empty();
    view.blockers.push_back(
        {"till_open", 1,
         reconfigure_block_text(locale, unnamed ? "reconfigure.block.till_open_unnamed" : "reconfigure.block.till_open",
                                1, till.teller_name),
         till.id, unnamed ? std::nullopt : std::optional<std::string>(till.teller_name)});
  }

  std::string_view push_blocker;
  // Age is tested first: an outdated check says nothing about now, so even one that found the
  // server unreachable gives "unconfirmed". A check exactly kPushCheckFreshMs old still counts.
  if (!push || now_ms - push->checked_at_ms > kPushCheckFreshMs) {
    push_blocker = "unconfirmed";
  } else if (!push->reachable) {
    push_blocker = "offline";
  } else if (!push->confirmed) {
    push_blocker = "unconfirmed";
  }
  if (!push_blocker.empty()) {
    view.blockers.push_back({std::string(push_blocker), 1,
                             text::catalog_lookup(locale, "reconfigure.block." + std::string(push_blocker)), {}, {}});
  }
  view.ready = view.blockers.empty();
  return view;
}

// A failed summary becomes a view with one "unconfirmed" blocker carrying the error's text, so the
// caller has something to show in either case.
ReconfigureReadinessView readiness_from_summary(Result<ReconfigureReadinessView> summary) {
  if (summary) return std::move(*summary);
  ReconfigureReadinessView v;
  v.blockers.push_back(ReconfigureBlockerView{"unconfirmed", 1, summary.error().display(), std::nullopt, std::nullopt});
  return v;
}

// Here a failed summary stays an error and `begin` is not called. Otherwise `begin` runs only
// without blockers, and its own result is passed on; with blockers "A" and "B" the refusal reads
// "A; B".
Result<void> start_reconfigure_when_ready(Result<ReconfigureReadinessView> summary,
                                          const std::function<Result<void>()>& begin) {
  if (!summary) return fail(std::move(summary.error()));
  if (summary->blockers.empty()) return begin();
  std::string detail;
  for (std::size_t i = 0; i < summary->blockers.size(); ++i) {
    if (i != 0) detail += "; ";
    detail += summary->blockers[i].text;
  }
  return fail(VeltoError::validation("reconfigure", std::move(detail)));
}

}  // namespace velto::session
