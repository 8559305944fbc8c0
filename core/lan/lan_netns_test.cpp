// Terminals in network namespaces that this test makes itself (two namespaces joined by a veth
// pair, each with a default route so the limited broadcast has a way out), running with the
// production constants: TCP 47600, the beacon on UDP 47601 every 3 s. Nothing leaves the
// namespaces. Where namespaces cannot be made (not root, no ip), the test skips and says why.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/lan/lan_process_test_fixture.h"
#include "testing/temp_dir.h"

namespace velto {
namespace {

using test::Terminal;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Two namespaces A (10.77.0.1) and B (10.77.0.2) on one veth pair; removed with the object.
class Namespaces {
 public:
  Namespaces() {
    const std::string tag = std::to_string(::getpid());
    a = "velto-" + tag + "-a";
    b = "velto-" + tag + "-b";
    if (::geteuid() != 0) {
      reason = "network namespaces need root";
      return;
    }
    const std::string va = "vlt" + tag + "a";
    const std::string vb = "vlt" + tag + "b";
    const std::vector<std::string> steps = {
        "ip netns add " + a,
        "ip netns add " + b,
        "ip link add " + va + " type veth peer name " + vb,
        "ip link set " + va + " netns " + a,
        "ip link set " + vb + " netns " + b,
        "ip -n " + a + " addr add 10.77.0.1/24 dev " + va,
        "ip -n " + b + " addr add 10.77.0.2/24 dev " + vb,
        "ip -n " + a + " link set lo up",
        "ip -n " + b + " link set lo up",
        "ip -n " + a + " link set " + va + " up",
        "ip -n " + b + " link set " + vb + " up",
        "ip -n " + a + " route add default dev " + va,
        "ip -n " + b + " route add default dev " + vb,
    };
    for (const std::string& step : steps) {
      if (!run(step)) {
        reason = "could not make the network namespaces (" + step + " failed)";
        return;
      }
    }
    ok = true;
  }
  ~Namespaces() {
    run("ip netns del " + a);
    run("ip netns del " + b);
  }
  std::vector<std::string> in(const std::string& name) const { return {"ip", "netns", "exec", name}; }

  std::string a, b;
  bool ok = false;
  std::string reason;
};

// A host of namespace `ns` that keeps `count` connections to 127.0.0.1:`port` open and sends
// nothing on them, opening a new one as soon as the terminal closes one; from one address.
class IdleHolder {
 public:
  IdleHolder(const std::string& ns, std::uint16_t port, int count) {
    const int ns_fd = ::open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (ns_fd < 0) return;
    thread_ = std::thread([this, ns_fd, port, count] {
      // The namespace is this thread's alone; its sockets stay in it.
      const bool in = ::setns(ns_fd, CLONE_NEWNET) == 0;
      ::close(ns_fd);
      entered_ = in ? 1 : -1;
      entered_.notify_one();
      if (!in) return;
      std::vector<pollfd> fds(static_cast<std::size_t>(count), pollfd{-1, POLLIN, 0});
      for (pollfd& p : fds) p.fd = open_one(port);
      while (!stop_) {
        if (::poll(fds.data(), fds.size(), 20) < 0) break;
        int open = 0;
        for (pollfd& p : fds) {
          if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ::close(p.fd);
            p.fd = open_one(port);
          }
          p.revents = 0;
          open += p.fd >= 0 ? 1 : 0;
        }
        if (open == count) held_ = true;
      }
      for (pollfd& p : fds) {
        if (p.fd >= 0) ::close(p.fd);
      }
    });
    entered_.wait(0);
    ok = entered_ == 1;
  }
  ~IdleHolder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool all_open() const { return held_; }

  bool ok = false;

 private:
  static int open_one(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }

  std::atomic<int> entered_{0};  // 1 in the namespace, -1 failed
  std::atomic<bool> stop_{false};
  std::atomic<bool> held_{false};
  std::thread thread_;
};

// Asks `command` until the answer is `want` or `limit` has passed; the last answer.
std::string ask_until(Terminal& t, const std::string& command, std::string_view answer, const std::string& want,
                      std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  std::string got;
  for (;;) {
    got = t.ask(command, answer).value_or("");
    if (got == want || std::chrono::steady_clock::now() > until) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Two beacon cycles (3 s each, the first at the start), with a margin for a loaded machine.
constexpr auto kTwoCycles = std::chrono::milliseconds(2 * 3000 + 2000);
constexpr auto kOneCycle = std::chrono::milliseconds(3000 + 2000);

TEST(LanNamespaces, BeaconsFindThePeersAndCarryTheTillsOpenOnEach) {
  Namespaces ns;
  if (!ns.ok) GTEST_SKIP() << ns.reason;
  testing::TempDir dir;
  Terminal a(dir.file("a.db"), "dev-a", ns.in(ns.a), true);
  Terminal b(dir.file("b.db"), "dev-b", ns.in(ns.b), true);
  Terminal c(dir.file("c.db"), "dev-c", ns.in(ns.a), true);  // beside a: 47600 is a's
  ASSERT_EQ(a.port, 47600);
  ASSERT_EQ(b.port, 47600);
  ASSERT_NE(c.port, 0);
  ASSERT_NE(c.port, 47600);
  for (Terminal* t : {&a, &b, &c}) {
    EXPECT_EQ(t->ask("discovery", "discovery"), "discovery beacon=1 mdns=0") << t->device();
  }
  for (Terminal* t : {&a, &b, &c}) {
    const std::string want = "status active=1 peers=2 hubs=0 port=" + std::to_string(t->port);
    EXPECT_EQ(ask_until(*t, "status", "status", want, kTwoCycles), want) << t->device();
  }
  // b, across the veth pair, reaches c at the port c's beacon carries.
  EXPECT_EQ(b.ask("peer dev-c", "peer"), "peer dev-c live=1 shift=- tills= port=" + std::to_string(c.port));

  ASSERT_EQ(a.ask("open T1", "opened"), "opened");
  for (Terminal* t : {&b, &c}) {
    const std::string want = "peer dev-a live=1 shift=T1 tills=T1 port=47600";
    EXPECT_EQ(ask_until(*t, "peer dev-a", "peer", want, kOneCycle), want) << t->device();
  }
  ASSERT_EQ(a.ask("close T1", "closed"), "closed");
  const std::string closed = "peer dev-a live=1 shift=- tills= port=47600";
  EXPECT_EQ(ask_until(b, "peer dev-a", "peer", closed, kOneCycle), closed);

  EXPECT_EQ(c.count_seen("report lan.tcp_fallback"), 1);
  for (Terminal* t : {&a, &b, &c}) {
    for (const std::string& line : t->seen) {
      if (line.starts_with("report ")) {
        EXPECT_EQ(line, "report lan.tcp_fallback") << t->device();
      }
    }
  }
  EXPECT_EQ(a.count_seen("report "), 0);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// A host in the namespace of one terminal holds 64 idle connections to it, each opened again as
// soon as the terminal closes it; a kitchen notice from the other terminal, across the veth pair,
// still arrives at once (the link upkeep, 10 s away, carries no notices). Each terminal in turn.
TEST(LanNamespaces, AHostHoldingIdleConnectionsDelaysNoNoticeFromAPeer) {
  Namespaces ns;
  if (!ns.ok) GTEST_SKIP() << ns.reason;
  testing::TempDir dir;
  Terminal a(dir.file("a.db"), "dev-a", ns.in(ns.a), true);
  Terminal b(dir.file("b.db"), "dev-b", ns.in(ns.b), true);
  ASSERT_EQ(a.port, 47600);
  ASSERT_EQ(b.port, 47600);
  for (Terminal* t : {&a, &b}) {
    const std::string want = "status active=1 peers=1 hubs=0 port=47600";
    ASSERT_EQ(ask_until(*t, "status", "status", want, kTwoCycles), want) << t->device();
  }
  struct Case {
    std::string held_ns;  // the namespace of the terminal whose places are held
    Terminal* from;
    Terminal* to;
    std::string event;
  } cases[] = {{ns.a, &b, &a, "notice.to_a"}, {ns.b, &a, &b, "notice.to_b"}};
  for (const Case& c : cases) {
    IdleHolder holder(c.held_ns, 47600, 64);
    ASSERT_TRUE(holder.ok) << c.event;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!holder.all_open() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(holder.all_open()) << c.event;
    ASSERT_EQ(c.from->ask("broadcast " + c.event, "sent"), "sent") << c.event;
    const auto got = c.to->next_line_starting("got ", std::chrono::seconds(3));
    ASSERT_TRUE(got) << c.event << " did not arrive at once";
    EXPECT_TRUE(got->ends_with(" " + c.event + " 0")) << *got;
  }
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// Two terminals on one machine with no network but its loopback (a namespace of this test with
// only `lo` up and no route out): the limited broadcast has nowhere to go, the loopback's reaches
// both, and each finds the other at 127.0.0.1 on the port its beacon carries.
TEST(LanNamespaces, TwoTerminalsOnAMachineWithoutANetworkFindEachOther) {
  if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  const std::string name = "velto-" + std::to_string(::getpid()) + "-lo";
  if (!run("ip netns add " + name) || !run("ip -n " + name + " link set lo up")) {
    run("ip netns del " + name);
    GTEST_SKIP() << "could not make the network namespace";
  }
  struct Gone {
    std::string name;
    ~Gone() { run("ip netns del " + name); }
  } gone{name};
  const std::vector<std::string> in = {"ip", "netns", "exec", name};
  testing::TempDir dir;
  Terminal a(dir.file("a.db"), "dev-a", in, true);
  Terminal c(dir.file("c.db"), "dev-c", in, true);
  ASSERT_EQ(a.port, 47600);
  ASSERT_NE(c.port, 47600);
  for (Terminal* t : {&a, &c}) {
    const std::string want = "status active=1 peers=1 hubs=0 port=" + std::to_string(t->port);
    EXPECT_EQ(ask_until(*t, "status", "status", want, kTwoCycles), want) << t->device();
  }
  EXPECT_EQ(a.ask("peer dev-c", "peer"), "peer dev-c live=1 shift=- tills= port=" + std::to_string(c.port));
  ASSERT_EQ(c.ask("open T9", "opened"), "opened");
  const std::string want = "peer dev-c live=1 shift=T9 tills=T9 port=" + std::to_string(c.port);
  EXPECT_EQ(ask_until(a, "peer dev-c", "peer", want, kOneCycle), want);
}

}  // namespace
}  // namespace velto
