// refresh_authz_snapshot: the permission snapshot fetch (auth/authz_fetch.h) for this core: its
// network state, its store and its LAN device id. The device activation and the online sign-in
// completion run it under their own time bound.
#pragma once

#include "core/auth/authz_fetch.h"

namespace velto {

class Core;

auth::SnapshotFetch refresh_authz_snapshot(Core& core);

}  // namespace velto
