/*
 * Keeps one terminal's view of the live peers in its branch and sends messages to them. Sightings
 * arrive as beacon records or notes and are stored with a monotonic time; queries filter the
 * shared table by branch and age when asked, so an expired peer stops counting even before a prune
 * removes it. Outgoing messages pass the seen-id set, are stamped and shown to the hooks, then
 * framed and fanned out. The state must be owned by a shared_ptr, because periodic threads and
 * link upkeeps are handed shares of it.
 */
#include "core/lan/lan_node.h"

#include <algorithm>
#include <thread>

#include "base/uuid.h"
#include "core/lan/lan_links.h"
#include "core/obs/report.h"

namespace velto::lan {

LanSyncHooks::~LanSyncHooks() = default;
LanResponder::~LanResponder() = default;

// The age limit is inclusive: a peer last heard at 5,000 is live up to 17,000 and no longer at
// 17,001. A record of another branch is not live however recent it is.
bool peer_live(const LanPeer& peer, std::string_view branch_id, std::int64_t now) {
  return peer.branch_id == branch_id && now - peer.last_heard_ms <= kPeerLiveMs;
}

std::vector<HubAddress> peer_table_link_targets(const PeerTable& table, std::string_view branch_id,
                                                std::string_view excluded_device, std::int64_t now) {
  std::vector<HubAddress> out;
  for (const auto& [id, peer] : table) {
    if (id != excluded_device && peer_live(peer, branch_id, now)) out.push_back({peer.host, peer.tcp_port});
  }
  return out;
}

// Goes by age alone, so a recently heard record of another branch stays in the table; the queries
// leave it out through peer_live.
void peer_table_prune(PeerTable& table, std::int64_t now) {
  std::erase_if(table, [now](const auto& entry) { return now - entry.second.last_heard_ms > kPeerLiveMs; });
}

// bound_port_ reads the member options_, not the parameter, which has been moved from by then;
// this relies on options_ being declared before bound_port_. The clock, sleeper and loop are held
// by reference and must outlive the state.
LanNodeState::LanNodeState(LanIdentity identity, LanOptions options, std::shared_ptr<LanSyncHooks> hooks,
                           const Clock& clock, Sleeper& sleeper, EventLoop& loop)
    : identity_(std::move(identity)),
      options_(std::move(options)),
      hooks_(std::move(hooks)),
      clock_(clock),
      sleeper_(sleeper),
      loop_(loop),
      bound_port_(options_.tcp_port) {}

void LanNodeState::report(std::string_view code, obs::ReportLevel level, std::string detail) const {
  if (options_.report) {
    options_.report(code, level, std::move(detail));
  } else {
    obs::report_background_error(code, level, std::move(detail));
  }
}

bool LanNodeState::record_beacon_peer(LanPeer peer) {
  bool fresh = false;
  bool tills_changed = false;
  {
    std::lock_guard lock(peers_mutex_);
    const std::int64_t now = mono_ms();
    auto it = peers_.find(peer.device_id);
    // Both answers need the old record, so they are worked out before it is overwritten. A record
    // that has expired, or was held under another branch, counts as fresh, and its old tills are
    // not compared: a peer coming back with no tills raises no hook call, one coming back with T1
    // open does.
    fresh = it == peers_.end() || !peer_live(it->second, peer.branch_id, now);
    tills_changed = fresh ? !peer.open_tills.empty() : it->second.open_tills != peer.open_tills;
    // The key is copied out first so that it does not refer into the record being moved.
    std::string id = peer.device_id;
    peers_.insert_or_assign(std::move(id), std::move(peer));
  }
  // Called with the table unlocked, so a hook may query the peers in turn; peers_mutex_ is not
  // recursive and would deadlock.
  if (tills_changed) hooks_->peer_tills_changed();
  return fresh;
}

// An ignored note changes nothing, not even the time of the last UI report. An accepted one
// replaces the whole record and renews its last-heard time, so repeated notes keep a peer live
// without any beacon.
NoteOutcome LanNodeState::note_peer_record(const LanNoteInput& input, bool from_ui) {
  if (input.branch_id != identity_.branch_id || input.device_id.empty() || input.device_id == identity_.device_id ||
      input.host.empty() || input.tcp_port == 0) {
    return NoteOutcome::ignored;
  }
  const std::int64_t now = mono_ms();
  if (from_ui) {
    std::lock_guard lock(flags_mutex_);
    flags_.last_ui_report_ms = now;
  }
  // An empty string counts as absent, so readers of the record need only test the optional.
  const auto none_if_empty = [](const std::optional<std::string>& s) {
    return s && !s->empty() ? s : std::optional<std::string>();
  };
  std::lock_guard lock(peers_mutex_);
  LanPeer record{.device_id = input.device_id,
                 .branch_id = input.branch_id,
                 .role = input.role,
                 .host = input.host,
                 .station_id = none_if_empty(input.station_id),
                 .device_code = none_if_empty(input.device_code),
                 .last_heard_ms = now,
                 .tcp_port = input.tcp_port};
  auto it = peers_.find(input.device_id);
  const bool live = it != peers_.end() && peer_live(it->second, identity_.branch_id, now);
  // An expired record's tills are dropped on purpose of freshness: only what a still live peer
  // announced is carried into the new record.
  if (live) {
    // A note carries no tills: keep what the peer's beacons announced.
    record.open_tills = it->second.open_tills;
    record.open_shift_id = it->second.open_shift_id;
  }
  peers_.insert_or_assign(input.device_id, std::move(record));
  return live ? NoteOutcome::known : NoteOutcome::fresh;
}

bool LanNodeState::note_peer(const LanNoteInput& input) {
  const NoteOutcome outcome = note_peer_record(input, true);
  if (outcome == NoteOutcome::ignored) return false;
  // Only a peer that was not live starts an upkeep here, so a UI that repeats its report does not
  // start one each time. The table's lock has been let go by now.
  if (outcome == NoteOutcome::fresh) spawn_link_upkeep(shared_from_this(), input.device_id);
  return true;
}

std::optional<HubAddress> LanNodeState::peer_address(std::string_view device_id) const {
  std::lock_guard lock(peers_mutex_);
  auto it = peers_.find(std::string(device_id));
  if (it == peers_.end() || !peer_live(it->second, identity_.branch_id, mono_ms())) return std::nullopt;
  return HubAddress{it->second.host, it->second.tcp_port};
}

std::optional<LanPeer> LanNodeState::live_peer(std::string_view device_id) const {
  std::lock_guard lock(peers_mutex_);
  auto it = peers_.find(std::string(device_id));
  if (it == peers_.end() || !peer_live(it->second, identity_.branch_id, mono_ms())) return std::nullopt;
  return it->second;
}

std::vector<PeerTill> LanNodeState::live_peer_tills() const {
  std::lock_guard lock(peers_mutex_);
  const std::int64_t now = mono_ms();
  std::vector<PeerTill> out;
  for (const auto& [id, peer] : peers_) {
    if (!peer_live(peer, identity_.branch_id, now)) continue;
    for (const BeaconTill& till : peer.open_tills) {
      out.push_back(PeerTill{till.till_id, till.person_id, till.person_name, till.opened_at, peer.device_id,
                             peer.device_code});
    }
  }
  return out;
}

bool LanNodeState::teller_peer_live() const {
  std::lock_guard lock(peers_mutex_);
  const std::int64_t now = mono_ms();
  return std::ranges::any_of(peers_, [&](const auto& e) {
    return peer_live(e.second, identity_.branch_id, now) && e.second.role == "teller";
  });
}

bool LanNodeState::has_open_peer() const {
  std::lock_guard lock(peers_mutex_);
  const std::int64_t now = mono_ms();
  return std::ranges::any_of(peers_, [&](const auto& e) {
    return peer_live(e.second, identity_.branch_id, now) && (e.second.open_shift_id || !e.second.open_tills.empty());
  });
}

// The inner block lets the peer lock go before hub_count takes the hub lock.
std::uint32_t LanNodeState::live_peer_count() const {
  std::uint32_t count = 0;
  {
    std::lock_guard lock(peers_mutex_);
    const std::int64_t now = mono_ms();
    for (const auto& [id, peer] : peers_) count += peer_live(peer, identity_.branch_id, now) ? 1 : 0;
  }
  return count + hub_count();
}

std::vector<HubAddress> LanNodeState::link_targets() const {
  std::vector<HubAddress> targets;
  {
    std::lock_guard lock(peers_mutex_);
    targets = peer_table_link_targets(peers_, identity_.branch_id, identity_.device_id, mono_ms());
  }
  // Taken after the peer lock is released, so the two are not nested. A hub whose address equals a
  // live peer's is left out, which keeps one target from being listed twice.
  std::lock_guard lock(hubs_mutex_);
  for (const HubAddress& hub : hubs_) {
    if (std::ranges::find(targets, hub) == targets.end()) targets.push_back(hub);
  }
  return targets;
}

void LanNodeState::prune() {
  std::lock_guard lock(peers_mutex_);
  peer_table_prune(peers_, mono_ms());
}

void LanNodeState::add_hub(HubAddress hub) {
  std::lock_guard lock(hubs_mutex_);
  if (std::ranges::find(hubs_, hub) == hubs_.end()) hubs_.push_back(std::move(hub));
}

// Clearing and adding happen under one lock, so a reader sees the old list or the new one, not the
// gap between.
void LanNodeState::set_typed_hub(std::optional<HubAddress> hub) {
  std::lock_guard lock(hubs_mutex_);
  hubs_.clear();
  if (hub) hubs_.push_back(std::move(*hub));
}

std::uint32_t LanNodeState::hub_count() const {
  std::lock_guard lock(hubs_mutex_);
  return static_cast<std::uint32_t>(hubs_.size());
}

void LanNodeState::store_open_tills(std::vector<BeaconTill> tills) {
  std::lock_guard lock(tills_mutex_);
  open_tills_ = std::move(tills);
}

std::vector<BeaconTill> LanNodeState::open_tills() const {
  std::lock_guard lock(tills_mutex_);
  return open_tills_;
}

void LanNodeState::store_device_code(std::string code) {
  std::lock_guard lock(code_mutex_);
  device_code_ = std::move(code);
}

// Both locks are held so that the code and the port belong to the same moment. Code that needs
// both must take them in this order, or two threads could deadlock.
LanAdvertView LanNodeState::advert() const {
  std::lock_guard code_lock(code_mutex_);
  std::lock_guard port_lock(port_mutex_);
  return LanAdvertView{identity_.device_id, identity_.branch_id, identity_.role,
                       identity_.station_id, device_code_, bound_port_};
}

std::uint16_t LanNodeState::bound_port() const {
  std::lock_guard lock(port_mutex_);
  return bound_port_;
}

void LanNodeState::set_bound_port(std::uint16_t port) {
  std::lock_guard lock(port_mutex_);
  bound_port_ = port;
}

std::int64_t LanNodeState::peer_clock_offset() const {
  std::lock_guard lock(offset_mutex_);
  return peer_clock_offset_;
}

// Keeps the skew furthest from zero: with -700,000 held, 650,000 changes nothing and 900,000
// replaces it; on equal magnitude the earlier one stays. No minimum is applied here.
void LanNodeState::raise_peer_clock_offset(std::int64_t skew_ms) {
  // Negating after the cast to unsigned is defined even for the smallest int64, where plain
  // negation would overflow.
  const auto magnitude = [](std::int64_t v) { return v < 0 ? -static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); };
  std::lock_guard lock(offset_mutex_);
  if (magnitude(skew_ms) > magnitude(peer_clock_offset_)) peer_clock_offset_ = skew_ms;
}

LanDiscoveryFlags LanNodeState::discovery_flags() const {
  std::lock_guard lock(flags_mutex_);
  return flags_;
}

void LanNodeState::set_beacon_bound(bool bound) {
  std::lock_guard lock(flags_mutex_);
  flags_.beacon_bound = bound;
}

void LanNodeState::set_mdns(bool on) {
  std::lock_guard lock(flags_mutex_);
  flags_.mdns = on;
}

void LanNodeState::clear_discovery_flags() {
  std::lock_guard lock(flags_mutex_);
  flags_ = {};
}

// The set answers the lookup and the deque keeps arrival order; both must hold the same ids. The
// 4,097th id pushes out the oldest, which would then count as new again. A repeat does not move an
// id back in the order.
bool LanNodeState::seen_insert(const std::string& msg_id) {
  std::lock_guard lock(seen_mutex_);
  if (!seen_.insert(msg_id).second) return false;
  seen_order_.push_back(msg_id);
  if (seen_order_.size() > kSeenIdLimit) {
    seen_.erase(seen_order_.front());
    seen_order_.pop_front();
  }
  return true;
}

// A true result must be paired with one release_connection for the same source text. The total is
// checked first, so a refusal there adds no entry to per_source_.
bool LanNodeState::try_take_connection(const std::string& source) {
  std::lock_guard lock(connections_mutex_);
  if (connections_ >= options_.max_connections) return false;
  std::size_t& from_source = per_source_[source];
  if (from_source >= options_.max_connections_per_source) {
    // The lookup above creates a zero entry for an unknown source. With a per-source limit of 0 it
    // is refused at once, and removing the entry keeps refused addresses from piling up in the
    // map.
    if (from_source == 0) per_source_.erase(source);
    return false;
  }
  ++from_source;
  ++connections_;
  return true;
}

// Call once per successful take: the total is an unsigned count lowered without a check. The
// source's entry goes with its last connection, so the map holds only addresses being served.
void LanNodeState::release_connection(const std::string& source) {
  std::lock_guard lock(connections_mutex_);
  --connections_;
  const auto it = per_source_.find(source);
  if (it != per_source_.end() && --it->second == 0) per_source_.erase(it);
}

// The search and the insertion share one lock, so of two threads asking for the same target only
// one gets true. That caller must end the conversation, or the target stays refused.
bool LanNodeState::try_begin_conversation(const HubAddress& target) {
  std::lock_guard lock(conversations_mutex_);
  if (std::ranges::find(conversations_, target) != conversations_.end()) return false;
  conversations_.push_back(target);
  return true;
}

void LanNodeState::end_conversation(const HubAddress& target) {
  std::lock_guard lock(conversations_mutex_);
  if (auto it = std::ranges::find(conversations_, target); it != conversations_.end()) conversations_.erase(it);
}

bool LanNodeState::conversation_running(const HubAddress& target) const {
  std::lock_guard lock(conversations_mutex_);
  return std::ranges::find(conversations_, target) != conversations_.end();
}

LanNode::LanNode(std::shared_ptr<LanNodeState> state) : state_(std::move(state)) {}

LanNode::~LanNode() { stop(); }

void LanNode::track(std::function<void()> abort) {
  std::lock_guard lock(tasks_mutex_);
  aborts_.push_back(std::move(abort));
}

// The old responder is shut down outside the lock, so a slow shut-down does not block others.
// Passing null just removes the current one.
void LanNode::set_responder(std::unique_ptr<LanResponder> responder) {
  std::unique_ptr<LanResponder> old;
  {
    std::lock_guard lock(responder_mutex_);
    old = std::exchange(responder_, std::move(responder));
  }
  if (old) old->shut_down();
}

// Can be repeated: the aborts and the responder are taken out of their members first, so a second
// call, such as the destructor's, finds none left to run.
void LanNode::stop() {
  std::vector<std::function<void()>> aborts;
  {
    std::lock_guard lock(tasks_mutex_);
    aborts.swap(aborts_);
  }
  // Run without tasks_mutex_, since an abort may join a thread whose body is waiting for that lock
  // in track.
  for (auto& abort : aborts) abort();
  std::unique_ptr<LanResponder> responder;
  {
    std::lock_guard lock(responder_mutex_);
    responder = std::move(responder_);
  }
  if (responder) responder->shut_down();
  // Comes last, so that flags set by a task while it was ending are cleared as well.
  state_->clear_discovery_flags();
}

void LanNode::send_to_peers(const LanMessage& message) {
  // Remembering the id before sending means a second call with the same msg_id sends nothing.
  if (!state_->seen_insert(message.msg_id)) return;
  LanMessage out = message;
  out.branch_id = state_->identity().branch_id;
  out.sender_id = state_->identity().device_id;
  out.hop = 0;
  // Must come before the framing: the hook may change the message's sent time, and the line has to
  // carry the changed value.
  state_->hooks().record_own(out);
  lan_fan_out(state_, lan_message_line(state_->identity().key, out));
}

// Each call gets a new id, so equal notices sent twice both go out. Branch, sender and hop are
// filled in by send_to_peers.
void LanNode::broadcast(std::string_view topic, std::string_view event_type, std::string_view data,
                        std::optional<std::string_view> replay_op) {
  LanMessage message;
  message.msg_id = Uuid::v4().to_string();
  message.topic = topic;
  message.event_type = event_type;
  message.data = data;
  if (replay_op) message.replay_op = std::string(*replay_op);
  message.sent_at_ms = state_->hooks().now_ms();
  send_to_peers(message);
}

void LanNode::announce_tills(std::vector<BeaconTill> tills, std::string device_code) {
  state_->store_open_tills(std::move(tills));
  state_->store_device_code(std::move(device_code));
}

std::function<void()> start_periodic(const std::shared_ptr<LanNodeState>& state, std::chrono::milliseconds period,
                                     std::function<void(LanNodeState&)> body) {
  // The thread holds its own share of the state, so the state outlives the loop. Sleeping in the
  // loop condition puts the wait before the first run, and a sleep that returns false ends the
  // thread without another run of the body.
  auto thread = std::make_shared<std::jthread>([state, period, body = std::move(body)](std::stop_token stop) {
    while (state->sleeper().sleep_for(period, stop)) body(*state);
  });
  return [thread] {
    thread->request_stop();
    if (thread->get_id() != std::this_thread::get_id()) thread->join();
  };
}

}  // namespace velto::lan
