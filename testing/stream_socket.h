// StreamSocket: a client of a held-open body on a socket of its own, for tests of the servers on
// 127.0.0.1: it asks for `path` with a GET at once, reads until a text has arrived, and closes its
// side when destroyed, as a terminal does when it reconnects. Every read is bounded by a guard of
// ten seconds against a hang, never reached by a server that answers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velto::testing {

struct StreamSocket {
  int fd = -1;
  std::string received;

  // `headers`: more request header lines, each ending "\r\n" (an "Authorization: Bearer ..." line).
  StreamSocket(int port, const std::string& path, const std::string& headers = {}) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval guard{.tv_sec = 10, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return;
    const std::string ask = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    (void)::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
  }
  StreamSocket(const StreamSocket&) = delete;
  StreamSocket& operator=(const StreamSocket&) = delete;
  ~StreamSocket() {
    if (fd >= 0) ::close(fd);
  }

  // Reads until `until` has arrived; false when the connection ended or the guard passed first.
  bool read_until(std::string_view until) {
    char buf[512];
    while (received.find(until) == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      received.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
};

}  // namespace velto::testing
