/*
 * Answers from the store at once and, when the answer came from the cache, may start one
 * background fetch for a later read to find. The task captures the store and network pointers, not
 * the core reference.
 */
#include "core/wiring/settings_wiring.h"

#include <utility>

#include "core/core.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/session/settings_refresh.h"
#include "core/store/store.h"
#include "core/sync/settings_fetch.h"

namespace velto {

Result<session::BranchSettingsRead> read_setting_with_refresh(Core& core, const session::BranchSettingsSection& section,
                                                              std::chrono::milliseconds limit) {
  auto read = session::read_branch_settings(core.store(), core.session(), section);
  if (!read || read->source != session::BranchSettingsSource::cache) return read;
  const sync::SettingsFetch fetch = sync::settings_fetch_of(section);
  if (fetch == nullptr) return read;
  // Comes after the lookup above, so a section without a fetch is never claimed. Of several
  // readers at once, one gets the claim and the others return their cached answer.
  if (!session::claim_settings_fetch(core.store(), core.session(), core.settings_fetches(), section)) return read;
  auto branch = core.session_branch_id();
  if (!branch) return read;
  (void)core.spawn_task("velto-settings",
                        [store = core.store_ptr(), net = core.net_ptr(), branch = std::move(*branch), fetch,
                         limit](std::stop_token) { (void)fetch(*store, *net, branch, limit); });
  return read;
}

}  // namespace velto
