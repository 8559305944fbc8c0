// ReplayStandIn: the cloud service's side of POST "/sync/replay", for tests of the outbox drain.
//
// install() makes it FakeCloud's handler of that path. Each command is applied at most once, by
// its key (replay_key): a repeat of an applied key is answered exactly as the first time (same
// body, same "x-velto-sync-seq") and applies nothing. Answers are the request's members with the
// service's own: an opening's "id" is its key; a close adds "id" and "till_id" (its till) and
// "status":"closed"; a void the "id" of the sale it names; a sale "id":"srv-<n>" and "order_number":<n>; anything else "id":"srv-<n>",
// n counting applied commands from 1.
//
// Faults are drawn per request from a seeded generator: with probability `rate` the request meets
// one of the enabled kinds, chosen by weight. A key that met `max_in_row` faults in a row is
// served cleanly next time, so faults alone never use up an item's tries. Kinds that reach the
// service after applying (late reply, cut body, drop after applying) apply the command first; the
// others apply nothing. A standing reply (always()) overrides faults and never applies.
//
// Every request is logged with its key and what happened. Thread-safe.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "testing/fake_cloud.h"

namespace velto::testing {

enum class ReplayFault : std::uint8_t {
  none,
  status_500,
  status_503,
  status_429,
  late_reply,   // applied, answered after `late` (past the client's time-out)
  cut_body,     // applied, the answer's body cut short
  drop_before,  // the connection closed before anything is applied
  drop_after,   // applied, the connection closed without an answer
};
inline constexpr std::size_t kReplayFaultKinds = 8;

struct ReplayFaultOptions {
  std::uint64_t seed = 1;
  double rate = 0.0;  // share of requests that meet a fault
  int max_in_row = 5;
  // Relative weight of each kind (index: ReplayFault); `none` is ignored.
  std::array<int, kReplayFaultKinds> weights{0, 1, 1, 1, 1, 1, 1, 1};
  std::chrono::milliseconds late{200};
};

struct ReplayLogEntry {
  std::string key;
  std::string op;
  ReplayFault fault = ReplayFault::none;
  bool applied = false;   // this request applied the command
  bool repeat = false;    // the key was applied before this request
  int standing = 0;       // the status of a standing reply, 0 when none
};

// The key a command is applied once by: the request's (or body's) "idempotency_key" (every floor
// act, look at a till's cash, print of one and customer named for a sale or a bill carries its
// outbox item's) or "client_ref"; an opening's "id"; a new customer's, waste's or staff drink's "op:" + its request's
// "id"; else "op:" + the first entity id named (order, ticket, till, item), else "op:#" + a short
// digest of the whole body (never the body itself: it may name a person).
std::string replay_key(const json::Value& body);

class ReplayStandIn : public std::enable_shared_from_this<ReplayStandIn> {
 public:
  enum class Stage : std::uint8_t { arrived, applied };
  using Hook = std::function<void(Stage, const std::string& key)>;

  explicit ReplayStandIn(ReplayFaultOptions faults = {});

  // Scripts the handler of POST "/sync/replay" (on which nothing may be scripted before).
  void install(FakeCloud& cloud);
  // Every request of `key` gets `reply` and applies nothing (a refusal or a failure that lasts).
  void always(std::string key, Reply reply);
  // Called on the server thread when a request arrived (before anything) and after it applied a
  // command (before it is answered).
  void set_hook(Hook hook);

  // Keys in the order they were applied.
  std::vector<std::string> applied() const;
  std::vector<ReplayLogEntry> log() const;
  std::size_t requests() const;

  Reply handle(const Request& request);

 private:
  struct Answer {
    std::string body;
    std::uint64_t seq = 0;
  };
  ReplayFault draw_fault(const std::string& key);  // under mutex_
  Reply answer_reply(const Answer& answer) const;

  const ReplayFaultOptions options_;
  mutable std::mutex mutex_;
  std::mt19937_64 random_;
  Hook hook_;
  std::map<std::string, Reply> standing_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> faults_in_row_;
  std::vector<std::string> applied_;
  std::vector<ReplayLogEntry> log_;
};

}  // namespace velto::testing
