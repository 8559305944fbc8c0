#include "testing/printer_sink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace velto::testing {

namespace {

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::abort();
}

// A TCP socket bound to 127.0.0.1 at `*port` (0: an ephemeral one); the port in `*port`.
int bound_socket(int* port, int receive_buffer) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) die("PrinterSink: socket");
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Accepted sockets take the buffer size of the listening one.
  if (receive_buffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(*port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("PrinterSink: bind");
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) die("PrinterSink: getsockname");
  *port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

PrinterSink::PrinterSink() : PrinterSink(Options{}) {}

PrinterSink::PrinterSink(Options options) : options_(std::move(options)) {
  port_ = options_.port;
  listen_fd_ = bound_socket(&port_, options_.receive_buffer);
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) die("PrinterSink: pipe");
  listen_requested_ = options_.listening;
  if (options_.listening && ::listen(listen_fd_, 16) != 0) die("PrinterSink: listen");
  thread_ = std::thread([this] { run(); });
}

PrinterSink::~PrinterSink() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const char c = 's';
  (void)!::write(wake_[1], &c, 1);
  thread_.join();
  ::close(listen_fd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void PrinterSink::listen() {
  {
    std::lock_guard lock(mutex_);
    if (listen_requested_) return;
    listen_requested_ = true;
  }
  if (::listen(listen_fd_, 16) != 0) die("PrinterSink: listen");
  const char c = 'l';
  (void)!::write(wake_[1], &c, 1);
}

std::vector<std::string> PrinterSink::received() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool PrinterSink::wait_for_closed(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return closed_ >= n; });
}

void PrinterSink::run() {
  for (;;) {
    bool listening = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      listening = listen_requested_;
    }
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {listen_fd_, static_cast<short>(listening ? POLLIN : 0), 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      char drain[16];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
      continue;
    }
    if (fds[1].revents & POLLIN) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) serve(fd);
    }
  }
}

void PrinterSink::serve(int fd) {
  std::size_t index = 0;
  {
    std::lock_guard lock(mutex_);
    index = connections_.size();
    connections_.emplace_back();
  }
  char buffer[65536];
  bool reset = options_.reset_after == 0;
  while (!reset) {
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, static_cast<short>(options_.stop_reading ? 0 : POLLIN), 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      char drain[16];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      continue;
    }
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bool enough = false;
    {
      std::lock_guard lock(mutex_);
      std::string& got = connections_[index];
      got.append(buffer, static_cast<std::size_t>(n));
      enough = got.size() >= options_.close_after;
      reset = got.size() >= options_.reset_after;
    }
    if (enough || reset) break;  // closed with bytes unread: the sender gets a reset
    if (!options_.talk_back.empty()) {
      (void)!::send(fd, options_.talk_back.data(), options_.talk_back.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
  }
  if (reset) {
    // Lingering for no time makes the close a reset even when nothing is left unread.
    const linger at_once{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
  }
  ::close(fd);
  {
    std::lock_guard lock(mutex_);
    ++closed_;
  }
  changed_.notify_all();
}

BlackHolePort::BlackHolePort() {
  listen_fd_ = bound_socket(&port_, 0);
  // A backlog of 0 queues one connection; with that one queued and never accepted, the kernel
  // drops every later attempt's SYN, so it times out.
  if (::listen(listen_fd_, 0) != 0) die("BlackHolePort: listen");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port_));
  for (int i = 0; i < 2; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) die("BlackHolePort: socket");
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers_.push_back(fd);
  }
}

BlackHolePort::~BlackHolePort() {
  for (int fd : fillers_) ::close(fd);
  ::close(listen_fd_);
}

}  // namespace velto::testing
