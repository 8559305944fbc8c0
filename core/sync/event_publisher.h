// EventPublisher: after a local command has committed, the outbox is drained once and each listed
// item still queued after that drain is announced to the branch's other terminals, so that a sale
// reaches the cloud service within moments when it can and the peers hear of it at once when it
// cannot.
//
// publish(ids, values): returns at once. One task of the owner ("velto-publish") works the batch:
// it takes every id listed so far, runs one pass of the outbox drain (begun after each listed
// command's commit, since the batch is taken just before the pass), then, in list order, per id:
// - nothing when the LAN slot is empty (the drain alone);
// - the item is read by its id: none unless it is still pending or inflight (acked, dead, unknown);
// - only the sales commands have an event (lan_event_of_op); other operations send nothing;
// - its replay body is built as the drain would build it (a refusal sends nothing);
// - one LanMessage: a new version-4 msg_id, the event's topic and type, data "{}", replay_op the
//   body's compact text, key lan_dedup_key, sent_at_ms the corrected clock now.
// Publishes that arrive while the task drains form the next batch, which the same task works after
// this one: one thread and at most one waiting pass however many commands commit meanwhile; ids
// are announced once per listing. Nothing is retried or kept.
//
// The task is started by the first publish and then waits for the next batch until the owner
// stops it: a thread started per publish cost more than the pass itself. It holds the owner only
// while it drains and announces, never across a wait; an owner that goes ends it. Recording the
// message in the LAN log and the signing are the LAN service's.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "core/lan/lan_send.h"
#include "core/store/store.h"
#include "core/sync/outbox_drain.h"
#include "core/sync/replay_body.h"
#include "core/obs/background.h"

namespace velto::sync {

struct LanEvent {
  std::string_view event_type;
  std::string_view topic;
};

// The queued commands the branch's other terminals hear of over the LAN, one list: each with the
// event it is heard as (its topic and type), and whether it is also announced the moment it is
// queued (`announced`: the sales, cash and bill commands) or only mirrored by the LAN's sync pass
// (a staff drink, a round fired, a kitchen item bumped). The floor's own acts (a seat, a move, a
// clear) are not among them: their commands reach the other terminals through the cloud service,
// and a seat, a clear or an unseat is told to the LAN's peers as a table notice of its own
// (core/wiring/floor_wiring.h), never as a command a peer would keep and replay.
//
// | op                   | topic   | event                 | announced |
// |----------------------|---------|-----------------------|-----------|
// | create_order         | orders  | order.created         | yes       |
// | void_order           | orders  | order.voided          | yes       |
// | refund_order         | orders  | order.refunded        | yes       |
// | cash_movement        | orders  | till.cash_movement    | yes       |
// | record_staff_drink   | orders  | staff_drink.recorded  | no        |
// | open_ticket          | kitchen | kitchen.fired         | no        |
// | ticket_add_round     | kitchen | kitchen.fired         | no        |
// | bump_kitchen         | kitchen | kitchen.item_bumped   | no        |
// | unbump_kitchen       | kitchen | kitchen.item_unbumped | no        |
// | settle_open_ticket   | tickets | ticket.settled        | yes       |
// | void_ticket          | tickets | ticket.voided         | yes       |
// | void_ticket_line     | tickets | ticket.line_voided    | yes       |
struct OpEvent {
  std::string_view op_type;
  std::string_view topic;
  std::string_view event_type;
  bool announced;
};
// The row of `op_type`, or null for an operation the LAN carries nothing of.
const OpEvent* op_event(std::string_view op_type);

// The event a queued command is announced with at once: the announced rows above; none for every
// other operation.
std::optional<LanEvent> lan_event_of_op(std::string_view op_type);

// The key peers recognise the same command by (store::lan_dedup_key_from_payload); `msg_id` when
// the body yields none.
std::string lan_dedup_key(std::string_view msg_id, const json::Value& body);

// The announcement of item `id`: none unless it is still pending or inflight, a sales command, and
// its replay body builds. Its time and the body's corrected clock are `env.now_with_skew`.
std::optional<lan::LanMessage> announcement_of(const ReplayBodyEnv& env, std::string_view id);

class EventPublisher {
 public:
  struct Host {
    std::weak_ptr<const void> owner;
    obs::BackgroundThreads* tasks = nullptr;  // the owner's: the task "velto-publish" runs there
    store::Store* store = nullptr;
    OutboxDrain* drain = nullptr;
    lan::LanSlot* lan = nullptr;
    std::shared_ptr<std::atomic<std::int64_t>> clock_skew;  // seconds
  };

  // Given once, before the first publish.
  void bind(Host host) { host_ = std::move(host); }

  // Never waits, never fails. `values` are what the pass and the bodies read of the terminal.
  void publish(std::vector<std::string> ids, DrainValues values);

  std::uint64_t passes() const { return passes_.load(); }  // drain passes run by the publisher
  // Blocks until no batch is waiting or worked; false when `timeout` (real time) passed first.
  bool wait_idle(std::chrono::milliseconds timeout);

 private:
  void run(std::stop_token stop);
  void stopped();
  void announce(const std::vector<std::string>& ids, const DrainValues& values);

  Host host_;
  std::atomic<std::uint64_t> passes_{0};
  std::mutex mutex_;
  std::condition_variable_any work_;  // notified when a batch is listed
  std::condition_variable idle_;      // notified when busy_ turns false
  std::vector<std::string> batch_;    // GUARDED_BY(mutex_)
  DrainValues values_;                // GUARDED_BY(mutex_): the latest publisher's
  bool pass_wanted_ = false;          // GUARDED_BY(mutex_): a publish came since the last pass began
  bool busy_ = false;                 // GUARDED_BY(mutex_): a batch is waiting or worked
  bool started_ = false;              // GUARDED_BY(mutex_): the task runs
};

}  // namespace velto::sync
