/*
 * Runs the snapshot fetch over the core's parts and returns its outcome unchanged.
 */
#include "core/wiring/auth_wiring.h"

#include "core/core.h"

namespace velto {

auth::SnapshotFetch refresh_authz_snapshot(Core& core) {
  return auth::refresh_authz_snapshot(core.net(), core.store(), core.lan_device_id());
}

}  // namespace velto
