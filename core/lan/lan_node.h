// The LAN node: while staff are signed in, each terminal runs one, which knows the live peers of its
// branch and carries messages to them.
//
// LanNodeState is what every task of the node shares (each holds its own share): the identity fixed
// at the start (device id, branch, role, station, frame key), and behind a lock each the peer table,
// the seen message ids, the tills and device code this terminal announces, the hub list, the peer
// clock offset, the discovery flags and the bound TCP port. No two of those locks are held together,
// except the device code's lock around the bound port's; none is held across a wait or a call out.
//
// A peer is live while its last sighting (beacon, DNS-SD or the UI's report) is at most 12,000 ms
// old. Sightings are timed on the monotonic clock: on the wall clock a backward step would keep a
// silent peer, and the tills it announced, live for the length of the step.
//
// LanNode is the running node as the core's LAN slot holds it: the state, the handles that stop the
// node's tasks, and the node's side of the core's LAN seams (LanSend, LanTills). lan_node_stop (also
// run when the last share of the LanNode goes) stops the tasks, shuts DNS-SD down and clears the
// discovery flags; connections already being served and sends under way end by their deadlines.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/time/clock.h"
#include "core/lan/event_loop.h"
#include "core/lan/lan_frames.h"
#include "core/lan/lan_hub.h"
#include "core/lan/lan_options.h"
#include "core/lan/lan_send.h"
#include "core/lan/lan_tills.h"
#include "core/obs/report_event.h"

namespace velto::lan {

inline constexpr std::int64_t kPeerLiveMs = 12'000;  // live while the last sighting is at most this old
inline constexpr std::size_t kSeenIdLimit = 4096;
inline constexpr std::uint8_t kHopLimit = 4;

// The node's way into the LAN sync protocol, created by the start for the node's branch. The
// protocol's own hooks (message log, catch-up, apply) plug in here; BasicSyncHooks stands in until
// then: it applies nothing and pushes no digest.
class LanSyncHooks {
 public:
  virtual ~LanSyncHooks();
  virtual void on_message(const LanMessage& message) = 0;
  // The skew-corrected clock, epoch milliseconds.
  virtual std::int64_t now_ms() = 0;
  virtual void report_clock_skew(std::string_view from, std::int64_t skew_ms) = 0;
  // The periodic housekeeping; the catch-up digest to push, or none (then nothing is pushed).
  virtual std::optional<json::Value> lan_sync_tick() = 0;
  // The reply bodies of one received catch-up body.
  virtual std::vector<json::Value> handle_sync(const json::Value& body) = 0;
  // A message this terminal is about to send: the protocol logs it and may raise a line toggle's
  // tap time (`sent_at_ms`) above the one it logged. The default records nothing.
  virtual void record_own(LanMessage&) {}
  // A peer's beacon announced open tills unlike those it announced before (a till opened, closed
  // or force-closed there, or a peer new to this terminal with tills open). The default does
  // nothing.
  virtual void peer_tills_changed() {}
};

class BasicSyncHooks : public LanSyncHooks {
 public:
  using Now = std::function<std::int64_t()>;
  explicit BasicSyncHooks(Now now) : now_(std::move(now)) {}
  void on_message(const LanMessage&) override {}
  std::int64_t now_ms() override { return now_(); }
  void report_clock_skew(std::string_view, std::int64_t) override {}
  std::optional<json::Value> lan_sync_tick() override { return std::nullopt; }
  std::vector<json::Value> handle_sync(const json::Value&) override { return {}; }

 private:
  Now now_;
};

struct LanPeer {
  std::string device_id;
  std::string branch_id;
  std::string role;
  std::string host;
  std::vector<BeaconTill> open_tills;
  std::optional<std::string> station_id;
  std::optional<std::string> open_shift_id;
  std::optional<std::string> device_code;
  std::int64_t last_heard_ms = 0;  // monotonic milliseconds
  std::uint16_t tcp_port = 0;
};

struct LanNoteInput {
  std::string device_id;
  std::string branch_id;
  std::string host;
  std::string role;
  std::optional<std::string> station_id;
  std::optional<std::string> device_code;
  std::uint16_t tcp_port = 0;
};

enum class NoteOutcome { ignored, known, fresh };

struct LanDiscoveryFlags {
  std::optional<std::int64_t> last_ui_report_ms;  // monotonic milliseconds of the UI's last accepted report
  bool beacon_bound = false;
  bool mdns = false;
};

struct LanAdvertView {
  std::string device_id;
  std::string branch_id;
  std::string role;
  std::optional<std::string> station_id;
  std::optional<std::string> device_code;
  std::uint16_t tcp_port = 0;

  bool operator==(const LanAdvertView&) const = default;
};

// Peer table queries; the caller holds the table's lock. `now` is monotonic milliseconds.
using PeerTable = std::map<std::string, LanPeer>;
bool peer_live(const LanPeer& peer, std::string_view branch_id, std::int64_t now);
std::vector<HubAddress> peer_table_link_targets(const PeerTable& table, std::string_view branch_id,
                                                std::string_view excluded_device, std::int64_t now);
void peer_table_prune(PeerTable& table, std::int64_t now);

struct LanIdentity {
  std::string device_id;
  std::string branch_id;
  std::string role;
  std::optional<std::string> station_id;
  FrameKey key{};
};

class LanNodeState : public std::enable_shared_from_this<LanNodeState> {
 public:
  LanNodeState(LanIdentity identity, LanOptions options, std::shared_ptr<LanSyncHooks> hooks, const Clock& clock,
               Sleeper& sleeper, EventLoop& loop);

  const LanIdentity& identity() const { return identity_; }
  const LanOptions& options() const { return options_; }
  LanSyncHooks& hooks() const { return *hooks_; }
  const Clock& clock() const { return clock_; }
  Sleeper& sleeper() const { return sleeper_; }
  EventLoop& loop() const { return loop_; }
  void report(std::string_view code, obs::ReportLevel level, std::string detail) const;
  std::int64_t mono_ms() const { return clock_.monotonic_millis(); }

  // True when no record of that device was live before. Open tills unlike the live record's are
  // told to the hooks (peer_tills_changed), after the table's lock is let go.
  bool record_beacon_peer(LanPeer peer);
  NoteOutcome note_peer_record(const LanNoteInput& input, bool from_ui);
  // The UI's report: false when ignored; a peer that was not live gets a link upkeep at once.
  bool note_peer(const LanNoteInput& input);
  std::optional<HubAddress> peer_address(std::string_view device_id) const;
  // A copy of the live record of that device; none when it is not a live peer.
  std::optional<LanPeer> live_peer(std::string_view device_id) const;
  std::vector<PeerTill> live_peer_tills() const;
  bool teller_peer_live() const;
  bool has_open_peer() const;
  std::uint32_t live_peer_count() const;
  std::vector<HubAddress> link_targets() const;  // live peers, then hubs not already among them
  void prune();

  void add_hub(HubAddress hub);
  // The hub the device's settings name, in place of every hub held before (none: no hub).
  void set_typed_hub(std::optional<HubAddress> hub);
  std::uint32_t hub_count() const;
  void store_open_tills(std::vector<BeaconTill> tills);
  std::vector<BeaconTill> open_tills() const;
  void store_device_code(std::string code);
  LanAdvertView advert() const;
  std::uint16_t bound_port() const;
  void set_bound_port(std::uint16_t port);
  // The peer clock offset: the skew of largest magnitude seen above ten minutes, sign kept.
  std::int64_t peer_clock_offset() const;
  void raise_peer_clock_offset(std::int64_t skew_ms);
  LanDiscoveryFlags discovery_flags() const;
  void set_beacon_bound(bool bound);
  void set_mdns(bool on);
  void clear_discovery_flags();
  // True when the id was new and is now remembered (the oldest of 4096 forgotten).
  bool seen_insert(const std::string& msg_id);

  // Accepted connections being served; the accept loop keeps them within max_connections, and
  // those from one source address (its text form) within max_connections_per_source.
  bool try_take_connection(const std::string& source);
  void release_connection(const std::string& source);

  // The targets whose catch-up conversation (an upkeep's exchange with its nested ones) still
  // runs: false from try_begin_conversation when one to that target does.
  bool try_begin_conversation(const HubAddress& target);
  void end_conversation(const HubAddress& target);
  bool conversation_running(const HubAddress& target) const;

 private:
  const LanIdentity identity_;
  const LanOptions options_;
  const std::shared_ptr<LanSyncHooks> hooks_;
  const Clock& clock_;
  Sleeper& sleeper_;
  EventLoop& loop_;

  mutable std::mutex peers_mutex_;
  PeerTable peers_;  // GUARDED_BY(peers_mutex_)
  mutable std::mutex seen_mutex_;
  std::set<std::string, std::less<>> seen_;  // GUARDED_BY(seen_mutex_)
  std::deque<std::string> seen_order_;       // GUARDED_BY(seen_mutex_)
  mutable std::mutex tills_mutex_;
  std::vector<BeaconTill> open_tills_;  // GUARDED_BY(tills_mutex_)
  mutable std::mutex code_mutex_;
  std::optional<std::string> device_code_;  // GUARDED_BY(code_mutex_)
  mutable std::mutex hubs_mutex_;
  std::vector<HubAddress> hubs_;  // GUARDED_BY(hubs_mutex_)
  mutable std::mutex offset_mutex_;
  std::int64_t peer_clock_offset_ = 0;  // GUARDED_BY(offset_mutex_)
  mutable std::mutex flags_mutex_;
  LanDiscoveryFlags flags_;  // GUARDED_BY(flags_mutex_)
  mutable std::mutex port_mutex_;
  std::uint16_t bound_port_ = 0;  // GUARDED_BY(port_mutex_)
  mutable std::mutex connections_mutex_;
  std::size_t connections_ = 0;                                  // GUARDED_BY(connections_mutex_)
  std::map<std::string, std::size_t, std::less<>> per_source_;  // GUARDED_BY(connections_mutex_)
  mutable std::mutex conversations_mutex_;
  std::vector<HubAddress> conversations_;  // GUARDED_BY(conversations_mutex_)
};

// The DNS-SD responder's shut-down, held by the node while it runs.
class LanResponder {
 public:
  virtual ~LanResponder();
  virtual void shut_down() = 0;
};

class LanNode final : public LanSend, public LanTills {
 public:
  explicit LanNode(std::shared_ptr<LanNodeState> state);
  ~LanNode() override;

  const std::shared_ptr<LanNodeState>& state() const { return state_; }
  // Keeps a way to stop one of the node's tasks (run once, by lan_node_stop).
  void track(std::function<void()> abort);
  void set_responder(std::unique_ptr<LanResponder> responder);
  void stop();

  // LanSend: a message the core built whole goes out unless seen already; a notice is keyed,
  // stamped and sent.
  void send_to_peers(const LanMessage& message) override;
  void broadcast(std::string_view topic, std::string_view event_type, std::string_view data,
                 std::optional<std::string_view> replay_op) override;
  // LanTills.
  std::vector<PeerTill> live_peer_tills() override { return state_->live_peer_tills(); }
  bool teller_peer_live() override { return state_->teller_peer_live(); }
  void announce_tills(std::vector<BeaconTill> tills, std::string device_code) override;

 private:
  const std::shared_ptr<LanNodeState> state_;
  std::mutex tasks_mutex_;
  std::vector<std::function<void()>> aborts_;  // GUARDED_BY(tasks_mutex_)
  std::mutex responder_mutex_;
  std::unique_ptr<LanResponder> responder_;  // GUARDED_BY(responder_mutex_)
};

// Starts a thread that runs `body` every `period` on the node's sleeper (the first run one period
// after the start) until the returned abort is run.
std::function<void()> start_periodic(const std::shared_ptr<LanNodeState>& state, std::chrono::milliseconds period,
                                     std::function<void(LanNodeState&)> body);

}  // namespace velto::lan
