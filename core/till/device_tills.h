// The till pointers of this terminal taken all at once ("device_till:" + user id = till id):
// - device_open_tills: the tills the pointers name whose ledger rows read with status "open", in
//   ascending opened_at text (stable: equal times keep the pointers' key order); a pointer to an
//   unknown, unreadable or no longer open till is skipped and left in place; a failed scan gives
//   none. Two tellers pointing at one till list it twice.
// - forget_till_pointers: every pointer naming the till exactly goes, in key order; the first
//   failed delete ends it with its error.
#pragma once

#include <string_view>
#include <vector>

#include "api/models/tills.h"
#include "base/error.h"
#include "core/store/store.h"

namespace velto::till {

std::vector<api::TillRecord> device_open_tills(store::Store& store);

Result<void> forget_till_pointers(store::Store& store, std::string_view till_id);

}  // namespace velto::till
