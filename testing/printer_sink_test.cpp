#include "testing/printer_sink.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace velto::testing {
namespace {

// A non-blocking connect to 127.0.0.1:port; the socket, and whether it connected within `wait`
// (the socket's error, or ETIMEDOUT, in `*error_out`).
std::pair<int, bool> connect_to(int port, int wait_ms, int* error_out = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  int error = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) error = errno;
  if (error == EINPROGRESS) {
    error = ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    socklen_t len = sizeof error;
    if (::poll(&p, 1, wait_ms) == 1) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
  }
  if (error_out != nullptr) *error_out = error;
  return {fd, error == 0};
}

TEST(PrinterSinkTest, KeepsTheBytesOfEachConnectionAndTalksBack) {
  PrinterSink sink({.talk_back = "\x10"});
  auto [fd, ok] = connect_to(sink.port(), 2000);
  ASSERT_TRUE(ok);
  ASSERT_EQ(::send(fd, "ESC@", 4, MSG_NOSIGNAL), 4);
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  char status = 0;
  EXPECT_EQ(::recv(fd, &status, 1, 0), 1);
  EXPECT_EQ(status, '\x10');
  ::close(fd);
  ASSERT_TRUE(sink.wait_for_closed(1));
  EXPECT_EQ(sink.received(), std::vector<std::string>{"ESC@"});
}

TEST(PrinterSinkTest, RefusesUntilItListensAndABlackHoleNeverAnswers) {
  PrinterSink sink({.listening = false});
  auto [refused, ok] = connect_to(sink.port(), 2000);
  EXPECT_FALSE(ok);
  ::close(refused);
  sink.listen();
  auto [fd, now_ok] = connect_to(sink.port(), 2000);
  EXPECT_TRUE(now_ok);
  ::close(fd);

  BlackHolePort hole;
  auto [lost, answered] = connect_to(hole.port(), 300);
  EXPECT_FALSE(answered);
  ::close(lost);
}

TEST(PrinterSinkTest, ResetsAfterTheBytesAskedForOrAtOnce) {
  for (const std::size_t reset_after : {std::size_t{0}, std::size_t{4}}) {
    SCOPED_TRACE(reset_after);
    PrinterSink sink({.reset_after = reset_after});
    int errno_of_connect = 0;
    auto [fd, ok] = connect_to(sink.port(), 2000, &errno_of_connect);
    if (reset_after > 0) {
      ASSERT_TRUE(ok);
      ASSERT_EQ(::send(fd, "ESC@", 4, MSG_NOSIGNAL), 4);
    }
    ASSERT_TRUE(sink.wait_for_closed(1));
    if (ok) {
      pollfd p{fd, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 2000), 1);
      char byte = 0;
      EXPECT_EQ(::recv(fd, &byte, 1, 0), -1);  // a reset, where a close read nothing more
      EXPECT_EQ(errno, ECONNRESET);
    } else {
      // A reset at once may reach the client before it has looked at its connect.
      EXPECT_EQ(errno_of_connect, ECONNRESET);
    }
    ::close(fd);
    EXPECT_EQ(sink.received(), std::vector<std::string>{reset_after > 0 ? "ESC@" : ""});
  }
}

}  // namespace
}  // namespace velto::testing
