// Streams from the core to the UI over a reply port: a call that keeps feeding the UI after it
// has replied (watch_tables, start_realtime) gets each stream as a sink argument.
//
// On the wire a sink is a text holding the decimal number of the UI's port (digits only, at most
// the largest int64); anything else refuses the call. The dispatch turns it into one counted
// StreamPort per stream; every holder shares it. What the port carries:
//   0 and the encoded item      each item (`Sink<T>::post`)
//   1 and a plain text           a failure of the stream (`fail`)
//   2                            the end, posted once when the last holder lets the port go,
//                                whatever path let it go (a task that ended, was aborted or
//                                never started)
// A post returns the poster's answer: false once the UI has closed the port (or no poster is
// set). Posting after the UI is gone is harmless. Thread-safe: posts may come from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/bridge/codec.h"

namespace velto::bridge {

// Hands one reply to the UI's port through the registered poster; the poster's answer (false
// without a poster, or when the poster threw). Defined with the dispatch.
bool post_to_port(std::int64_t port, const Bytes& reply) noexcept;

// The port number a sink argument names; nullopt unless `text` is 1 to 19 decimal digits whose
// value fits an int64.
std::optional<std::int64_t> parse_port_text(std::string_view text);

class StreamPort {
 public:
  explicit StreamPort(std::int64_t port) : port_(port) {}
  ~StreamPort();  // posts the end (2)
  StreamPort(const StreamPort&) = delete;
  StreamPort& operator=(const StreamPort&) = delete;

  std::int64_t port() const { return port_; }
  // Posts a whole reply message (its first byte included); false once the UI's side is gone,
  // after which nothing more is posted but the end.
  bool post(const Bytes& message) noexcept;
  bool fail(std::string_view text) noexcept;
  bool open() const { return open_.load(std::memory_order_relaxed); }

 private:
  const std::int64_t port_;
  std::atomic<bool> open_{true};
};

// A counted handle of one stream, typed by its item.
template <class T>
class Sink {
 public:
  Sink() = default;
  explicit Sink(std::shared_ptr<StreamPort> port) : port_(std::move(port)) {}

  bool post(const T& item) const noexcept {
    if (!port_) return false;
    try {
      Writer w;
      w.u8(kReplyOk);
      put(w, item);
      return port_->post(w.bytes());
    } catch (...) {
      return false;
    }
  }
  bool fail(std::string_view text) const noexcept { return port_ && port_->fail(text); }
  const std::shared_ptr<StreamPort>& port() const { return port_; }
  explicit operator bool() const { return port_ != nullptr; }
  void reset() { port_.reset(); }

 private:
  std::shared_ptr<StreamPort> port_;
};

bool get_stream_port(Reader& r, std::shared_ptr<StreamPort>& port);

template <class T>
bool get(Reader& r, Sink<T>& sink) {
  std::shared_ptr<StreamPort> port;
  if (!get_stream_port(r, port)) return false;
  sink = Sink<T>(std::move(port));
  return true;
}

}  // namespace velto::bridge
