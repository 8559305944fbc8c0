#include "core/net/printer_send.h"

#include <array>
#include <asio.hpp>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <functional>
#include <optional>

namespace velto::net {

namespace {

using asio::ip::tcp;

// Bytes written but not yet acknowledged by the other side (none when that cannot be read).
int unacknowledged_bytes(tcp::socket& socket) {
  int pending = 0;
  if (::ioctl(socket.native_handle(), SIOCOUTQ, &pending) != 0) return 0;
  return pending;
}

// One connection attempt: resolves, then tries the addresses in turn until one accepts, all
// within `limit`. Returns the failure text, or none once `socket` is connected.
std::optional<std::string> connect_once(asio::io_context& io, tcp::socket& socket, const std::string& host,
                                        std::uint16_t port, const std::string& address,
                                        std::chrono::milliseconds limit) {
  tcp::resolver resolver(io);
  asio::steady_timer deadline(io, limit);
  bool timed_out = false;
  bool connected = false;
  std::optional<std::string> failure;
  tcp::resolver::results_type endpoints;
  tcp::resolver::results_type::const_iterator next;

  deadline.async_wait([&](const std::error_code& ec) {
    if (ec || connected || failure) return;
    timed_out = true;
    resolver.cancel();
    std::error_code ignored;
    socket.close(ignored);
  });

  std::function<void()> try_next = [&] {
    if (next == endpoints.end()) {
      deadline.cancel();
      return;
    }
    std::error_code ec;
    socket.close(ec);
    socket.open(next->endpoint().protocol(), ec);
    if (ec) {
      failure = "printer connect: " + ec.message();
      ++next;
      try_next();
      return;
    }
    socket.async_connect(next->endpoint(), [&](const std::error_code& result) {
      if (timed_out) return;
      if (!result) {
        connected = true;
        failure.reset();
        deadline.cancel();
        return;
      }
      failure = "printer connect: " + result.message();
      ++next;
      try_next();
    });
  };

  resolver.async_resolve(host, std::to_string(port), [&](const std::error_code& ec, tcp::resolver::results_type found) {
    if (timed_out) return;
    if (ec) {
      failure = "printer connect: " + ec.message();
      deadline.cancel();
      return;
    }
    if (found.empty()) {
      failure = "printer connect: could not resolve to any address";
      deadline.cancel();
      return;
    }
    endpoints = std::move(found);
    next = endpoints.begin();
    try_next();
  });

  io.restart();
  io.run();
  if (connected) return std::nullopt;
  if (timed_out) return "printer timeout: " + address;
  return failure.value_or("printer connect: no address accepted");
}

}  // namespace

Result<void> send_to_network_printer(std::string_view host, std::uint16_t port, std::string bytes,
                                     const PrinterLimits& limits) {
  const std::string host_text(host);
  const std::string address = host_text + ":" + std::to_string(port);
  asio::io_context io;
  tcp::socket socket(io);

  std::optional<std::string> failure = "printer connect: no attempt made";
  for (int attempt = 0; attempt < limits.attempts; ++attempt) {
    if (attempt > 0) {
      asio::steady_timer pause(io, limits.pause);
      std::error_code ignored;
      pause.wait(ignored);
    }
    failure = connect_once(io, socket, host_text, port, address, limits.attempt_limit);
    if (!failure) break;
  }
  if (failure) return fail(VeltoError::transient(std::move(*failure)));

  // Write everything while draining what the printer says; wait until the printer's side has
  // taken every byte (nothing left unacknowledged in the send queue): only then is the receipt
  // sent, and only then can the connection close without costing bytes. Then the job's end, and a
  // short last read. `done` ends the reading: a read that completed just as the end was decided
  // must not start another. A reset (or any other failure) ends the send when it arrives, not
  // when a limit runs out.
  std::array<char, 512> scratch{};
  bool reading = true;
  bool taken = false;  // every byte written and acknowledged
  bool done = false;
  bool write_timed_out = false;
  std::error_code write_error;
  std::error_code read_error;  // the printer's side went away before it took every byte
  asio::steady_timer write_deadline(io, limits.write_limit);
  asio::steady_timer ack_poll(io);
  asio::steady_timer final_wait(io);
  const auto finish = [&] {
    done = true;
    std::error_code ignored;
    socket.cancel(ignored);
    write_deadline.cancel();
    ack_poll.cancel();
    final_wait.cancel();
  };
  // The first failure is the one reported: the cancelled operations that follow it are not.
  const auto fail_with = [&](const std::error_code& ec) {
    if (!write_error && !write_timed_out) write_error = ec;
    finish();
  };

  std::function<void()> read_more = [&] {
    socket.async_read_some(asio::buffer(scratch), [&](const std::error_code& ec, std::size_t) {
      if (ec || done) {
        reading = false;
        if (taken) {
          final_wait.cancel();
        } else if (ec && !done && ec != asio::error::eof) {
          // A write still under way fails by itself; after it, the next look at the send queue.
          read_error = ec;
        }
        return;
      }
      read_more();
    });
  };
  read_more();

  write_deadline.async_wait([&](const std::error_code& ec) {
    if (ec || taken || done) return;
    write_timed_out = true;
    finish();
  });

  const auto end_job = [&] {
    taken = true;
    write_deadline.cancel();
    // The end of the job: most printers close their side when they see it.
    std::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    if (!reading) return;  // the printer already closed its side: nothing to wait for
    final_wait.expires_after(limits.final_read);
    final_wait.async_wait([&](const std::error_code& wait_ec) {
      if (!wait_ec) finish();
    });
  };

  // A printer that read every byte may reset the connection before the send queue was looked
  // at: what it acknowledged decides, so a reset only fails the send when bytes are still
  // unacknowledged.
  std::function<void()> await_taken = [&] {
    if (unacknowledged_bytes(socket) == 0) {
      end_job();
      return;
    }
    if (read_error) {
      fail_with(read_error);
      return;
    }
    ack_poll.expires_after(std::chrono::milliseconds(2));
    ack_poll.async_wait([&](const std::error_code& ec) {
      if (!ec && !done) await_taken();
    });
  };

  asio::async_write(socket, asio::buffer(bytes), [&](const std::error_code& ec, std::size_t) {
    if (done) return;
    if (ec) {
      fail_with(read_error ? read_error : ec);
      return;
    }
    await_taken();
  });

  io.restart();
  io.run();
  // Closing with unread bytes would reset the connection: take what is waiting first.
  std::error_code ignored;
  socket.non_blocking(true, ignored);
  while (!ignored && socket.read_some(asio::buffer(scratch), ignored) > 0) {
  }
  socket.close(ignored);

  if (write_timed_out) {
    return fail(VeltoError::transient("printer write: timed out after " + std::to_string(limits.write_limit.count()) +
                                      " ms"));
  }
  if (write_error) return fail(VeltoError::transient("printer write: " + write_error.message()));
  return {};
}

}  // namespace velto::net
