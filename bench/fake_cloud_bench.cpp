// One request from http::Client to FakeCloud on 127.0.0.1 (a POST of a queued command and its
// JSON reply over a kept connection), 2,000 times; beside the same exchange over a bare loopback
// socket pair: the request bytes the client sent and the reply bytes FakeCloud sent, each side
// writing its message at once and reading the other's to its Content-Length. The bare pair is the
// least a request on this machine costs; every test and benchmark that talks to the cloud service
// pays the difference once per request. A third row, the client against the bare server, splits
// that difference between the client and FakeCloud. A fourth, the same request while 50 realtime
// streams are held open, shows that a held stream costs the other requests nothing.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/http/client.h"
#include "testing/fake_cloud.h"

namespace {

constexpr int kRequests = 2000;
constexpr const char* kPath = "/v1/sync/commands";
constexpr std::string_view kCommand =
    R"({"id":"0b6f1c52-6a51-4d0e-9b7e-2f1a8c3d4e5f","op_type":"create_order","idempotency_key":)"
    R"("0b6f1c52-6a51-4d0e-9b7e-2f1a8c3d4e5f","till_id":"T1","payload":{"items":[{"item_id":"I1",)"
    R"("quantity":2,"unit_price":1500}],"total_amount":3000}})";
constexpr std::string_view kAck = R"({"status":"accepted","seq":42,"server_id":"srv-0b6f1c52"})";

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

velto::http::Request command_request(const std::string& base_url) {
  return {.method = "POST",
          .url = base_url + kPath,
          .headers = {{"Content-Type", "application/json"}},
          .body = std::string(kCommand)};
}

// The length of the HTTP message at the start of `data` (head and Content-Length body), or 0
// while it is incomplete.
std::size_t message_length(std::string_view data) {
  const auto head_end = data.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return 0;
  std::size_t body = 0;
  std::size_t line = data.find("\r\n");
  while (line < head_end) {
    const std::size_t next = data.find("\r\n", line + 2);
    std::string_view header = data.substr(line + 2, next - line - 2);
    constexpr std::string_view kName = "content-length:";
    if (header.size() > kName.size()) {
      bool match = true;
      for (std::size_t i = 0; i < kName.size(); ++i) {
        match = match && std::tolower(static_cast<unsigned char>(header[i])) == kName[i];
      }
      if (match) body = std::strtoul(std::string(header.substr(kName.size())).c_str(), nullptr, 10);
    }
    line = next;
  }
  const std::size_t total = head_end + 4 + body;
  return data.size() >= total ? total : 0;
}

// Reads one whole message from fd into `out`; false when the peer closed first.
bool read_message(int fd, std::string& out) {
  out.clear();
  char buf[4096];
  while (message_length(out) == 0) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return message_length(out) == out.size();  // nothing is pipelined
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A loopback listener on one thread that answers every request of each connection with `reply`,
// and keeps the last request it read.
class BareServer {
 public:
  explicit BareServer(std::string reply) : reply_(std::move(reply)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    must(listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
             ::listen(listener_, 4) == 0 && ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == 0,
         "bare listener");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~BareServer() {
    ::shutdown(listener_, SHUT_RDWR);  // ends the accept
    thread_.join();
    ::close(listener_);
  }
  BareServer(const BareServer&) = delete;
  BareServer& operator=(const BareServer&) = delete;

  int port() const { return port_; }
  std::string last_request() const {
    std::lock_guard lock(mu_);
    return last_request_;
  }

 private:
  void serve() {
    for (;;) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::string request;
      while (read_message(fd, request)) {
        {
          std::lock_guard lock(mu_);
          last_request_ = request;
        }
        if (!write_all(fd, reply_)) break;
      }
      ::close(fd);
    }
  }

  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mu_;
  std::string last_request_;
  std::thread thread_;
};

int connect_loopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  must(fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "loopback connect");
  return fd;
}

void script_ack(velto::testing::FakeCloud& cloud) {
  cloud.script("POST", kPath, velto::testing::Reply{.status = 200, .body = std::string(kAck)});
}

struct Exchange {
  std::string request;  // as http::Client sends it
  std::string reply;    // as FakeCloud answers it
};

// The bytes of one real exchange: the client's request, caught by a bare server, and FakeCloud's
// reply to those bytes.
const Exchange& recorded_exchange() {
  static const Exchange exchange = [] {
    Exchange e;
    {
      BareServer catcher("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
      {
        velto::http::Client client;
        auto r = client.send(command_request("http://127.0.0.1:" + std::to_string(catcher.port())));
        must(r && r->status == 200, "request to the bare server");
      }
      e.request = catcher.last_request();
    }
    velto::testing::FakeCloud cloud;
    script_ack(cloud);
    const int fd = connect_loopback(cloud.port());
    must(write_all(fd, e.request) && read_message(fd, e.reply), "exchange with FakeCloud");
    ::close(fd);
    must(e.reply.starts_with("HTTP/1.1 200 "), "FakeCloud's reply");
    return e;
  }();
  return exchange;
}

// The benchmark's requests from one http::Client to `cloud`.
void send_commands(benchmark::State& state, const velto::testing::FakeCloud& cloud) {
  velto::http::Client client;
  const velto::http::Request request = command_request(cloud.base_url());
  for (auto _ : state) {
    auto r = client.send(request);
    if (!r || r->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    benchmark::DoNotOptimize(r->body.data());
  }
}

void BM_ClientToFakeCloud(benchmark::State& state) {
  velto::testing::FakeCloud cloud;
  script_ack(cloud);
  send_commands(state, cloud);
}
BENCHMARK(BM_ClientToFakeCloud)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same request while 50 clients hold a realtime stream open (each read to its head): a held
// stream waits on FakeCloud's one pump thread, so the request finds the server's threads free.
// The service's goal: a request answered within 100 ms while 50 streams are held.
void BM_ClientToFakeCloudWith50StreamsHeld(benchmark::State& state) {
  velto::testing::FakeCloud cloud;
  script_ack(cloud);
  cloud.script("GET", "/realtime/stream",
               [](const velto::testing::Request&) {
                 return velto::testing::Reply{.stream = std::make_shared<velto::testing::ReplyStream>()};
               });
  std::vector<int> streams;
  const std::string ask = "GET /realtime/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (int i = 0; i < 50; ++i) {
    const int fd = connect_loopback(cloud.port());
    std::string head;
    char buf[512];
    must(write_all(fd, ask), "a stream's request");
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      must(n > 0, "a stream's head");
      head.append(buf, static_cast<std::size_t>(n));
    }
    streams.push_back(fd);
  }
  send_commands(state, cloud);
  for (const int fd : streams) ::close(fd);
}
BENCHMARK(BM_ClientToFakeCloudWith50StreamsHeld)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

// http::Client against the bare server, which answers with FakeCloud's reply bytes in one write.
void BM_ClientToBareServer(benchmark::State& state) {
  const Exchange& exchange = recorded_exchange();
  BareServer server(exchange.reply);
  velto::http::Client client;
  const velto::http::Request request = command_request("http://127.0.0.1:" + std::to_string(server.port()));
  for (auto _ : state) {
    auto r = client.send(request);
    if (!r || r->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    benchmark::DoNotOptimize(r->body.data());
  }
}
BENCHMARK(BM_ClientToBareServer)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareLoopbackExchange(benchmark::State& state) {
  const Exchange& exchange = recorded_exchange();
  BareServer server(exchange.reply);
  const int fd = connect_loopback(server.port());
  std::string reply;
  for (auto _ : state) {
    if (!write_all(fd, exchange.request) || !read_message(fd, reply)) {
      state.SkipWithError("bare exchange failed");
      break;
    }
    benchmark::DoNotOptimize(reply.data());
  }
  ::close(fd);
}
BENCHMARK(BM_BareLoopbackExchange)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
