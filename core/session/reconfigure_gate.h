// The reconfiguration readiness gate: what stands in the way of wiping this terminal, and the
// guarded start.
//
// reconfigure_readiness_report never fails: a summary that cannot be made becomes one
// "unconfirmed" blocker carrying the error's text, so the panel always has something to show.
// start_reconfigure starts only when the summary lists no blocker; otherwise it fails with
// validation "reconfigure" and the blockers' details joined by "; ", and changes nothing. A
// failing summary fails the start with the same error.
//
// The summary and the start itself belong to the enrolment side (reconfigure_block_summary,
// begin_reconfigure). Minimal version of those two: both fail with internal "reconfiguration is
// not available in this build yet", so the gate reports one blocker and never starts a wipe.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

struct ReconfigureBlockerView {
  std::string kind;  // "dead", "pending", "inflight", "lan_mirror", "till_open", "unconfirmed", "offline"
  std::uint32_t count = 0;
  std::string detail;  // what the UI shows
  std::optional<std::string> till_id;
  std::optional<std::string> teller_name;

  bool operator==(const ReconfigureBlockerView&) const = default;
};

struct ReconfigureReadinessView {
  bool ready = false;  // no blockers
  std::vector<ReconfigureBlockerView> blockers;
  std::uint32_t count = 0;

  bool operator==(const ReconfigureReadinessView&) const = default;
};

// The gate over a summary already taken, and the start it guards.
ReconfigureReadinessView readiness_from_summary(Result<ReconfigureReadinessView> summary);
Result<void> start_reconfigure_when_ready(Result<ReconfigureReadinessView> summary,
                                          const std::function<Result<void>()>& begin);

ReconfigureReadinessView reconfigure_readiness_report(store::Store& store);
Result<void> start_reconfigure(store::Store& store);

// The enrolment side's summary and start (minimal versions; see the file comment).
Result<ReconfigureReadinessView> reconfigure_block_summary(store::Store& store);
Result<void> begin_reconfigure(store::Store& store);

}  // namespace velto::session
