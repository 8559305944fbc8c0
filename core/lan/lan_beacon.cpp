/*
 * Announces this node over UDP and learns of its peers through the same socket. After the bind, a
 * sender thread builds and signs a beacon each cycle and posts the actual sending to the event
 * loop, while a coroutine on that loop receives datagrams, filters them and records their senders.
 * Both share ownership of the node state and the socket. Sends, receives and the close all run on
 * the loop's thread, so they need no lock between them.
 */
#include "core/lan/lan_beacon.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <thread>

#include "core/lan/event_loop_asio.h"
#include "core/lan/lan_links.h"
#include "core/text/utf8.h"

namespace velto::lan {

using asio::ip::udp;

// Lets the header name the socket without including asio. The coroutine, the sender, pending sends
// and the abort functions share it, so it lives until the last of them lets go.
class BeaconSocket {
 public:
  explicit BeaconSocket(asio::io_context& io) : socket(io) {}
  udp::socket socket;
};

namespace {

constexpr auto kBeaconPeriod = std::chrono::seconds(3);
constexpr auto kRecvErrorPause = std::chrono::milliseconds(200);

asio::awaitable<void> beacon_recv(std::shared_ptr<LanNodeState> state, std::shared_ptr<BeaconSocket> shared) {
  // One byte more than a beacon may have: a longer datagram shows itself by filling it, rather
  // than arriving cut short to what might read as a beacon.
  std::vector<char> buffer(kBeaconMaxBytes + 1);
  udp::socket& socket = shared->socket;
  for (;;) {
    udp::endpoint from;
    // The buffer and the sender's endpoint live in the coroutine's frame, so they stay valid while
    // the receive is pending.
    auto [ec, n] = co_await socket.async_receive_from(asio::buffer(buffer), from, use_tuple);
    // Two ways to notice the close: a receive still pending ends with operation_aborted, while one
    // that had already completed finds the socket no longer open.
    if (!socket.is_open() || ec == asio::error::operation_aborted) co_return;
    if (ec) {
      if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
      state->report("lan.beacon_recv", obs::ReportLevel::error, "udp recv: " + ec.message());
      // An error that keeps returning at once would otherwise spin here and flood the reports. The
      // wait is awaited, so the loop's one thread stays free for other tasks.
      asio::steady_timer pause(socket.get_executor(), kRecvErrorPause);
      co_await pause.async_wait(use_tuple);
      continue;
    }
    // A datagram of 9000 bytes fills the buffer, gives n = 8193 and is dropped; one of exactly
    // 8192 goes on.
    if (n > kBeaconMaxBytes) continue;
    auto beacon = lan_read_beacon_datagram(*state, std::string_view(buffer.data(), n));
    if (!beacon) continue;
    // The host is the address the datagram came from, and the time heard is this node's own, so
    // neither depends on what the sender wrote.
    LanPeer peer{.device_id = std::move(beacon->device_id),
                 .branch_id = std::move(beacon->branch_id),
                 .role = std::move(beacon->role),
                 .host = from.address().to_string(),
                 .open_tills = std::move(beacon->open_tills),
                 .station_id = std::move(beacon->station_id),
                 .open_shift_id = std::move(beacon->open_shift_id),
                 .device_code = std::move(beacon->device_code),
                 .last_heard_ms = state->mono_ms(),
                 .tcp_port = beacon->tcp_port};
    // Copied first, because the record is moved away in the next call and the upkeep still needs
    // the id.
    std::string device_id = peer.device_id;
    if (state->record_beacon_peer(std::move(peer))) spawn_link_upkeep(state, std::move(device_id));
  }
}

void send_once(const std::shared_ptr<LanNodeState>& state, const std::shared_ptr<BeaconSocket>& shared) {
  // Signed once on the sender's thread, with the same bytes for both destinations. Asio does not
  // copy the buffer, so each completion handler holds the shared string until its send is done.
  auto datagram = std::make_shared<std::string>(lan_beacon_datagram(state->identity().key, lan_current_beacon(*state)));
  state->loop().post([state, shared, datagram] {
    if (!shared->socket.is_open()) return;  // the node stopped meanwhile
    for (const std::string_view destination : {kBeaconDestination, kBeaconLoopbackDestination}) {
      if (state->options().beacon_loopback_only && destination != kBeaconLoopbackDestination) continue;
      std::error_code ec;
      const udp::endpoint to(asio::ip::make_address_v4(std::string(destination), ec), state->options().beacon_port);
      shared->socket.async_send_to(asio::buffer(*datagram), to,
                                   [state, shared, datagram, destination](const std::error_code& sent, std::size_t) {
                                     // An aborted send is what closing the socket causes, so it is
                                     // not reported as a failure.
                                     if (!sent || sent == asio::error::operation_aborted) return;
                                     state->report("lan.beacon_send", obs::ReportLevel::error,
                                                   "udp broadcast to " + std::string(destination) + ": " + sent.message());
                                   });
    }
  });
}

}  // namespace

Beacon lan_current_beacon(const LanNodeState& state) {
  const LanIdentity& me = state.identity();
  Beacon beacon{.device_id = me.device_id, .branch_id = me.branch_id, .role = me.role, .station_id = me.station_id};
  beacon.open_tills = state.open_tills();
  // With no open till the id stays empty and is written as null.
  if (!beacon.open_tills.empty()) beacon.open_shift_id = beacon.open_tills.front().till_id;
  const LanAdvertView advert = state.advert();  // the device code with the bound port under it
  beacon.device_code = advert.device_code;
  beacon.tcp_port = advert.tcp_port;
  beacon.sent_at_ms = state.clock().now_unix_millis();
  return beacon;
}

std::string lan_beacon_datagram(const FrameKey& key, const Beacon& beacon) {
  return encode_signed_frame(lan_sign_frame(key, json::to_json(beacon)));
}

std::optional<Beacon> lan_read_beacon_datagram(const LanNodeState& state, std::string_view bytes) {
  if (bytes.size() > kBeaconMaxBytes || !text::is_valid_utf8(bytes)) return std::nullopt;
  auto frame = decode_signed_frame(bytes);
  if (!frame) return std::nullopt;
  // The signature is checked before the message is read as a beacon, so only text signed with this
  // node's frame key reaches the beacon reader.
  auto msg = lan_verify_frame(state.identity().key, *frame);
  if (!msg) return std::nullopt;
  auto beacon = json::from_json<Beacon>(*msg);
  if (!beacon) return std::nullopt;
  // A broadcast also comes back to the terminal that sent it; without the device test the node
  // would record itself as a peer.
  if (beacon->branch_id != state.identity().branch_id || beacon->device_id == state.identity().device_id) {
    return std::nullopt;
  }
  return std::move(*beacon);
}

Result<std::shared_ptr<BeaconSocket>> lan_bind_beacon(const std::shared_ptr<LanNodeState>& state) {
  auto shared = std::make_shared<BeaconSocket>(io_context(state->loop()));
  udp::socket& socket = shared->socket;
  std::error_code ec;
  // Each step runs only while ec is clear, so ec keeps the first failure. Address reuse has to be
  // set before the bind, as it is what lets several terminals on one machine share the port.
  socket.open(udp::v4(), ec);
  if (!ec) socket.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) socket.set_option(asio::socket_base::broadcast(true), ec);
  if (!ec) socket.non_blocking(true, ec);
  if (!ec) socket.bind(udp::endpoint(asio::ip::address_v4::any(), state->options().beacon_port), ec);
  if (ec) {
    // Closing with a separate code keeps the failure in ec for the message below.
    std::error_code ignored;
    socket.close(ignored);
    return fail(VeltoError::internal(ec.message()));
  }
  return shared;
}

std::uint16_t beacon_socket_port(const BeaconSocket& socket) {
  std::error_code ec;
  const auto local = socket.socket.local_endpoint(ec);
  return ec ? 0 : local.port();
}

std::function<void()> lan_beacon_recv_start(const std::shared_ptr<LanNodeState>& state,
                                            std::shared_ptr<BeaconSocket> socket) {
  asio::io_context& io = io_context(state->loop());
  asio::co_spawn(io, beacon_recv(state, socket), asio::detached);
  return [&io, socket] {
    // Posted rather than closed here, because the coroutine uses the socket on the loop's thread.
    // The abort therefore returns before the close has happened, and it refers to the loop's
    // context, so the loop must outlive it.
    asio::post(io, [socket] {
      std::error_code ignored;
      socket->socket.close(ignored);
    });
  };
}

std::function<void()> lan_beacon_send_start(const std::shared_ptr<LanNodeState>& state,
                                            std::shared_ptr<BeaconSocket> socket) {
  // Sends before the first wait, so peers hear of the node at once. A stop request ends the wait
  // early, and the false it returns ends the thread.
  auto thread = std::make_shared<std::jthread>([state, socket](std::stop_token stop) {
    do {
      send_once(state, socket);
    } while (state->sleeper().sleep_for(kBeaconPeriod, stop));
  });
  return [thread] {
    thread->request_stop();
    // Joining makes sure that no further send is posted once the abort returns; the sender's own
    // thread cannot join itself.
    if (thread->get_id() != std::this_thread::get_id()) thread->join();
  };
}

void lan_beacon_start(LanNode& node) {
  const std::shared_ptr<LanNodeState>& state = node.state();
  auto socket = lan_bind_beacon(state);
  if (!socket) {
    state->report("lan.beacon_bind", obs::ReportLevel::warning,
                  "udp beacon bind on " + std::to_string(state->options().beacon_port) + ": " + socket.error().detail);
    return;
  }
  // Set only after a successful bind, so the flag stays false on the early return above.
  state->set_beacon_bound(true);
  node.track(lan_beacon_send_start(state, *socket));
  node.track(lan_beacon_recv_start(state, *socket));
}

}  // namespace velto::lan
