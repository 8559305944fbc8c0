#include "core_bridge/testing/fake_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "core/include/velto_core.h"
#include "core_bridge/gen/api_functions.h"

#ifndef VELTO_FAKE_CONTENT_HASH
#define VELTO_FAKE_CONTENT_HASH (::velto::ui::core_bridge::kContentHash)
#endif

namespace {

constexpr std::uint64_t kHandle = 7;

std::mutex mutex;
bool scripted = false;
std::vector<std::uint8_t> script;
std::map<std::int32_t, std::vector<std::uint8_t>> function_scripts;  // before the common script
std::map<std::int32_t, std::int64_t> calls_by_function;
FakeCoreStats stats{};
VeltoReplyPoster poster = nullptr;
void* poster_context = nullptr;
bool holding = false;
std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> held;

bool takes_handle(std::int32_t function) {
  for (const auto& f : velto::ui::core_bridge::kApiFunctions) {
    if (f.number == function) return f.takes_handle;
  }
  return false;
}

// Records the call and consumes the reference lent with its handle; the reply to give.
std::vector<std::uint8_t> answer(std::int32_t function, const uint8_t* args, int32_t len) {
  stats.last_function = function;
  stats.last_args_len = len;
  std::memcpy(stats.last_args, args, static_cast<std::size_t>(std::clamp(len, 0, 512)));
  if (takes_handle(function) && len >= 8) {
    std::uint64_t h = 0;
    std::memcpy(&h, args, 8);
    if (h == kHandle) --stats.references;
  }
  ++calls_by_function[function];
  if (auto it = function_scripts.find(function); it != function_scripts.end()) return it->second;
  if (scripted) return script;
  if (function == 196) {
    stats.references = 1;
    std::vector<std::uint8_t> r{0};
    for (int i = 0; i < 8; ++i) r.push_back(static_cast<std::uint8_t>(kHandle >> (8 * i)));
    r.insert(r.end(), {0, 0, 0, 0});
    return r;
  }
  return {0};
}

}  // namespace

extern "C" {

VELTO_EXPORT uint32_t core_content_hash(void) { return VELTO_FAKE_CONTENT_HASH; }

VELTO_EXPORT VeltoReply core_dispatch_sync(int32_t function, const uint8_t* args, int32_t len) {
  std::lock_guard lock(mutex);
  ++stats.sync_calls;
  std::vector<std::uint8_t> reply = answer(function, args, len);
  VeltoReply out{nullptr, 0};
  if (reply.empty()) return out;
  out.data = static_cast<uint8_t*>(std::malloc(reply.size()));
  std::memcpy(out.data, reply.data(), reply.size());
  out.len = static_cast<int32_t>(reply.size());
  return out;
}

VELTO_EXPORT void core_dispatch_port(int32_t function, int64_t port, const uint8_t* args, int32_t len) {
  std::vector<std::uint8_t> reply;
  VeltoReplyPoster p = nullptr;
  void* context = nullptr;
  {
    std::lock_guard lock(mutex);
    ++stats.port_calls;
    stats.last_port = port;
    reply = answer(function, args, len);
    p = poster;
    context = poster_context;
    if (holding) {
      held.emplace_back(port, std::move(reply));
      return;
    }
  }
  if (p != nullptr) p(port, reply.data(), static_cast<int32_t>(reply.size()), context);
}

VELTO_EXPORT void core_reply_free(uint8_t* data, int32_t) {
  std::lock_guard lock(mutex);
  ++stats.frees;
  std::free(data);
}

VELTO_EXPORT void core_set_reply_poster(VeltoReplyPoster p, void* context) {
  std::lock_guard lock(mutex);
  poster = p;
  poster_context = context;
}

VELTO_EXPORT void core_bridge_retain(uint64_t handle) {
  std::lock_guard lock(mutex);
  ++stats.retains;
  if (handle == kHandle) ++stats.references;
}

VELTO_EXPORT void core_bridge_release(uint64_t handle) {
  std::lock_guard lock(mutex);
  ++stats.releases;
  if (handle == kHandle) --stats.references;
}

VELTO_EXPORT void fake_core_script(const std::uint8_t* reply, std::int32_t len) {
  std::lock_guard lock(mutex);
  scripted = len >= 0;
  script.assign(reply, reply + std::max(len, 0));
}

VELTO_EXPORT void fake_core_script_for(std::int32_t function, const std::uint8_t* reply, std::int32_t len) {
  std::lock_guard lock(mutex);
  if (len < 0) {
    function_scripts.erase(function);
    return;
  }
  function_scripts[function].assign(reply, reply + len);
}

VELTO_EXPORT std::int64_t fake_core_calls_to(std::int32_t function) {
  std::lock_guard lock(mutex);
  auto it = calls_by_function.find(function);
  return it == calls_by_function.end() ? 0 : it->second;
}

VELTO_EXPORT void fake_core_stats(FakeCoreStats* out) {
  std::lock_guard lock(mutex);
  *out = stats;
}

VELTO_EXPORT bool fake_core_post(std::int64_t port, const std::uint8_t* bytes, std::int32_t len) {
  VeltoReplyPoster p = nullptr;
  void* context = nullptr;
  {
    std::lock_guard lock(mutex);
    p = poster;
    context = poster_context;
  }
  return p != nullptr && p(port, bytes, len, context);
}

VELTO_EXPORT void fake_core_hold(int hold) {
  std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> out;
  VeltoReplyPoster p = nullptr;
  void* context = nullptr;
  {
    std::lock_guard lock(mutex);
    holding = hold != 0;
    if (!holding) out.swap(held);
    p = poster;
    context = poster_context;
  }
  for (auto& [port, reply] : out) {
    if (p != nullptr) p(port, reply.data(), static_cast<int32_t>(reply.size()), context);
  }
}

VELTO_EXPORT void fake_core_reset(void) {
  std::lock_guard lock(mutex);
  holding = false;
  held.clear();
  scripted = false;
  script.clear();
  function_scripts.clear();
  calls_by_function.clear();
  stats = FakeCoreStats{};
}

}  // extern "C"
