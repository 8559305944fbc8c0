/*
 * Carries signed lines between terminals over short TCP connections, as coroutines on the node's
 * event loop. The listener accepts a connection, reads one line, gives it to lan_handle_line and
 * writes back the replies. Outgoing work either sends one line and ignores the answer, or runs an
 * exchange in which each reply may cause a follow-up on a new connection. Messages are relayed
 * through lan_fan_out, while lan_link_upkeep starts the sync conversations. Guard objects in the
 * coroutines bound their time and give back the places they took.
 */
#include "core/lan/lan_links.h"

#include <array>
#include <asio/experimental/as_tuple.hpp>
#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <span>

#include "core/lan/event_loop_asio.h"
#include "core/text/utf8.h"

namespace velto::lan {
namespace {

using asio::awaitable;
using asio::ip::tcp;

// The lines of one connection: what was received and not yet handed out stays for the next line.
class LineReader {
 public:
  // Keeps a reference to the socket, so the reader must not outlive it. before_read runs ahead of
  // each read from the socket, not for a line already buffered.
  explicit LineReader(tcp::socket& socket, std::function<void()> before_read = {})
      : socket_(socket), before_read_(std::move(before_read)) {}

  // Gives the next line without its LF, or none at the end, on a read error, and for a line that
  // is too long, empty or not UTF-8. Callers cannot tell these apart and treat none as the end of
  // the conversation.
  awaitable<std::optional<std::string>> next() {
    std::string line;
    for (;;) {
      const auto lf = pending_.find('\n');
      if (lf != std::string::npos) {
        line.append(pending_, 0, lf);
        pending_.erase(0, lf + 1);
        break;
      }
      line += pending_;
      pending_.clear();
      // Tested before each further read, so a peer that sends no LF cannot grow the line without
      // bound. A line whose LF arrives in the last chunk may still exceed the limit by less than
      // one chunk.
      if (line.size() > kMaxLineBytes) co_return std::nullopt;
      if (ended_) {
        // Text left at the end of the stream counts as a line even without its LF; with nothing
        // left the stream is over.
        if (line.empty()) co_return std::nullopt;
        break;
      }
      std::array<char, kReadChunk> chunk;
      if (before_read_) before_read_();
      auto [ec, n] = co_await socket_.async_read_some(asio::buffer(chunk), use_tuple);
      // The bytes are kept before the error is looked at, since the loop must hand out what is
      // buffered before it ends the stream.
      pending_.append(chunk.data(), n);
      if (ec == asio::error::eof) {
        ended_ = true;
      } else if (ec) {
        co_return std::nullopt;
      }
    }
    if (line.empty() || !text::is_valid_utf8(line)) co_return std::nullopt;
    co_return line;
  }

 private:
  tcp::socket& socket_;
  std::function<void()> before_read_;
  std::string pending_;
  bool ended_ = false;
};

// Closes the socket when the deadline passes first.
struct Deadline {
  std::shared_ptr<asio::steady_timer> timer;
  std::shared_ptr<bool> passed = std::make_shared<bool>(false);

  Deadline(const std::shared_ptr<tcp::socket>& socket, std::chrono::milliseconds limit)
      : timer(std::make_shared<asio::steady_timer>(socket->get_executor(), limit)) {
    // The handler holds the socket and the flag itself, because it can already be queued when the
    // Deadline is destroyed and then still runs. Closing the socket makes a pending read or write
    // finish with an error, and the flag tells the coroutine why.
    timer->async_wait([socket, passed = passed](const std::error_code& ec) {
      if (ec) return;
      *passed = true;
      std::error_code ignored;
      socket->close(ignored);
    });
  }
  ~Deadline() { timer->cancel(); }
};

// Closes the socket when it stays silent for `limit` after an arm; each arm starts the wait anew.
// A wait that fired but whose handler is still queued is told apart by its arm's number.
class SilenceWatch {
 public:
  SilenceWatch(const std::shared_ptr<tcp::socket>& socket, std::chrono::milliseconds limit)
      : socket_(socket), timer_(std::make_shared<asio::steady_timer>(socket->get_executor())), limit_(limit) {}
  ~SilenceWatch() { disarm(); }
  SilenceWatch(const SilenceWatch&) = delete;
  SilenceWatch& operator=(const SilenceWatch&) = delete;

  void arm() {
    // If arm 1 fires and arm 2 is made before its handler runs, the handler compares 2 with its
    // own 1 and leaves the socket open. Setting a new expiry cancels a wait that has not fired
    // yet.
    const std::uint64_t mine = ++*arms_;
    timer_->expires_after(limit_);
    timer_->async_wait([socket = socket_, arms = arms_, mine](const std::error_code& ec) {
      if (ec || *arms != mine) return;
      std::error_code ignored;
      socket->close(ignored);
    });
  }
  void disarm() {
    // Counted like an arm, so a handler that is already queued no longer matches; cancelling the
    // timer alone would not stop it.
    ++*arms_;
    timer_->cancel();
  }

 private:
  std::shared_ptr<tcp::socket> socket_;
  std::shared_ptr<asio::steady_timer> timer_;
  std::shared_ptr<std::uint64_t> arms_ = std::make_shared<std::uint64_t>(0);
  std::chrono::milliseconds limit_;
};

// The text is not copied: the caller must keep it alive until the write has finished.
awaitable<bool> write_all(tcp::socket& socket, std::string_view text) {
  auto [ec, n] = co_await asio::async_write(socket, asio::buffer(text.data(), text.size()), use_tuple);
  co_return !ec;
}

// Resolves and tries the addresses in turn; false when none connects (or the socket was closed).
awaitable<bool> connect(tcp::socket& socket, const HubAddress& target) {
  tcp::resolver resolver(socket.get_executor());
  auto [rec, endpoints] = co_await resolver.async_resolve(target.host, std::to_string(target.port), use_tuple);
  if (rec || endpoints.empty()) co_return false;
  auto [cec, endpoint] = co_await asio::async_connect(socket, endpoints, use_tuple);
  co_return !cec;
}

// Gives back the place that accept_loop took for this source, on whichever path the coroutine
// ends. It must hold the same text that was counted.
struct ConnectionSlot {
  std::shared_ptr<LanNodeState> state;
  std::string source;
  ~ConnectionSlot() { state->release_connection(source); }
};

// The request line must come within the exchange deadline, and a peer silent for request_idle
// while it is read is closed: an idle connection holds its place for a moment, not 5 s.
awaitable<void> serve_connection(std::shared_ptr<LanNodeState> state, std::shared_ptr<tcp::socket> socket,
                                 std::string source) {
  ConnectionSlot slot{state, std::move(source)};
  Deadline deadline(socket, state->options().exchange_deadline);
  SilenceWatch silence(socket, state->options().request_idle);
  // Each read starts the silence wait anew, so a slow sender goes on as long as bytes keep coming,
  // up to the overall deadline. The lambda refers to silence, which is declared first and so
  // outlives the reader.
  LineReader reader(*socket, [&silence] { silence.arm(); });
  auto line = co_await reader.next();
  // The line is complete, so the peer may now be silent while it waits for the answer; handling
  // and writing are bound by the deadline alone.
  silence.disarm();
  if (!line || *deadline.passed) co_return;
  // Any line that begins with PING gets "pong" and no closing "ok".
  if (line->size() >= 4 && line->starts_with("PING")) {
    co_await write_all(*socket, "pong\n");
  } else {
    std::string answer;
    for (const std::string& reply : lan_handle_line(state, *line)) {
      answer += reply;
      answer += '\n';
    }
    // Ends every other answer, even for a line that was dropped: "ok" says that the line was read,
    // not that it was accepted.
    answer += "ok\n";
    co_await write_all(*socket, answer);
  }
  std::error_code ignored;
  socket->shutdown(tcp::socket::shutdown_both, ignored);
  socket->close(ignored);
}

awaitable<void> accept_loop(std::shared_ptr<LanNodeState> state, std::shared_ptr<tcp::acceptor> acceptor) {
  for (;;) {
    auto socket = std::make_shared<tcp::socket>(acceptor->get_executor());
    auto [ec] = co_await acceptor->async_accept(*socket, use_tuple);
    // Closing the acceptor, as the listener's stop function does, aborts the pending accept and
    // ends the loop here.
    if (!acceptor->is_open() || ec == asio::error::operation_aborted) co_return;
    if (ec) {
      if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
      state->report("lan.accept", obs::ReportLevel::error, "tcp accept: " + ec.message());
      // An error that persists, such as having no free descriptors, would otherwise make this loop
      // spin and report without pause.
      asio::steady_timer pause(acceptor->get_executor(), std::chrono::milliseconds(50));
      co_await pause.async_wait(use_tuple);
      continue;
    }
    // The source address counts against its own share of the places, so that one host that
    // holds connections open cannot keep the other terminals out.
    std::error_code peer_ec;
    const tcp::endpoint peer = socket->remote_endpoint(peer_ec);
    std::string source = peer_ec ? std::string() : peer.address().to_string();
    // When the peer's address cannot be read no place is asked for, so both refusals close the
    // socket with nothing to release.
    if (peer_ec || !state->try_take_connection(source)) {
      std::error_code ignored;
      socket->close(ignored);
      continue;
    }
    asio::co_spawn(acceptor->get_executor(), serve_connection(state, std::move(socket), std::move(source)),
                   asio::detached);
  }
}

// Sends and forgets: the answer is not read, and a failed connect or write is not reported. One
// deadline spans the whole task.
awaitable<void> send_line_task(std::shared_ptr<LanNodeState> state, HubAddress target, std::string line) {
  auto socket = std::make_shared<tcp::socket>(io_context(state->loop()));
  Deadline deadline(socket, state->options().send_deadline);
  if (!co_await connect(*socket, target)) co_return;
  line += '\n';
  co_await write_all(*socket, line);
  std::error_code ignored;
  socket->shutdown(tcp::socket::shutdown_send, ignored);
  socket->close(ignored);
}

// Sends one line, gathers the replies, then handles them in order; each line that lan_handle_line
// gives back becomes an exchange of its own with the same target, one after another. The first
// call has depth 0, and a call deeper than kMaxExchangeDepth ends the chain without connecting, so
// two terminals cannot answer each other forever.
awaitable<void> exchange_task(std::shared_ptr<LanNodeState> state, HubAddress target, std::string line,
                              std::uint64_t depth) {
  if (depth > kMaxExchangeDepth) co_return;
  std::vector<std::string> replies;
  {
    auto socket = std::make_shared<tcp::socket>(io_context(state->loop()));
    Deadline deadline(socket, state->options().exchange_deadline);
    if (!co_await connect(*socket, target)) co_return;
    line += '\n';
    if (!co_await write_all(*socket, line)) co_return;
    LineReader reader(*socket);
    while (replies.size() < kMaxReplyLines) {
      auto reply = co_await reader.next();
      if (!reply) break;
      // The closing "ok" is no reply and is left out. The loop goes on until the stream ends or
      // kMaxReplyLines replies are held.
      if (*reply != "ok") replies.push_back(std::move(*reply));
    }
    // Replies cut off by the deadline are all dropped. After another read failure the whole lines
    // already received are still handled.
    if (*deadline.passed) co_return;
    std::error_code ignored;
    socket->close(ignored);
  }
  for (const std::string& reply : replies) {
    for (std::string& follow_up : lan_handle_line(state, reply)) {
      co_await exchange_task(state, target, std::move(follow_up), depth + 1);
    }
  }
}

// An upkeep's conversation with one target: marked running (by the pass that starts it) until its
// last nested exchange has ended.
struct ConversationSlot {
  std::shared_ptr<LanNodeState> state;
  HubAddress target;
  ~ConversationSlot() { state->end_conversation(target); }
};

awaitable<void> conversation_task(std::shared_ptr<LanNodeState> state, HubAddress target, std::string line) {
  // The slot takes its own copies before state and target are moved away on the next line, and it
  // is destroyed only after the awaited exchange, nested ones included, has ended.
  ConversationSlot slot{state, target};
  co_await exchange_task(std::move(state), std::move(target), std::move(line), 0);
}

}  // namespace

// Binds the configured port, or one chosen by the system when that fails, records the port and
// starts accepting. The result is the stop function; the event loop must still exist when it is
// called.
Result<std::function<void()>> lan_start_listener(const std::shared_ptr<LanNodeState>& state) {
  asio::io_context& io = io_context(state->loop());
  auto acceptor = std::make_shared<tcp::acceptor>(io);
  const auto bind = [&](std::uint16_t port) {
    std::error_code ec;
    // Closed first so that the second attempt starts from an unopened acceptor. On the first
    // attempt this does nothing, and open then overwrites ec.
    acceptor->close(ec);
    const tcp::endpoint endpoint(asio::ip::address_v4::any(), port);
    acceptor->open(endpoint.protocol(), ec);
    // Has to be set before bind to have an effect; it lets a restarted node take its port again
    // while old connections are still winding down.
    if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    return ec;
  };
  const std::uint16_t first = state->options().tcp_port;
  if (auto ec = bind(first)) {
    state->report("lan.tcp_fallback", obs::ReportLevel::warning,
                  "tcp " + std::to_string(first) + " unavailable (" + ec.message() + "); using an OS-assigned port");
    if (auto again = bind(0)) return fail(VeltoError::internal("lan tcp bind: " + again.message()));
  }
  std::error_code ec;
  // Asked of the socket rather than taken from the options, because after a bind to port 0 only
  // the system knows the number.
  const auto local = acceptor->local_endpoint(ec);
  if (ec) return fail(VeltoError::internal("lan tcp bind: " + ec.message()));
  state->set_bound_port(local.port());
  asio::co_spawn(io, accept_loop(state, acceptor), asio::detached);
  return [&io, acceptor] {
    // Posted to the loop because accept_loop uses the acceptor there, and an acceptor must not be
    // used from two threads at once.
    asio::post(io, [acceptor] {
      std::error_code ignored;
      acceptor->close(ignored);
    });
  };
}

// Splits at the first space: "MSG {...}" gives the word "MSG" and the frame text. The returned
// lines are the replies for the caller to send; only SYNC can give any, and an unknown word is
// ignored.
std::vector<std::string> lan_handle_line(const std::shared_ptr<LanNodeState>& state, std::string_view line) {
  if (line.size() > kMaxLineBytes) return {};
  const auto space = line.find(' ');
  const std::string_view word = line.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  if (word == "SYNC") return lan_handle_sync_line(state, rest);
  if (word == "MSG") lan_handle_msg_line(state, rest);
  return {};
}

// Delivers a message once and passes it on. The order of checks is the rule to keep: the text is
// trusted only after the signature, and the id is marked seen only after every filter, so a frame
// that is refused cannot cause the genuine message with the same id to be dropped.
void lan_handle_msg_line(const std::shared_ptr<LanNodeState>& state, std::string_view frame_text) {
  const LanIdentity& me = state->identity();
  auto frame = decode_signed_frame(frame_text);
  if (!frame) {
    state->report("lan.frame_malformed", obs::ReportLevel::warning,
                  "undecodable relay frame (" + std::to_string(frame_text.size()) + " bytes)");
    return;
  }
  auto message = lan_open_message(me.key, *frame);
  if (!message) {
    state->report("lan.frame_unsigned", obs::ReportLevel::warning, "relay frame failed HMAC verification");
    return;
  }
  // A message of our own that comes back round is dropped here, whatever the seen table holds.
  if (message->branch_id != me.branch_id || message->sender_id == me.device_id || message->hop > kHopLimit) return;
  if (!state->seen_insert(message->msg_id)) return;
  state->hooks().on_message(*message);
  // A message that arrives at the limit is delivered but goes no further; one that arrives at
  // kHopLimit - 1 is sent on with the limit itself, and the next terminal is its last.
  if (message->hop >= kHopLimit) return;
  message->hop += 1;
  // The hop is part of the signed text, so the message is written and signed anew. No target is
  // left out, not even the one it came from; the sender check and the seen table stop the echoes.
  lan_fan_out(state, lan_message_line(me.key, *message));
}

// Checks a sync frame, passes its body to the handle_sync hook and frames each answer for the
// terminal that asked. A frame that fails a check is dropped without a report; one without an
// addressee is for any terminal of the branch.
std::vector<std::string> lan_handle_sync_line(const std::shared_ptr<LanNodeState>& state,
                                              std::string_view frame_text) {
  const LanIdentity& me = state->identity();
  auto frame = decode_signed_frame(frame_text);
  if (!frame) return {};
  auto msg = lan_verify_frame(me.key, *frame);
  if (!msg) return {};
  auto envelope = json::from_json<SyncEnvelope>(*msg);
  if (!envelope || envelope->branch_id != me.branch_id || envelope->from == me.device_id) return {};
  if (envelope->to && *envelope->to != me.device_id) return {};
  std::int64_t skew = 0;
  // Positive when the peer's clock is behind ours. Subtracting a negative time can only overflow
  // upwards and a non-negative one only downwards, which the sign test below relies on.
  if (__builtin_sub_overflow(state->hooks().now_ms(), envelope->sent_at_ms, &skew)) {
    skew = envelope->sent_at_ms < 0 ? INT64_MAX : INT64_MIN;  // beyond any bound: saturated
  }
  // The bound is ten minutes either way: sent at 1699999399999 and read at 1700000000000 the skew
  // is 600001 and is reported, while 600000 is not. The body is handled in both cases.
  if (skew > 600'000 || skew < -600'000) {
    state->raise_peer_clock_offset(skew);
    state->hooks().report_clock_skew(envelope->from, skew);
  }
  std::vector<std::string> lines;
  for (const json::Value& body : state->hooks().handle_sync(envelope->body)) {
    if (auto line = lan_frame_sync(*state, envelope->from, body)) lines.push_back(std::move(*line));
  }
  return lines;
}

// The time is stamped as the frame is built, and the receiver measures clock skew against it, so a
// line kept for long before sending would look like a clock that is behind.
std::optional<std::string> lan_frame_sync(const LanNodeState& state, const std::optional<std::string>& to,
                                          const json::Value& body) {
  const LanIdentity& me = state.identity();
  SyncEnvelope envelope{me.branch_id, me.device_id, to, state.hooks().now_ms(), body};
  return "SYNC " + encode_signed_frame(lan_sign_frame(me.key, encode_sync_envelope(envelope)));
}

// Each target gets its own copy and its own task, so one that is slow or gone does not delay the
// others.
void lan_fan_out(const std::shared_ptr<LanNodeState>& state, std::string line) {
  for (HubAddress& target : state->link_targets()) lan_send_line(state, std::move(target), line);
}

void lan_send_line(const std::shared_ptr<LanNodeState>& state, HubAddress target, std::string line) {
  asio::co_spawn(io_context(state->loop()), send_line_task(state, std::move(target), std::move(line)), asio::detached);
}

// Starts an exchange without marking a conversation, so it can run beside an upkeep with the same
// target.
void lan_exchange(const std::shared_ptr<LanNodeState>& state, HubAddress target, std::string line) {
  asio::co_spawn(io_context(state->loop()), exchange_task(state, std::move(target), std::move(line), 0),
                 asio::detached);
}

// Sends the current sync digest to one peer, or to all link targets when none is named. It gives
// up quietly when the hook has no digest or the named peer has no known address. One line serves
// all targets, since without a name its envelope is addressed to no one in particular.
void lan_link_upkeep(const std::shared_ptr<LanNodeState>& state, const std::optional<std::string>& target) {
  auto digest = state->hooks().lan_sync_tick();
  if (!digest) return;
  auto line = lan_frame_sync(*state, target, *digest);
  if (!line) return;
  std::vector<HubAddress> targets;
  if (target) {
    auto address = state->peer_address(*target);
    if (!address) return;
    targets.push_back(std::move(*address));
  } else {
    targets = state->link_targets();
  }
  for (HubAddress& t : targets) {
    // A target whose earlier conversation is still running is skipped. Once this succeeds,
    // conversation_task must run, as its slot is what ends the mark.
    if (!state->try_begin_conversation(t)) continue;
    asio::co_spawn(io_context(state->loop()), conversation_task(state, std::move(t), *line), asio::detached);
  }
}

void spawn_link_upkeep(const std::shared_ptr<LanNodeState>& state, std::optional<std::string> target) {
  // Posted so that the upkeep runs on the node's loop whichever thread asks; the DNS-SD callbacks,
  // for one, can come on the responder's thread. State and target are held by value until then.
  state->loop().post([state, target = std::move(target)] { lan_link_upkeep(state, target); });
}

}  // namespace velto::lan
