// TCP links: short connections that carry one request line each, on the core's event loop.
//
// The accepting side reads one LF-ended line (reads of at most 2048 bytes, at most 262,144 bytes
// collected) and answers: a line beginning "PING" gets "pong"; "SYNC <frame>" gets the catch-up
// reply lines, then "ok"; anything else "ok" (a "MSG <frame>" once its message was handled and
// relayed); no usable line (nothing, an empty line, too long without a LF, not UTF-8) no answer.
// Then it closes. The wait for the request line is bounded by the exchange deadline, a peer that
// sends nothing for request_idle (1 s) while the line is read is closed, and at most
// max_connections connections are served at once, at most max_connections_per_source of them from
// one address (a further one is closed at once): otherwise a peer that connects and sends nothing,
// many times over, holds a task and a buffer of up to 262,144 bytes each before any signature is
// checked, and one host could hold every place and keep the other terminals' messages out.
//
// The connecting side either sends one line and goes (lan_send_line, within the send deadline), or
// exchanges (within the exchange deadline: connect, write, read up to 256 reply lines, an "ok" not
// kept) and then handles the replies in order, following each catch-up reply up with a nested
// exchange with the same peer, at most 64 deep. Nothing on either side is reported but accept
// failures; what is lost is caught up later.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "core/lan/lan_hub.h"
#include "core/lan/lan_node.h"

namespace velto::lan {

inline constexpr std::size_t kMaxLineBytes = 262'144;
inline constexpr std::size_t kReadChunk = 2048;
inline constexpr std::size_t kMaxReplyLines = 256;
inline constexpr std::uint64_t kMaxExchangeDepth = 64;

// Binds the listener on 0.0.0.0 at the node's TCP port, falling back to an OS port (warning
// "lan.tcp_fallback") when that is taken, stores the port got and starts the accept loop. Gives
// the abort of the accept loop, or internal "lan tcp bind: ..." when no port can be bound.
Result<std::function<void()>> lan_start_listener(const std::shared_ptr<LanNodeState>& state);

// The handling of one received line by its length and first word: the reply lines of a catch-up
// line, nothing otherwise. Runs the message handling (and its relay) to its end.
std::vector<std::string> lan_handle_line(const std::shared_ptr<LanNodeState>& state, std::string_view line);
void lan_handle_msg_line(const std::shared_ptr<LanNodeState>& state, std::string_view frame_text);
std::vector<std::string> lan_handle_sync_line(const std::shared_ptr<LanNodeState>& state,
                                              std::string_view frame_text);
// "SYNC " + the signed envelope of `body` from this node to `to`; none when it cannot be written.
std::optional<std::string> lan_frame_sync(const LanNodeState& state, const std::optional<std::string>& to,
                                          const json::Value& body);

// Starts one one-way send of `line` per target (live peers of the branch, then the hubs that are
// not among them) and returns.
void lan_fan_out(const std::shared_ptr<LanNodeState>& state, std::string line);
void lan_send_line(const std::shared_ptr<LanNodeState>& state, HubAddress target, std::string line);
void lan_exchange(const std::shared_ptr<LanNodeState>& state, HubAddress target, std::string line);
// One pass of the digest push: to `target` when given (when it is a live peer), else to every live
// peer and hub; a target whose conversation from an earlier pass still runs is skipped (nested
// exchanges can take 64 deadlines, and a second conversation would fetch the same pages again).
void lan_link_upkeep(const std::shared_ptr<LanNodeState>& state, const std::optional<std::string>& target);
// The same pass as a task of its own on the event loop.
void spawn_link_upkeep(const std::shared_ptr<LanNodeState>& state, std::optional<std::string> target);

}  // namespace velto::lan
