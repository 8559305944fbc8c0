// Terminals as processes: velto_lan_terminal children on 127.0.0.1, each with its own store file,
// told of each other as the UI's DNS-SD would tell them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace velto {
namespace {

// Drives terminals as child processes and checks what they tell each other. Commands go down one
// pipe to a child's standard input, and its standard output comes back through another, split into
// lines. Each wait reads that stream in order and keeps the lines it passes in a list the tests
// count afterwards, so the order of commands and waits matters. One test introduces three
// terminals to each other, then kills and restarts one; the other links four as a ring of hubs and
// checks the hop counts.
class Terminal {
 public:
  Terminal(std::string db, std::string device) : db_(std::move(db)), device_(std::move(device)) { start(); }
  ~Terminal() { kill_now(); }

  void start() {
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    // In the child the pipe ends become standard input and output. If the exec fails, _exit ends
    // it without running the test process's exit handlers, and the parent reads end of file,
    // leaving port at 0.
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::close(to_child[1]);
      ::close(from_child[0]);
      ::execl(VELTO_LAN_TERMINAL, VELTO_LAN_TERMINAL, db_.c_str(), device_.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    // Drops text left by a killed process, so the port read next is the new one's; `seen` is kept,
    // so counts run across a restart.
    buffer_.clear();
    const auto line = next_line_starting("port ");
    port = line ? static_cast<std::uint16_t>(std::stoi(line->substr(5))) : 0;
  }

  void kill_now() {
    // Lets the destructor run after an explicit kill. Waiting for the child below means it is gone
    // before start() reopens its store.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(in_);
    ::close(out_);
    pid_ = -1;
  }

  // Sends one command and gives its answer (the next line starting with `answer`).
  std::optional<std::string> ask(const std::string& command, std::string_view answer) {
    const std::string line = command + "\n";
    if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return std::nullopt;
    // Lines ahead of the answer are consumed too: a "got " line passed here is found in `seen`,
    // not by a later wait.
    return next_line_starting(answer);
  }

  // The next output line starting with `prefix` within 10 s; other lines are kept in `seen`.
  std::optional<std::string> next_line_starting(std::string_view prefix) {
    // One deadline for the whole wait, so unrelated lines do not extend it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      // Buffered lines go first: one read may bring several, and poll does not report bytes
      // already taken from the pipe.
      for (auto nl = buffer_.find('\n'); nl != std::string::npos; nl = buffer_.find('\n')) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        seen.push_back(line);
        if (line.starts_with(prefix)) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const auto n = ::read(out_, chunk, sizeof chunk);
      // Zero is end of file: the child has closed its output.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  int count_seen(std::string_view prefix) const {
    int n = 0;
    for (const std::string& l : seen) n += l.starts_with(prefix) ? 1 : 0;
    return n;
  }

  std::uint16_t port = 0;
  std::vector<std::string> seen;
  const std::string& device() const { return device_; }

 private:
  std::string db_;
  std::string device_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

std::string note(const Terminal& t) { return "note " + t.device() + " " + std::to_string(t.port); }

// The msg id of "got <id> <event> <hop>".
std::string msg_id_of(const std::string& got) { return got.substr(4, got.find(' ', 4) - 4); }

TEST(LanProcesses, ThreeTerminalsSeeEachOtherRelayOnceAndSurviveAKill) {
  testing::TempDir dir;
  Terminal a(dir.file("a.db"), "dev-a");
  Terminal b(dir.file("b.db"), "dev-b");
  Terminal c(dir.file("c.db"), "dev-c");
  ASSERT_NE(a.port, 0);
  ASSERT_NE(b.port, 0);
  ASSERT_NE(c.port, 0);
  for (Terminal* t : {&a, &b, &c}) {
    for (Terminal* other : {&a, &b, &c}) {
      if (other != t) {
        EXPECT_EQ(t->ask(note(*other), "noted"), "noted 1");
      }
    }
    EXPECT_EQ(t->ask("status", "status"), "status active=1 peers=2 hubs=0 port=" + std::to_string(t->port));
  }

  ASSERT_EQ(a.ask("broadcast kitchen.fired", "sent"), "sent");
  const auto at_b = b.next_line_starting("got ");
  const auto at_c = c.next_line_starting("got ");
  ASSERT_TRUE(at_b && at_c);
  EXPECT_TRUE(at_b->ends_with(" kitchen.fired 0"));
  EXPECT_EQ(msg_id_of(*at_b), msg_id_of(*at_c));
  // A second notice behind the first: once it is in, any relayed copy of the first would be too.
  ASSERT_EQ(a.ask("broadcast kitchen.item_bumped", "sent"), "sent");
  for (Terminal* t : {&b, &c}) {
    ASSERT_TRUE(t->next_line_starting("got ")) << t->device();
    EXPECT_EQ(t->count_seen("got " + msg_id_of(*at_b)), 1) << t->device();
  }
  EXPECT_EQ(a.count_seen("got "), 0);  // its own, relayed back, are dropped

  c.kill_now();
  ASSERT_EQ(a.ask("broadcast kitchen.fired", "sent"), "sent");
  EXPECT_TRUE(b.next_line_starting("got "));
  // One past the 12,000 ms a peer stays live, so both peers lapse; noting b again brings back only
  // b, hence peers=1.
  ASSERT_EQ(a.ask("advance 12001", "advanced"), "advanced");
  ASSERT_EQ(a.ask(note(b), "noted"), "noted 1");
  EXPECT_EQ(a.ask("status", "status"), "status active=1 peers=1 hubs=0 port=" + std::to_string(a.port));

  c.start();  // on its store: the same device id
  ASSERT_NE(c.port, 0);
  // Both sides are told again, since the restarted process reports its port anew.
  EXPECT_EQ(a.ask(note(c), "noted"), "noted 1");
  EXPECT_EQ(c.ask(note(a), "noted"), "noted 1");
  EXPECT_EQ(a.ask("status", "status"), "status active=1 peers=2 hubs=0 port=" + std::to_string(a.port));
  ASSERT_EQ(c.ask("broadcast kitchen.fired", "sent"), "sent");
  EXPECT_TRUE(a.next_line_starting("got "));
}

TEST(LanProcesses, HubsInARingCarryAMessageRoundWithinFourHops) {
  testing::TempDir dir;
  std::vector<std::unique_ptr<Terminal>> ring;
  for (const char* id : {"dev-a", "dev-b", "dev-c", "dev-d"}) {
    ring.push_back(std::make_unique<Terminal>(dir.file(std::string(id) + ".db"), id));
    ASSERT_NE(ring.back()->port, 0);
  }
  for (std::size_t i = 0; i < ring.size(); ++i) {
    // The last links back to the first: for i = 3, (3 + 1) % 4 = 0.
    ASSERT_EQ(ring[i]->ask("hub " + std::to_string(ring[(i + 1) % ring.size()]->port), "hub"), "hub");
  }
  ASSERT_EQ(ring[0]->ask("broadcast kitchen.fired", "sent"), "sent");
  for (std::size_t i = 1; i < ring.size(); ++i) {
    // The line ends in its hop count: 0 at ring[1], 1 at ring[2], 2 at ring[3].
    EXPECT_EQ(ring[i]->next_line_starting("got ").value_or("").back(), static_cast<char>('0' + i - 1))
        << ring[i]->device();
  }
}

}  // namespace
}  // namespace velto
