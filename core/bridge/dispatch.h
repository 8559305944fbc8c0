// Routing of bridge calls by number, in the mode each function has.
//
// A call's bytes are read on the calling thread: the handle (for methods of the API object) is
// looked up and its lent reference consumed, the arguments are decoded in wire order and the
// buffer must be used up exactly. Anything wrong there refuses the call (reply 3 naming the
// cause) before any body runs. The body then runs on the caller's thread (sync), a worker (worker)
// or the async runtime (async), holding the bridge lock shared; the lock is released before the
// result is encoded. Every port call gets exactly one reply, a refusal at worst, and no exception
// leaves these functions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string_view>

#include "core/bridge/codec.h"
#include "core/bridge/handles.h"
#include "core/include/velto_core.h"

namespace velto::bridge {

enum class Mode : std::uint8_t { sync, worker, async };

// A decoded call, ready to run its body and encode its reply.
using Call = std::move_only_function<Bytes()>;
// Reads a function's arguments (after the handle) into a call; false, the reader saying why, when
// they do not read. `bridge` is null for free functions.
using Decode = bool (*)(Reader& r, std::shared_ptr<Bridge>& bridge, Call& call);

struct FunctionRow {
  std::int32_t number;
  std::string_view name;
  Mode mode;
  bool takes_handle;
  bool fails;
  Decode decode;
};

// The manifest's functions in number order, and its hash (generated: gen/dispatch_table.cpp).
std::span<const FunctionRow> function_rows();
std::uint32_t manifest_hash();
const FunctionRow* find_function(std::int32_t number);

Bytes dispatch_sync(std::int32_t number, std::span<const std::uint8_t> args) noexcept;
void dispatch_port(std::int32_t number, std::int64_t port, std::span<const std::uint8_t> args) noexcept;
void set_reply_poster(VeltoReplyPoster poster, void* context) noexcept;

// Runs `body` on the core of `bridge` holding the bridge lock shared.
template <class F>
decltype(auto) under_bridge_lock(Bridge& bridge, F&& body) {
  std::shared_lock lock(bridge.lock);
  return std::forward<F>(body)(*bridge.core);
}

// Tests observe which bodies run, and where, through this hook (none by default); a hook that
// throws stands for a body that throws.
using BodyHook = void (*)(std::int32_t number);
void set_body_hook(BodyHook hook) noexcept;
void note_body(std::int32_t number);

}  // namespace velto::bridge
