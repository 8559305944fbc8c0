#include "core/session/reconfigure_gate.h"

namespace velto::session {

namespace {

VeltoError not_built() { return VeltoError::internal("reconfiguration is not available in this build yet"); }

}  // namespace

ReconfigureReadinessView readiness_from_summary(Result<ReconfigureReadinessView> summary) {
  if (summary) return std::move(*summary);
  ReconfigureReadinessView v;
  v.blockers.push_back(ReconfigureBlockerView{"unconfirmed", 1, summary.error().display(), std::nullopt, std::nullopt});
  return v;
}

Result<void> start_reconfigure_when_ready(Result<ReconfigureReadinessView> summary,
                                          const std::function<Result<void>()>& begin) {
  if (!summary) return fail(std::move(summary.error()));
  if (summary->blockers.empty()) return begin();
  std::string detail;
  for (std::size_t i = 0; i < summary->blockers.size(); ++i) {
    if (i != 0) detail += "; ";
    detail += summary->blockers[i].detail;
  }
  return fail(VeltoError::validation("reconfigure", std::move(detail)));
}

ReconfigureReadinessView reconfigure_readiness_report(store::Store& store) {
  return readiness_from_summary(reconfigure_block_summary(store));
}

Result<void> start_reconfigure(store::Store& store) {
  return start_reconfigure_when_ready(reconfigure_block_summary(store), [&store] { return begin_reconfigure(store); });
}

Result<ReconfigureReadinessView> reconfigure_block_summary(store::Store&) { return fail(not_built()); }

Result<void> begin_reconfigure(store::Store&) { return fail(not_built()); }

}  // namespace velto::session
