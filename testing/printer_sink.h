// PrinterSink: a network printer stand-in on 127.0.0.1 for tests, and BlackHolePort, a port whose
// connection attempts time out.
//
// A PrinterSink takes connections one at a time on an ephemeral port and keeps the bytes of each,
// as received. It can talk back (status bytes after every read), close a connection halfway
// (after a number of bytes, with the rest unread, so the sender sees a reset), reset it after a
// number of bytes whatever is left unread (0: as soon as it is accepted), or stop reading (a
// printer that takes no more bytes). Made with `listening` false its port refuses every
// connection until listen() is called. Everything here is thread-safe; the destructor stops the
// sink and closes every socket.
//
// BlackHolePort listens with a full accept queue, so the kernel drops new connection attempts
// and a client's connect runs into its own time limit; nothing is ever accepted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velto::testing {

class PrinterSink {
 public:
  struct Options {
    bool listening = true;  // false: refuse connections until listen()
    std::size_t close_after = std::numeric_limits<std::size_t>::max();  // bytes, then close
    std::size_t reset_after = std::numeric_limits<std::size_t>::max();  // bytes, then reset; 0: at once
    std::string talk_back;  // sent after every read
    bool stop_reading = false;  // accept, then read nothing
    int receive_buffer = 0;  // SO_RCVBUF of accepted connections; 0: the system's
    int port = 0;  // 0: an ephemeral port; else this one (taken: the sink dies naming the bind)
  };

  PrinterSink();
  explicit PrinterSink(Options options);
  ~PrinterSink();
  PrinterSink(const PrinterSink&) = delete;
  PrinterSink& operator=(const PrinterSink&) = delete;

  int port() const { return port_; }
  // Starts taking connections (for a sink made with `listening` false).
  void listen();

  // The bytes of every connection accepted so far, in order of acceptance.
  std::vector<std::string> received() const;
  // Waits until `n` connections have ended (closed by either side).
  bool wait_for_closed(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  void run();
  void serve(int fd);

  const Options options_;
  int listen_fd_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};  // a pipe that wakes the thread for listen() and the end
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> connections_;
  std::size_t closed_ = 0;
  bool listen_requested_ = false;
  bool stopping_ = false;
};

class BlackHolePort {
 public:
  BlackHolePort();
  ~BlackHolePort();
  BlackHolePort(const BlackHolePort&) = delete;
  BlackHolePort& operator=(const BlackHolePort&) = delete;

  int port() const { return port_; }

 private:
  int listen_fd_ = -1;
  std::vector<int> fillers_;
  int port_ = 0;
};

}  // namespace velto::testing
