/*
 * Turns a function number and its argument bytes into one reply, handed back directly by the sync
 * entry and posted to a port by the other. Both find the row, decode the arguments into a Call and
 * only then compare the row's mode with the entry used. Port calls run later as jobs, on the
 * worker pool or the task runtime, and a job that cannot be queued is answered with a refusal.
 * Port replies go through one process-wide poster, so it has to be set first: until then they are
 * dropped.
 */
#include "core/bridge/dispatch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

#include "core/bridge/runtime.h"
#include "core/bridge/stream_sink.h"

namespace velto::bridge {

namespace {

std::atomic<BodyHook> body_hook{nullptr};

struct PosterSlot {
  std::shared_mutex mutex;
  VeltoReplyPoster poster = nullptr;  // GUARDED_BY(mutex)
  void* context = nullptr;            // GUARDED_BY(mutex)
};
PosterSlot& poster_slot() {
  static auto* slot = new PosterSlot();  // never destroyed: pool threads may post at exit
  return *slot;
}

// Drops the delivery result: with no poster set, or one that returns false, the reply is gone and
// nothing retries it.
void post_reply(std::int64_t port, const Bytes& reply) noexcept { (void)post_to_port(port, reply); }

std::string function_label(const FunctionRow& row) {
  return "API function " + std::to_string(row.number) + " " + std::string(row.name);
}

// Decodes a call; on refusal `refusal` holds the reply and the call is empty.
Call prepare_call(const FunctionRow& row, std::span<const std::uint8_t> args, Bytes& refusal) {
  Reader r(args);
  std::shared_ptr<Bridge> bridge;
  if (row.takes_handle) {
    std::uint64_t id = 0;
    r.set_context("handle");
    if (!r.fixed(id)) {
      refusal = refused_reply(function_label(row) + ": " + r.error());
      return nullptr;
    }
    bridge = HandleTable::instance().take(id);
    if (!bridge) {
      refusal = refused_reply(function_label(row) + ": unknown handle " + std::to_string(id));
      return nullptr;
    }
  }
  Call call;
  // Clears the "handle" label, which would otherwise prefix failures in the arguments that follow.
  r.set_context("");
  if (!row.decode(r, bridge, call)) {
    refusal = refused_reply(function_label(row) + ": " + r.error());
    return nullptr;
  }
  // Surplus bytes refuse the call even though every argument decoded: if decoding stops at byte 4
  // of 6, the reply reports 2 bytes left.
  if (!r.at_end()) {
    refusal = refused_reply(function_label(row) + ": " + std::to_string(r.left()) + " bytes left after the arguments");
    return nullptr;
  }
  return call;
}

Bytes run_call(const FunctionRow& row, Call& call) noexcept {
  try {
    return call();
  } catch (const std::exception& e) {
    return refused_reply(function_label(row) + " failed: " + e.what());
  } catch (...) {
    return refused_reply(function_label(row) + " failed");
  }
}

}  // namespace

bool post_to_port(std::int64_t port, const Bytes& reply) noexcept {
  PosterSlot& slot = poster_slot();
  // The shared lock lets several threads post at once and is held through the poster's call, so
  // poster and context stay a matching pair. A poster must not call set_reply_poster, which would
  // wait on this same lock.
  std::shared_lock lock(slot.mutex);
  if (slot.poster == nullptr) return false;
  try {
    return slot.poster(port, reply.data(), static_cast<std::int32_t>(reply.size()), slot.context);
  } catch (...) {
    // The UI's poster must not throw; if it does, the reply is lost rather than the process.
    return false;
  }
}

const FunctionRow* find_function(std::int32_t number) {
  auto rows = function_rows();
  // The binary search needs the rows in ascending order of number. It stops at the first row not
  // below the one sought, so with rows 81 and 83 a search for 82 lands on 83, and the equality
  // test turns that into null.
  auto it = std::lower_bound(rows.begin(), rows.end(), number,
                             [](const FunctionRow& row, std::int32_t n) { return row.number < n; });
  return it != rows.end() && it->number == number ? &*it : nullptr;
}

Bytes dispatch_sync(std::int32_t number, std::span<const std::uint8_t> args) noexcept {
  try {
    const FunctionRow* row = find_function(number);
    if (row == nullptr) return refused_reply("unknown API function " + std::to_string(number));
    Bytes refusal;
    Call call = prepare_call(*row, args, refusal);  // consumes the lent reference, whatever follows
    if (!call) return refusal;
    if (row->mode != Mode::sync) return refused_reply(function_label(*row) + " is not a sync function");
    return run_call(*row, call);
  } catch (...) {
    return refused_reply("the call could not be prepared");
  }
}

void dispatch_port(std::int32_t number, std::int64_t port, std::span<const std::uint8_t> args) noexcept {
  try {
    const FunctionRow* row = find_function(number);
    if (row == nullptr) return post_reply(port, refused_reply("unknown API function " + std::to_string(number)));
    Bytes refusal;
    Call call = prepare_call(*row, args, refusal);  // consumes the lent reference, whatever follows
    if (!call) return post_reply(port, refusal);
    if (row->mode == Mode::sync) return post_reply(port, refused_reply(function_label(*row) + " is a sync function"));
    // The job holds the row by pointer, so the function table has to outlive every queued job.
    Job job = [row, port, call = std::move(call)]() mutable { post_reply(port, run_call(*row, call)); };
    Runtimes& rt = runtimes();
    bool queued = row->mode == Mode::worker ? rt.workers->submit(job) : rt.tasks->spawn(job);
    if (!queued) {
      post_reply(port, refused_reply(function_label(*row) + ": the job could not be queued (" +
                               (row->mode == Mode::worker ? "the worker pool is full" : "the runtime is full") + ")"));
    }
  } catch (...) {
    post_reply(port, refused_reply("the call could not be prepared"));
  }
}

void set_reply_poster(VeltoReplyPoster poster, void* context) noexcept {
  PosterSlot& slot = poster_slot();
  // Waits for posts in progress, so once this returns no thread is still using the previous
  // context.
  std::unique_lock lock(slot.mutex);
  slot.poster = poster;
  slot.context = context;
}

void set_body_hook(BodyHook hook) noexcept { body_hook.store(hook); }

void note_body(std::int32_t number) {
  // Loads the hook once, so the pointer tested is the one called even if another thread swaps it
  // in between; null means no hook.
  if (BodyHook hook = body_hook.load(std::memory_order_relaxed)) hook(number);
}

}  // namespace velto::bridge
