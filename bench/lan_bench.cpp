// The LAN's hot paths beside the least they could cost.
//
// Frames: signing a 4 KB message and checking the signature (lan_sign_frame, lan_verify_frame),
// beside two bare HMAC-SHA-256 runs over the same bytes under the same key (the signature is one
// HMAC, its check another: what is left is the hex and the constant-time compare). A third row
// adds writing and reading the frame's JSON, as a line carries it.
//
// Links: one "MSG" line over loopback to a running node (connect, write the line, read "ok" until
// the node closes; the node reads the line, checks the frame, hands the message on and answers),
// beside a bare server on a thread that reads a line and answers "ok" (the same connect, write and
// read, and the same line bytes). Each line carries its own message id, more ids than the node
// remembers, so every one is handled as new.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/crypto.h"
#include "base/time/clock.h"
#include "core/lan/event_loop.h"
#include "core/lan/lan_frames.h"
#include "core/lan/lan_links.h"
#include "core/lan/lan_node.h"

namespace {

using namespace velto;
using namespace velto::lan;

constexpr std::string_view kBranch = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";
constexpr std::string_view kSecret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

LanMessage message(std::string id, std::size_t data_bytes) {
  LanMessage m;
  m.msg_id = std::move(id);
  m.branch_id = std::string(kBranch);
  m.topic = "kitchen";
  m.event_type = "kitchen.fired";
  m.data = "{\"note\":\"" + std::string(data_bytes, 'x') + "\"}";
  m.hop = 0;
  m.sender_id = "dev-bench";
  m.sent_at_ms = 1'700'000'000'000;
  return m;
}

std::string four_kb_msg() {
  std::string text = json::to_json(message("1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b", 4096));
  text.resize(4096);  // exactly 4 KB of signed text
  return text;
}

void BM_SignAndVerify4K(benchmark::State& state) {
  const FrameKey key = lan_frame_key(kSecret, kBranch);
  const std::string msg = four_kb_msg();
  for (auto _ : state) {
    SignedFrame frame = lan_sign_frame(key, msg);
    auto checked = lan_verify_frame(key, frame);
    benchmark::DoNotOptimize(checked);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * msg.size()));
}
BENCHMARK(BM_SignAndVerify4K);

void BM_BareHmacTwice4K(benchmark::State& state) {
  const FrameKey key = lan_frame_key(kSecret, kBranch);
  const std::string msg = four_kb_msg();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(msg.data()), msg.size());
  for (auto _ : state) {
    auto a = crypto::hmac_sha256(key, bytes);
    auto b = crypto::hmac_sha256(key, bytes);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * msg.size()));
}
BENCHMARK(BM_BareHmacTwice4K);

void BM_FrameRoundTrip4K(benchmark::State& state) {
  const FrameKey key = lan_frame_key(kSecret, kBranch);
  const std::string msg = four_kb_msg();
  for (auto _ : state) {
    const std::string text = encode_signed_frame(lan_sign_frame(key, msg));
    auto frame = decode_signed_frame(text);
    auto checked = lan_verify_frame(key, *frame);
    benchmark::DoNotOptimize(checked);
  }
}
BENCHMARK(BM_FrameRoundTrip4K);

// More distinct lines than the node's 4096 remembered ids, so none is a repeat when it comes.
const std::vector<std::string>& msg_lines() {
  static const std::vector<std::string> lines = [] {
    const FrameKey key = lan_frame_key(kSecret, kBranch);
    std::vector<std::string> out;
    for (int i = 0; i < 5000; ++i) out.push_back(lan_message_line(key, message("bench-" + std::to_string(i), 200)) + "\n");
    return out;
  }();
  return lines;
}

// Connects to 127.0.0.1:port, writes `line`, reads to the close; the bytes read.
std::size_t send_and_read(std::uint16_t port, const std::string& line) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  must(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "connect");
  must(::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()), "send");
  std::size_t got = 0;
  char buf[256];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) got += static_cast<std::size_t>(n);
  ::close(fd);
  return got;
}

// The node's part of a line, split out: a running node on the loop (false: PING lines, which the
// node answers without reading a frame).
void node_exchange(benchmark::State& state, bool msg) {
  EventLoop loop;
  RealSleeper sleeper;
  LanOptions options;
  options.tcp_port = 0;
  options.beacon = false;
  options.report = [](std::string_view, obs::ReportLevel, std::string) {};
  LanIdentity id{.device_id = "dev-node", .branch_id = std::string(kBranch), .role = "teller", .station_id = {},
                 .key = lan_frame_key(kSecret, kBranch)};
  auto hooks = std::make_shared<BasicSyncHooks>([] { return SystemClock::instance().now_unix_millis(); });
  auto node = std::make_shared<LanNodeState>(std::move(id), options, hooks, SystemClock::instance(), sleeper, loop);
  auto abort = lan_start_listener(node);
  must(abort.has_value(), "listener");
  const auto& lines = msg_lines();
  std::size_t i = 0;
  const std::string ping = "PING\n";
  for (auto _ : state) {
    if (msg) {
      must(send_and_read(node->bound_port(), lines[i++ % lines.size()]) == 3, "ok answer");
    } else {
      must(send_and_read(node->bound_port(), ping) == 5, "pong answer");
    }
  }
  (*abort)();
  loop.stop();
}
void BM_MsgLineToNode(benchmark::State& state) { node_exchange(state, true); }
BENCHMARK(BM_MsgLineToNode)->UseRealTime();
void BM_PingToNode(benchmark::State& state) { node_exchange(state, false); }
BENCHMARK(BM_PingToNode)->UseRealTime();

// The handling of one MSG line alone, without sockets (shown).
void BM_HandleMsgLine(benchmark::State& state) {
  EventLoop loop;
  RealSleeper sleeper;
  LanOptions options;
  options.tcp_port = 0;
  options.beacon = false;
  LanIdentity id{.device_id = "dev-node", .branch_id = std::string(kBranch), .role = "teller", .station_id = {},
                 .key = lan_frame_key(kSecret, kBranch)};
  auto hooks = std::make_shared<BasicSyncHooks>([] { return SystemClock::instance().now_unix_millis(); });
  auto node = std::make_shared<LanNodeState>(std::move(id), options, hooks, SystemClock::instance(), sleeper, loop);
  const auto& lines = msg_lines();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& line = lines[i++ % lines.size()];
    benchmark::DoNotOptimize(lan_handle_line(node, std::string_view(line).substr(0, line.size() - 1)));
  }
  loop.stop();
}
BENCHMARK(BM_HandleMsgLine);

void BM_BareLineExchange(benchmark::State& state) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  must(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
  must(::listen(listener, 64) == 0, "listen");
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::uint16_t port = ntohs(addr.sin_port);
  std::atomic<bool> done{false};
  std::thread server([&] {
    for (;;) {
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0 || done) {
        if (fd >= 0) ::close(fd);
        return;
      }
      std::string line;
      char buf[2048];
      for (ssize_t n; line.find('\n') == std::string::npos && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
        line.append(buf, static_cast<std::size_t>(n));
      }
      ::send(fd, "ok\n", 3, MSG_NOSIGNAL);
      ::close(fd);
    }
  });
  const auto& lines = msg_lines();
  std::size_t i = 0;
  for (auto _ : state) {
    must(send_and_read(port, lines[i++ % lines.size()]) == 3, "ok answer");
  }
  done = true;
  send_and_read(port, "\n");  // wakes the accept
  server.join();
  ::close(listener);
}
BENCHMARK(BM_BareLineExchange)->UseRealTime();

}  // namespace
