// Dead outbox items: a manager discards one, and the local effects its command had on the ledger
// while it waited are taken back, unless another open command still relies on them.
//
// discard_outbox_item, in one transaction: the dead item of that id is deleted; its ledger row (a
// till, order, refund or cash movement), when no other pending, inflight or dead item names it,
// returns to the server's version when the feed delivered one, or is deleted when it is a local
// row the server never confirmed (origin local, not acknowledged, no feed sequence); any other row
// stays. The local staff drinks of a discarded sale (and a discarded staff drink or cash spot view
// itself) are removed. The views of the operation type are published after commit. A failure
// rolls everything back: the item stays dead, the ledger unchanged, nothing is published.
#pragma once

#include <string_view>

#include "base/error.h"
#include "core/store/store.h"

namespace velto::sync {

// Whether a dead item of that id was discarded (false: none, or it is not dead).
Result<bool> discard_outbox_item(store::Store& store, std::string_view id);

}  // namespace velto::sync
