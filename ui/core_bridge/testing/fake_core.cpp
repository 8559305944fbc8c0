/*
 * Plays the core library from memory: dispatch calls are logged, counted and answered with
 * scripted bytes. Both dispatch functions take their reply from answer; the sync one returns a
 * heap copy that goes back through core_reply_free, while the port one hands it to the registered
 * poster or parks it in held. The fake_core_ functions set the scripts, read the log and let
 * parked replies go. They share the state in the unnamed namespace under one mutex, which is
 * dropped before the poster runs. Port replies arrive only once core_set_reply_poster has
 * registered a poster.
 */
#include "core_bridge/testing/fake_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/include/velto_core.h"
#include "core_bridge/gen/api_functions.h"

#ifndef VELTO_FAKE_CONTENT_HASH
// A build may define this itself, to play a core whose hash differs from the UI's.
#define VELTO_FAKE_CONTENT_HASH (::velto::ui::core_bridge::kContentHash)
#endif

namespace {

constexpr std::uint64_t kHandle = 7;

// Guards the state below. It is not recursive, so neither an entry point nor the poster may be
// called while it is held.
std::mutex mutex;
// Kept apart from the size of script, since an empty reply can be scripted too: length 0 sets this
// with no bytes, a negative length clears it.
bool scripted = false;
std::vector<std::uint8_t> script;
std::map<std::int32_t, std::vector<std::uint8_t>> scripts_for;
// Replies of one function to the calls with given arguments (after the handle), ahead of its own script.
std::map<std::pair<std::int32_t, std::vector<std::uint8_t>>, std::vector<std::uint8_t>> scripts_for_args;
// Every call since the reset, in order: its function, its port (-1 for a sync call) and its arguments.
struct Call {
  std::int32_t function;
  std::int64_t port;
  std::vector<std::uint8_t> args;
};
std::vector<Call> call_log;
FakeCoreStats stats{};
VeltoReplyPoster poster = nullptr;
void* poster_context = nullptr;
bool holding = false;
bool end_all_answer = true;  // what core_end_all answers: every core ended in time
std::set<std::int32_t> held_functions;  // their port calls are held, each until released
// A port call kept back: its index in the call log, its port and the reply it was scripted with.
struct Held {
  std::size_t call;
  std::int64_t port;
  std::vector<std::uint8_t> reply;
};
std::vector<Held> held;

// A number that is not in the table counts as taking no handle, so its arguments are matched
// whole.
bool takes_handle(std::int32_t function) {
  for (const auto& f : velto::ui::core_bridge::kApiFunctions) {
    if (f.number == function) return f.takes_handle;
  }
  return false;
}

// Records the call and consumes the reference lent with its handle; the reply to give.
std::vector<std::uint8_t> answer(std::int32_t function, std::int64_t port, const uint8_t* args, int32_t len) {
  // The caller must hold the mutex, as the log, the counters and the scripts are used here without
  // locking.
  stats.last_function = function;
  call_log.push_back(Call{function, port, std::vector<std::uint8_t>(args, args + std::max(len, 0))});
  stats.last_args_len = len;
  // A call longer than 512 bytes is cut, while last_args_len keeps its full length: 600 bytes
  // leave 512 here and a length of 600. After a shorter call the rest of the buffer still holds
  // older bytes.
  std::memcpy(stats.last_args, args, static_cast<std::size_t>(std::clamp(len, 0, 512)));
  std::size_t after_handle = 0;
  // The reference is consumed before a script is looked up, so a call scripted to fail uses it up
  // too. Another handle leaves the count alone but is still cut from the key below.
  if (takes_handle(function) && len >= 8) {
    std::uint64_t h = 0;
    std::memcpy(&h, args, 8);
    if (h == kHandle) --stats.references;
    after_handle = 8;
  }
  // The narrowest script wins: function with arguments, then function, then the common one, then
  // the built-in answers.
  if (!scripts_for_args.empty() && len >= 0) {
    const std::vector<std::uint8_t> key(args + after_handle, args + len);
    if (auto own = scripts_for_args.find({function, key}); own != scripts_for_args.end()) return own->second;
  }
  if (auto own = scripts_for.find(function); own != scripts_for.end()) return own->second;
  if (scripted) return script;
  if (function == velto::ui::core_bridge::fn::new_bridge) {
    stats.references = 1;
    std::vector<std::uint8_t> r{0};
    // Lowest byte first, so the reply is 13 bytes: 0, then 7 and seven zeros for the handle, then
    // four zeros.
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
  std::vector<std::uint8_t> reply = answer(function, -1, args, len);
  VeltoReply out{nullptr, 0};
  // An empty reply goes out as a null pointer with length 0, and nothing is allocated.
  if (reply.empty()) return out;
  // Must come from malloc, because core_reply_free gives it to free.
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
    reply = answer(function, port, args, len);
    // Poster and context are copied under one lock so that they stay a pair, then used after it is
    // released, so the poster may call back into these functions.
    p = poster;
    context = poster_context;
    if (holding || held_functions.contains(function)) {
      // answer has just logged this call and the lock is still held, so its index is the log's
      // size less one: the third call since a reset gets 2.
      held.push_back(Held{call_log.size() - 1, port, std::move(reply)});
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

// Answers at once, whatever limit it is given.
VELTO_EXPORT bool core_end_all(int32_t) {
  std::lock_guard lock(mutex);
  return end_all_answer;
}

VELTO_EXPORT void fake_core_end_all_answers(int answer) {
  std::lock_guard lock(mutex);
  end_all_answer = answer != 0;
}

VELTO_EXPORT void fake_core_script(const std::uint8_t* reply, std::int32_t len) {
  std::lock_guard lock(mutex);
  scripted = len >= 0;
  script.assign(reply, reply + std::max(len, 0));
}

VELTO_EXPORT void fake_core_script_for(std::int32_t function, const std::uint8_t* reply, std::int32_t len) {
  std::lock_guard lock(mutex);
  if (len < 0) {
    scripts_for.erase(function);
    return;
  }
  // Length 0 stores an empty reply, which still hides the common script.
  scripts_for[function].assign(reply, reply + len);
}

VELTO_EXPORT void fake_core_script_for_args(std::int32_t function, const std::uint8_t* args, std::int32_t args_len,
                                            const std::uint8_t* reply, std::int32_t len) {
  std::lock_guard lock(mutex);
  // Must equal the key built in answer, so args leaves out the handle of a function that takes
  // one.
  std::pair<std::int32_t, std::vector<std::uint8_t>> key{function, {args, args + std::max(args_len, 0)}};
  if (len < 0) {
    scripts_for_args.erase(key);
    return;
  }
  scripts_for_args[std::move(key)].assign(reply, reply + len);
}

VELTO_EXPORT std::int64_t fake_core_calls_of(std::int32_t function) {
  std::lock_guard lock(mutex);
  return std::ranges::count(call_log, function, &Call::function);
}

VELTO_EXPORT std::int32_t fake_core_call_log(std::int32_t* out, std::int32_t capacity) {
  std::lock_guard lock(mutex);
  const auto n = static_cast<std::int32_t>(call_log.size());
  for (std::int32_t i = 0; i < std::min(n, capacity); ++i) out[i] = call_log[static_cast<std::size_t>(i)].function;
  return n;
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
  std::vector<Held> out;
  VeltoReplyPoster p = nullptr;
  void* context = nullptr;
  {
    std::lock_guard lock(mutex);
    holding = hold != 0;
    // Takes the calls held by function as well. held_functions itself is untouched, so later calls
    // to those functions are held again.
    if (!holding) out.swap(held);
    p = poster;
    context = poster_context;
  }
  for (Held& h : out) {
    if (p != nullptr) p(h.port, h.reply.data(), static_cast<int32_t>(h.reply.size()), context);
  }
}

VELTO_EXPORT std::int32_t fake_core_call_at(std::int32_t index, std::int32_t* function, std::int64_t* port,
                                            std::uint8_t* args, std::int32_t capacity) {
  std::lock_guard lock(mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= call_log.size()) return -1;
  const Call& c = call_log[static_cast<std::size_t>(index)];
  *function = c.function;
  *port = c.port;
  const auto n = static_cast<std::int32_t>(c.args.size());
  // A null args asks for the length alone. With a buffer, capacity must not be negative, since
  // clamp needs its bounds in order.
  if (args != nullptr) std::memcpy(args, c.args.data(), static_cast<std::size_t>(std::clamp(n, 0, capacity)));
  return n;
}

VELTO_EXPORT void fake_core_hold_function(std::int32_t function, int hold) {
  std::lock_guard lock(mutex);
  if (hold != 0) {
    held_functions.insert(function);
  } else {
    // Calls already held stay so until fake_core_release or fake_core_hold(0).
    held_functions.erase(function);
  }
}

VELTO_EXPORT std::int32_t fake_core_held(std::int32_t* out, std::int32_t capacity) {
  std::lock_guard lock(mutex);
  const auto n = static_cast<std::int32_t>(held.size());
  // These are call log indexes, the numbers fake_core_release takes.
  for (std::int32_t i = 0; i < std::min(n, capacity); ++i) out[i] = static_cast<std::int32_t>(held[static_cast<std::size_t>(i)].call);
  return n;
}

VELTO_EXPORT bool fake_core_release(std::int32_t call, const std::uint8_t* reply, std::int32_t len) {
  Held h{};
  VeltoReplyPoster p = nullptr;
  void* context = nullptr;
  {
    std::lock_guard lock(mutex);
    auto it = std::ranges::find(held, static_cast<std::size_t>(call), &Held::call);
    if (call < 0 || it == held.end()) return false;
    h = std::move(*it);
    held.erase(it);
    // Length 0 replaces the scripted reply with an empty one.
    if (len >= 0) h.reply.assign(reply, reply + len);
    p = poster;
    context = poster_context;
  }
  if (p != nullptr) p(h.port, h.reply.data(), static_cast<int32_t>(h.reply.size()), context);
  return true;
}

VELTO_EXPORT void fake_core_reset(void) {
  std::lock_guard lock(mutex);
  // Held replies are dropped without being posted. The poster and its context stay registered, so
  // port replies work after a reset.
  holding = false;
  held_functions.clear();
  held.clear();
  scripted = false;
  script.clear();
  scripts_for.clear();
  scripts_for_args.clear();
  call_log.clear();
  stats = FakeCoreStats{};
  end_all_answer = true;
}

}  // extern "C"
