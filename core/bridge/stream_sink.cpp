/*
 * Turns a sink argument's text into a shared port, then sends that stream's messages through it
 * until one is refused.
 */
#include "core/bridge/stream_sink.h"

#include <limits>

namespace velto::bridge {

std::optional<std::int64_t> parse_port_text(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');  // 19 digits cannot overflow 64 bits
  }
  // Nineteen digits can still exceed int64: 9223372036854775807 passes, 9223372036854775808 gives
  // nullopt.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// Skips post() and its open_ check, so the end is attempted even after a refused message.
StreamPort::~StreamPort() { (void)post_to_port(port_, Bytes{kReplyEnd}); }

bool StreamPort::post(const Bytes& message) noexcept {
  if (!open_.load(std::memory_order_relaxed)) return false;
  if (post_to_port(port_, message)) return true;
  // Nothing sets open_ back to true, so one refusal is final; a concurrent post that already read
  // true may still reach the poster.
  open_.store(false, std::memory_order_relaxed);
  return false;
}

bool StreamPort::fail(std::string_view text) noexcept {
  // An exception leaving a noexcept function would terminate the process, so it becomes false
  // here, with open_ unchanged.
  try {
    Writer w;
    w.u8(kReplyFailure);
    w.text(text);
    return post(w.bytes());
  } catch (...) {
    return false;
  }
}

bool get_stream_port(Reader& r, std::shared_ptr<StreamPort>& port) {
  std::string text;
  if (!r.text(text)) return false;
  auto number = parse_port_text(text);
  if (!number) return r.fail("a stream sink is the decimal number of a port (" + std::to_string(text.size()) + " bytes given)");
  port = std::make_shared<StreamPort>(*number);
  return true;
}

}  // namespace velto::bridge
