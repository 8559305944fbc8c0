// The reconfiguration readiness gate: what stands in the way of wiping this terminal, and the
// guarded start.
//
// The summary (readiness_summary over what reconfigure_outbox_counts, the open tills of this
// terminal and the push check give), blockers in this order:
//   1. outbox groups, counting items "pending", "inflight" and "dead": status class dead, pending
//      (any other status), inflight, then "lan_mirror" (that type, whatever its status, category
//      "backup"); within a class by kind word, then category, byte order. Categories: "till"
//      (open_till, close_till, open_shift, close_shift), "void" (void_order, void_ticket,
//      void_ticket_line), "sale" (create_order, settle_open_ticket), "refund" (refund_order),
//      "cash" (cash_movement, spot_report_view), "change" (every other type). Text key
//      "reconfigure.block.<kind>.<category>.<one|many>", {n} the count;
//   2. each open till of this terminal, by id then name, once per id: "till_open" with the
//      teller's name, or the unnamed text and no name when it is blank;
//   3. the push check: none, or older than 300,000 ms (a later time counts as fresh):
//      "unconfirmed"; not reachable: "offline"; reachable but not confirmed: "unconfirmed".
// `queued` sums every counted item. reconfigure_readiness_report never fails: a summary that
// cannot be made becomes one "unconfirmed" blocker carrying the error's text. The start runs only
// when the summary lists no blocker; otherwise it fails with validation "reconfigure" and the
// blockers' texts joined by "; ", and changes nothing. A failing summary fails the start.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

struct ReconfigureBlockerView {
  std::string kind;  // "dead", "pending", "inflight", "lan_mirror", "till_open", "unconfirmed", "offline"
  std::uint32_t count = 0;
  std::string text;  // what the UI shows
  std::optional<std::string> till_id;
  std::optional<std::string> teller_name;

  bool operator==(const ReconfigureBlockerView&) const = default;
};

struct ReconfigureReadinessView {
  bool ready = false;  // no blockers
  std::vector<ReconfigureBlockerView> blockers;
  std::uint32_t queued = 0;

  bool operator==(const ReconfigureReadinessView&) const = default;
};

// The last "Push now" (sync::push_now, core/sync/connectivity.h): when it ended, whether the server
// answered, whether everything sent was confirmed by a pull (or no pull was due).
struct PushCheck {
  std::int64_t checked_at_ms = 0;  // local UTC epoch milliseconds, without the server clock skew
  bool reachable = false;
  bool confirmed = false;  // the pull succeeded, or nobody with a branch was signed in

  bool operator==(const PushCheck&) const = default;
};

// The core's one push check, behind its own mutex; none at start and after a reconfiguration.
class PushCheckSlot {
 public:
  void record(PushCheck check) {
    std::lock_guard lock(mutex_);
    check_ = check;
  }
  std::optional<PushCheck> get() const {
    std::lock_guard lock(mutex_);
    return check_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    check_.reset();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<PushCheck> check_;  // GUARDED_BY(mutex_)
};

inline constexpr std::int64_t kPushCheckFreshMs = 300'000;

struct OutboxCount {
  std::string op_type;
  std::string status;
  std::uint32_t count = 0;
};

struct OpenTillNote {
  std::string id;
  std::string teller_name;
};

// The outbox rows still to reach the server, grouped by type and status; internal "db: ..." when
// the query fails.
Result<std::vector<OutboxCount>> reconfigure_outbox_counts(store::Store& store);

ReconfigureReadinessView readiness_summary(std::span<const OutboxCount> outbox, std::vector<OpenTillNote> tills,
                                           std::optional<PushCheck> push, std::int64_t now_ms,
                                           std::string_view locale);

// The catalog text of `key` in `locale` with every "{n}" and "{name}" filled in.
std::string reconfigure_block_text(std::string_view locale, std::string_view key, std::uint32_t n,
                                   std::string_view name);

// The gate over a summary already taken, and the start it guards.
ReconfigureReadinessView readiness_from_summary(Result<ReconfigureReadinessView> summary);
Result<void> start_reconfigure_when_ready(Result<ReconfigureReadinessView> summary,
                                          const std::function<Result<void>()>& begin);

}  // namespace velto::session
