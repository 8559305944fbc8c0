// The exported entry points of velto_core (core/include/velto_core.h) over the bridge's dispatch.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/bridge/dispatch.h"
#include "core/bridge/handles.h"
#include "core/core.h"
#include "core/include/velto_core.h"

namespace {

std::span<const std::uint8_t> arguments(const uint8_t* args, int32_t len) {
  if (args == nullptr || len <= 0) return {};
  return {args, static_cast<std::size_t>(len)};
}

}  // namespace

extern "C" {

uint32_t core_content_hash(void) { return velto::bridge::manifest_hash(); }

VeltoReply core_dispatch_sync(int32_t function, const uint8_t* args, int32_t len) {
  velto::bridge::Bytes reply = velto::bridge::dispatch_sync(function, arguments(args, len));
  VeltoReply out{nullptr, 0};
  if (reply.empty()) return out;
  auto* data = static_cast<uint8_t*>(std::malloc(reply.size()));
  if (data == nullptr) return out;
  std::memcpy(data, reply.data(), reply.size());
  out.data = data;
  out.len = static_cast<int32_t>(reply.size());
  return out;
}

void core_dispatch_port(int32_t function, int64_t port, const uint8_t* args, int32_t len) {
  velto::bridge::dispatch_port(function, port, arguments(args, len));
}

void core_reply_free(uint8_t* data, int32_t) { std::free(data); }

void core_set_reply_poster(VeltoReplyPoster poster, void* context) {
  velto::bridge::set_reply_poster(poster, context);
}

void core_bridge_retain(uint64_t handle) {
  try {
    velto::bridge::HandleTable::instance().retain(handle);
  } catch (...) {
  }
}

void core_bridge_release(uint64_t handle) {
  try {
    velto::bridge::HandleTable::instance().release(handle);
  } catch (...) {
  }
}

namespace {

// How long core_end_all waits for the cores let go to close.
constexpr std::chrono::seconds kClosingLimit{60};

}  // namespace

bool core_end_all(int32_t wait_ms) {
  try {
    {
      std::vector<std::shared_ptr<velto::bridge::Bridge>> bridges = velto::bridge::HandleTable::instance().take_all();
      // A task that holds its core through a wait lets go at the wait's end, not the wait's limit;
      // a call or a task waiting on the service, at once: its request is cut (a service that does
      // not answer would hold it until the request's own limit). Every core, the ones no handle
      // names any more too (the UI let go of its own as the window closed).
      velto::stop_every_core();
    }  // a core held by nothing else ends here, on this thread; the others where their last holder lets go
    // The limit is on what holds a core: a call or a task still working at it is the honest
    // failure. A core let go closes (its stopped tasks joined, its store closed): work of a known
    // end, which a slow machine does slowly but does; it is waited for, within a limit of its own
    // that only a closing that hangs would reach.
    if (!velto::wait_until_every_core_let_go(std::chrono::milliseconds(wait_ms > 0 ? wait_ms : 0))) return false;
    return velto::wait_until_no_core(kClosingLimit);
  } catch (...) {
    return false;
  }
}

}  // extern "C"
