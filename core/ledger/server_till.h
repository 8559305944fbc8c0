// The server's till written back into the ledger: for till requests that go straight to the cloud
// service (the forced close and other direct till calls), whose answer is the till as it now stands.
//
// While a queued command of this terminal still describes the till and its row exists, the server's
// till only goes aside into srv_raw (the row's record, origin and sequences stay). Otherwise it
// becomes the row (origin "server", srv_seq and acked kept) and any queued close is laid over it
// again. One transaction of its own under the store lock; "tills" is published after commit and
// after the lock is released, and nothing is published on failure.
//
// The till comes as its JSON object (the till record format, no "spot_views"); the till records
// area converts its record with its own writer before calling.
#pragma once

#include "base/error.h"
#include "base/json/value.h"
#include "core/store/store.h"

namespace velto::ledger {

Result<void> ledger_apply_server_till(store::Store& store, const json::Value& till);

}  // namespace velto::ledger
