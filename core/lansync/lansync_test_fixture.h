// Test support for the LAN sync protocol: terminals as real store files on one manual clock, each
// with its ProtocolHooks, and the catch-up driven by handing one terminal's answers to the other
// (handle_sync) until the dialogue ends, as the TCP links would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "core/lansync/lan_log.h"
#include "core/lansync/sync_hooks.h"
#include "core/net/realtime_sink.h"
#include "core/net/realtime_state.h"
#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::lansync::test {

inline constexpr std::string_view kBranch = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";

struct Heard {
  std::string event_type;
  std::string data;
};

// The realtime sink of a terminal: what it heard, in order.
class HeardSink final : public net::RealtimeSink {
 public:
  explicit HeardSink(std::vector<Heard>& heard) : heard_(heard) {}
  void on_event(std::string event_type, std::string data) override {
    heard_.push_back({std::move(event_type), std::move(data)});
  }
  void on_connection(bool) override {}

 private:
  std::vector<Heard>& heard_;
};

// One terminal: its store, its hooks (no session: no mirroring pass) and what its realtime sink heard.
struct Terminal {
  Terminal(velto::testing::TempDir& dir, velto::testing::ManualClock& clock, std::string name)
      : device_id("dev-" + name), store(schema::open_store(dir.file(name + ".db"), clock).value()) {
    realtime->set_sink(std::make_shared<HeardSink>(heard));
    hooks = std::make_shared<ProtocolHooks>(
        ProtocolHooks::Host{.store = store, .branch_id = std::string(kBranch), .device_id = device_id, .realtime = realtime},
        clock);
  }

  void exec(std::string_view sql) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(sql)) << sql;
  }
  std::int64_t count(std::string_view sql) {
    auto locked = store->store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }
  std::string text(std::string_view sql) {
    auto locked = store->store_lock();
    auto r = locked.conn().query_one<std::string>(sql);
    EXPECT_TRUE(r.has_value()) << sql;
    return r ? *r : std::string();
  }
  Digest digest() {
    auto locked = store->store_lock();
    return lan_log_digest(locked.conn(), kBranch).value();
  }

  std::string device_id;
  std::shared_ptr<store::Store> store;
  std::vector<Heard> heard;
  std::shared_ptr<net::RealtimeState> realtime = std::make_shared<net::RealtimeState>();
  std::shared_ptr<ProtocolHooks> hooks;
};

// `from` pushes its digest to `to`; every answer goes back to the other side, as nested exchanges
// do, until no side answers or `max_bodies` bodies were handled (the links' chain is bounded).
// Returns the number of bodies handled.
inline int converse(Terminal& from, Terminal& to, int max_bodies = 1000) {
  struct Pending {
    json::Value body;
    Terminal* at;
  };
  std::vector<Pending> queue;
  auto digest = from.hooks->lan_sync_tick();
  if (!digest) return 0;
  queue.push_back({*digest, &to});
  int handled = 0;
  while (!queue.empty() && handled < max_bodies) {
    Pending p = std::move(queue.front());
    queue.erase(queue.begin());
    Terminal* other = p.at == &to ? &from : &to;
    ++handled;
    for (json::Value& answer : p.at->hooks->handle_sync(p.body)) queue.push_back({std::move(answer), other});
  }
  return handled;
}

}  // namespace velto::lansync::test
