// forward_view_changes: turns the store's change broadcast into batches of view names for the UI.
//
// The first message of a burst opens a window (50 ms as watch_tables starts it); everything that
// arrives within it is merged, and the burst goes out as one sorted list of distinct names, or
// as ["*"] when the receiver lagged and every view must be read again. Runs on the caller's
// thread until the broadcast closes, the UI stream is gone or `stop` is requested. The window
// is waited on `sleeper`, so tests drive it with the manual clock.
#pragma once

#include <chrono>
#include <stop_token>

#include "base/time/clock.h"
#include "core/store/string_list_sink.h"
#include "core/store/change_broadcast.h"

namespace velto::store {

void forward_view_changes(ChangeReceiver receiver, StringListSink& sink, std::chrono::milliseconds window,
                          Sleeper& sleeper, std::stop_token stop = {});

}  // namespace velto::store
