// What the branch's changefeed already covers, from its kv entries: whether the branch has had a
// full pull ("sync:last_full_at:<branch>" present) and which record types its stream carries
// ("sync:types:<branch>", a JSON array of texts). The catalog refresh skips what the pull keeps;
// the pass over pulled catalog rows waits for the first full pull and folds only the types named.
//
// Both read one kv entry under the store lock; a failed read counts as "no".
#pragma once

#include <string_view>

#include "core/store/store.h"

namespace velto::sync {

bool stream_has_full_pull(store::Store& store, std::string_view branch_id);

// False when the entry is missing, is not a JSON array of texts only, or does not name `type`.
bool stream_types_include(store::Store& store, std::string_view branch_id, std::string_view type);

}  // namespace velto::sync
