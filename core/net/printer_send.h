// send_to_network_printer: printer bytes to a network printer over raw TCP.
//
// Connects to host:port (a name or an IP literal) in at most `attempts` attempts, each limited
// to `attempt_limit` with resolution included, pausing `pause` before the second and later ones;
// the first connection that succeeds ends the attempts. Then writes every byte while reading and
// dropping whatever the printer sends (512 bytes at a time), so a printer that talks back never
// stalls the send, and waits until the printer's side has acknowledged every byte; then ends its
// side of the connection (the job's end) and goes on reading for at most `final_read`, or until
// the printer closes or a read fails; then takes what is left unread and closes. (A connection
// closed with bytes unsent or unread is reset, and a reset throws away what was still queued:
// so the close waits for both.) Nothing is framed or retried after
// the bytes are written. One connection per call; nothing outlives it.
//
// Failures, all transient (after failed attempts only the last attempt's text is reported):
//   "printer connect: <error>"   the attempt failed ("could not resolve to any address" for a name
//                                without addresses)
//   "printer timeout: host:port" the attempt ran out of time
//   "printer write: <error>"     a write failed, the printer reset the connection before it had
//                                acknowledged every byte (reported as it arrives), or writing and
//                                its acknowledgement took longer than write_limit
// A send whose bytes the printer did not all take is never reported as sent (a half-printed
// receipt is a failure), and the write is bounded: a printer that stops taking bytes fails it
// after write_limit instead of holding the call for ever.
//
// Blocks the calling thread (a worker) on its own I/O context; thread-safe; the limits are real
// time, shortened by tests. Linux: the acknowledgement is read from the socket's send queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velto::net {

struct PrinterLimits {
  int attempts = 3;
  std::chrono::milliseconds attempt_limit{4000};
  std::chrono::milliseconds pause{300};
  std::chrono::milliseconds final_read{200};
  std::chrono::milliseconds write_limit{15000};
};

Result<void> send_to_network_printer(std::string_view host, std::uint16_t port, std::string bytes,
                                     const PrinterLimits& limits = {});

}  // namespace velto::net
