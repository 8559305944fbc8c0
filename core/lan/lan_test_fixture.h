// Test support for the LAN: a node state on a manual clock with recording hooks and reports, and
// a raw TCP client to 127.0.0.1 that sends bytes and reads what comes back until the node closes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/lan/event_loop.h"
#include "core/lan/lan_node.h"
#include "testing/manual_clock.h"

namespace velto::lan::test {

// Polls `done` every millisecond (sockets and datagrams have no clock to drive); false after 5 s.
template <class F>
bool eventually(F done) {
  // sleep_for waits at least the time asked, so the limit is five seconds or more, plus the time
  // spent in done().
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A last look, so a condition met during the final sleep still counts.
  return done();
}

// make_state derives the node's frame key from this and kSecret, so a test that builds its own
// frames needs the same pair.
inline constexpr std::string_view kBranch = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";
inline constexpr std::string_view kSecret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

struct Report {
  std::string code;
  obs::ReportLevel level;
  std::string detail;
};

// Records what the node hands over and answers with values the test has preset. The mutex covers
// the recorded lists and replies, so a test reading them while the node runs must hold it. now and
// digest are read without it and should be set before another thread can call in.
class RecordingHooks : public LanSyncHooks {
 public:
  void on_message(const LanMessage& m) override {
    std::lock_guard lock(mutex);
    messages.push_back(m);
  }
  std::int64_t now_ms() override { return now; }
  void report_clock_skew(std::string_view from, std::int64_t skew) override {
    std::lock_guard lock(mutex);
    // Copied into a string, since the view may not outlive the call.
    skews.emplace_back(std::string(from), skew);
  }
  std::optional<json::Value> lan_sync_tick() override { return digest; }
  std::vector<json::Value> handle_sync(const json::Value& body) override {
    std::lock_guard lock(mutex);
    bodies.push_back(body);
    // The same replies go back for each body; the copy is made while the lock is still held.
    return replies;
  }

  std::mutex mutex;
  std::vector<LanMessage> messages;
  std::vector<std::pair<std::string, std::int64_t>> skews;
  std::vector<json::Value> bodies;
  std::vector<json::Value> replies;
  std::optional<json::Value> digest;
  // Stands still until a test changes it; advancing the manual clock does not move it.
  std::int64_t now = 1'700'000'000'000;
};

struct Reports {
  std::mutex mutex;
  std::vector<Report> list;
  // The callable keeps a bare pointer to this object, so Reports must outlive each copy of the
  // options that carries it.
  LanReport sink() {
    return [this](std::string_view code, obs::ReportLevel level, std::string detail) {
      std::lock_guard lock(mutex);
      list.push_back({std::string(code), level, std::move(detail)});
    };
  }
  std::vector<std::string> codes() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const Report& r : list) out.push_back(r.code);
    return out;
  }
};

// Fields not set here keep their defaults, so dns_sd stays empty and request_idle remains 1000 ms,
// longer than the 400 ms exchange deadline.
inline LanOptions test_options(Reports& reports) {
  LanOptions o;
  o.tcp_port = 0;
  o.beacon = false;
  o.exchange_deadline = std::chrono::milliseconds(400);
  o.send_deadline = std::chrono::milliseconds(400);
  o.report = reports.sink();
  return o;
}

// The clock, sleeper and loop come in by reference and stay the caller's to keep alive.
inline std::shared_ptr<LanNodeState> make_state(std::string device_id, const LanOptions& options,
                                                std::shared_ptr<LanSyncHooks> hooks, const Clock& clock,
                                                Sleeper& sleeper, EventLoop& loop) {
  LanIdentity id{.device_id = std::move(device_id),
                 .branch_id = std::string(kBranch),
                 .role = "teller",
                 .station_id = std::nullopt,
                 .key = lan_frame_key(kSecret, kBranch)};
  return std::make_shared<LanNodeState>(std::move(id), options, std::move(hooks), clock, sleeper, loop);
}

// A connection to 127.0.0.1:port, with a receive limit so a test never hangs. `source` is the
// loopback address it connects from (any of 127.0.0.0/8 is this host's own).
class RawClient {
 public:
  explicit RawClient(std::uint16_t port, std::chrono::milliseconds limit = std::chrono::seconds(5),
                     const char* source = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Splits the limit into whole seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval tv{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>((limit.count() % 1000) * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // The port stays 0, so the system picks one. Distinct sources let a test act as several hosts,
    // for instance against max_connections_per_source.
    if (source != nullptr) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      if (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
          ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        // Nothing is thrown: connected() stays false and the destructor still closes the socket.
        return;
      }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      // One call may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error return, where SIGPIPE would end the test process.
      const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Closes the sending half alone: the node sees end of input while its answer can still be read.
  void end_sending() { ::shutdown(fd_, SHUT_WR); }
  // Everything until the other side closes; none when the receive limit passed first.
  std::optional<std::string> read_to_close() {
    std::string out;
    char buf[4096];
    for (;;) {
      const auto n = ::recv(fd_, buf, sizeof buf, 0);
      if (n == 0) return out;
      // A reset counts as a close, and what arrived before it is returned; TCP may send one when a
      // side closes with unread input. The receive limit and other errors give none.
      if (n < 0) return errno == ECONNRESET ? std::optional<std::string>(out) : std::nullopt;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace velto::lan::test
