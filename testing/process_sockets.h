// The TCP sockets this process holds, read from the kernel: every descriptor of /proc/self/fd
// that links to a socket, matched by inode against the tables /proc/net/tcp and /proc/net/tcp6.
// A test counts them before and after what it runs, to see that nothing is left open; a
// connection the other side closed and this process never closed stays "close wait" (with the
// unread end of stream, one byte, in its receive queue).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace velto::testing {

// The kernel's TCP states, as the tables number them.
enum class TcpState : int { established = 1, time_wait = 6, close = 7, close_wait = 8, listen = 10 };

struct ProcessTcpSocket {
  unsigned long inode = 0;
  int state = 0;
  int local_port = 0;
  int remote_port = 0;
  unsigned long receive_queue = 0;
};

std::vector<ProcessTcpSocket> process_tcp_sockets();
// This process's connections to `port` on this machine (their client side), in `state` or in any.
std::size_t connections_to(int port, std::optional<TcpState> state = std::nullopt);
// Waits (looking again every millisecond, at most `timeout`) until no connection of this process
// to `port` is in `state`; false when one still is.
bool wait_until_no_connection_to(int port, TcpState state,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace velto::testing
