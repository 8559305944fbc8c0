/*
 * Merges changed view names from the broadcast and posts them to the UI sink, one batch per
 * window, until the receiver closes, a stop is requested or the sink is gone.
 */
#include "core/store/view_changes.h"

#include <set>
#include <string>
#include <vector>

namespace velto::store {

void forward_view_changes(ChangeReceiver receiver, StringListSink& sink, std::chrono::milliseconds window,
                          Sleeper& sleeper, std::stop_token stop) {
  using Status = ChangeReceiver::Status;
  for (;;) {
    std::set<std::string> batch;
    auto add = [&batch](ChangeReceiver::Received& r) {
      if (r.status == Status::message) {
        for (auto& name : r.message) batch.insert(std::move(name));
      } else if (r.status == Status::lagged) {
        batch.insert("*");
      }
    };

    auto first = receiver.recv(stop);
    if (first.status == Status::closed || first.status == Status::stopped) return;
    add(first);

    // A zero window skips the wait. If the sleep is cut short, the batch is dropped unposted.
    if (window.count() != 0 && !sleeper.sleep_for(window, stop)) return;

    // Whatever arrived meanwhile joins the batch; a closed receiver still lets this batch out.
    for (;;) {
      auto more = receiver.try_recv();
      if (more.status != Status::message && more.status != Status::lagged) break;
      add(more);
    }

    std::vector<std::string> out;
    // The star already means every view, so the names beside it are left out.
    if (batch.contains("*")) {
      out.push_back("*");
    } else {
      out.assign(batch.begin(), batch.end());
    }
    if (!emit_string_list_event(sink, std::move(out))) return;
  }
}

}  // namespace velto::store
