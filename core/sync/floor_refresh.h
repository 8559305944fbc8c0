// The floor brought up to date from the cloud service. Once the branch's change feed has had a
// full pull ("sync:last_full_at:<branch>"), the floor travels inside the feed; until then the
// floor endpoints are asked directly.
//
// refresh_floor_from_server (never fails; every error is dropped):
// 1. a full pull: run the pull, then stop (the transfers come with the feed too);
// 2. else GET /floor/sections, then GET /floor/tables; only when both answered: both lists read
//    (a list that does not read writes nothing) and written with the pending floor commands laid
//    over the tables, in one transaction (tables::rewrite_floor_caches);
// 3. asked again: a full pull completed meanwhile ends the run;
// 4. GET /floor/transfers with `since` = "transfers:cursor" verbatim, left out when the entry is
//    missing or a feed cursor ("seq:..."); the page merged (tables::merge_transfers_page), as a
//    full list when no cursor went, keeping the transfers with pending commands.
// No lock is held across a request.
//
// request_floor_refresh: the session's branch (its error is the result); without a full pull a
// sync is asked for soon; with one nothing happens (the feed keeps the floor current).
#pragma once

#include <functional>
#include <string>

#include "api/configuration.h"
#include "base/error.h"
#include "core/store/store.h"

namespace velto::sync {

struct FloorRefreshContext {
  store::Store& store;
  api::ApiConfiguration config;
  std::string branch_id;
  std::string now;                 // the clock plus the server skew, RFC 3339
  std::function<void()> pull;      // one pull of the branch's streams; its outcome dropped
};

void refresh_floor_from_server(const FloorRefreshContext& ctx);

}  // namespace velto::sync
