// Terminals as processes: a velto_test_worker lan_terminal child with its own store file, driven by commands
// on its standard input; its output lines are read with a limit, so a test never hangs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::test {

class Terminal {
 public:
  // `prefix` runs the program through another one ("ip netns exec NAME"); `real` starts it with
  // the production constants; `args` go after the program's own (e.g. {"--sync", URL}).
  Terminal(std::string db, std::string device, std::vector<std::string> prefix = {}, bool real = false,
           std::vector<std::string> args = {})
      : db_(std::move(db)), device_(std::move(device)), prefix_(std::move(prefix)), real_(real), args_(std::move(args)) {
    start();
  }
  ~Terminal() { kill_now(); }

  void start() {
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::close(to_child[1]);
      ::close(from_child[0]);
      std::vector<std::string> args = prefix_;
      for (const char* a : {VELTO_TEST_WORKER, "lan_terminal", db_.c_str(), device_.c_str()}) args.emplace_back(a);
      if (real_) args.emplace_back("--real");
      args.insert(args.end(), args_.begin(), args_.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    buffer_.clear();
    const auto line = next_line_starting("port ");
    port = line ? static_cast<std::uint16_t>(std::stoi(line->substr(5))) : 0;
  }

  void kill_now() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(in_);
    ::close(out_);
    pid_ = -1;
  }

  // Sends one command and gives its answer (the next line starting with `answer`).
  std::optional<std::string> ask(const std::string& command, std::string_view answer,
                                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    if (!send(command)) return std::nullopt;
    return next_line_starting(answer, limit);
  }
  // Sends one command without waiting for its answer.
  bool send(const std::string& command) {
    const std::string line = command + "\n";
    return ::write(in_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }

  // The next output line starting with `prefix` within `limit`; other lines are kept in `seen`.
  std::optional<std::string> next_line_starting(std::string_view prefix,
                                                std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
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
  std::vector<std::string> prefix_;
  bool real_ = false;
  std::vector<std::string> args_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

}  // namespace velto::test
