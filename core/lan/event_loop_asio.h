// The I/O context of the core's event loop, for the code inside the core that drives sockets on
// it. Starts the loop's thread if it has not run yet.
#pragma once

#include <asio/experimental/as_tuple.hpp>
#include <asio/io_context.hpp>
#include <asio/use_awaitable.hpp>

#include "core/lan/event_loop.h"

namespace velto::lan {

asio::io_context& io_context(EventLoop& loop);

// The completion token of the loop's coroutines: an awaited operation gives its error code with its
// result instead of throwing.
inline constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

}  // namespace velto::lan
