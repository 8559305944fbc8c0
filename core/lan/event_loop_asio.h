// The I/O context of the core's event loop, for the code inside the core that drives sockets on
// it. Starts the loop's thread if it has not run yet.
#pragma once

#include <asio/io_context.hpp>

#include "core/lan/event_loop.h"

namespace velto::lan {

asio::io_context& io_context(EventLoop& loop);

}  // namespace velto::lan
