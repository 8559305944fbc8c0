// A stand-in for libvelto_core.so in the bridge client's tests: the eight entry points over
// scripted replies, with counters of what the UI did, and controls the tests reach by dlsym.
//
// Every call answers with the reply scripted for its function number, else the common scripted reply (sync: returned; port: posted at once from the
// calling thread), or, with none scripted, success with nothing after the action byte; `new`
// unscripted answers handle 7 with one reference. A function's own script comes before the script
// of every call, so one fake can play several functions. A test feeds streams through fake_core_post and
// may hold port replies back (fake_core_hold) to post them after a stream's messages, or hold the
// port calls of one function (fake_core_hold_function) and answer each when and as it chooses
// (fake_core_release). Every call is kept with its arguments (fake_core_call_at). A call to a method consumes the reference lent
// with its handle, as the core does. Built twice: with the UI's content hash, and with another.
#pragma once

#include <cstdint>

extern "C" {

struct FakeCoreStats {
  std::int64_t sync_calls;
  std::int64_t port_calls;
  std::int64_t frees;       // core_reply_free
  std::int64_t retains;     // core_bridge_retain
  std::int64_t releases;    // core_bridge_release
  std::int64_t references;  // of handle 7
  std::int64_t last_port;
  std::int32_t last_function;
  std::int32_t last_args_len;
  std::uint8_t last_args[512];
};

// The next replies (until scripted again); a negative length removes the script.
typedef void (*FakeCoreScript)(const std::uint8_t* reply, std::int32_t len);
// The replies of one function (until scripted again), ahead of the script of every call; a
// negative length removes it.
typedef void (*FakeCoreScriptFor)(std::int32_t function, const std::uint8_t* reply, std::int32_t len);
// The reply of every call to `function` whose argument bytes after the handle are `args`, ahead of
// the function's own script; a negative length removes it.
typedef void (*FakeCoreScriptForArgs)(std::int32_t function, const std::uint8_t* args, std::int32_t args_len,
                                      const std::uint8_t* reply, std::int32_t len);
// How often a function was called since the last reset.
typedef std::int64_t (*FakeCoreCallsOf)(std::int32_t function);
// The function numbers called since the reset, in order: copies at most `capacity` of them and
// answers how many there were.
typedef std::int32_t (*FakeCoreCallLog)(std::int32_t* out, std::int32_t capacity);
typedef void (*FakeCoreStatsOf)(FakeCoreStats* out);
// The reply of every call to `function` from now on, before the common script; a negative length
// removes it.
typedef void (*FakeCoreScriptFor)(std::int32_t function, const std::uint8_t* reply, std::int32_t len);
// The calls to `function` since the last reset.
typedef std::int64_t (*FakeCoreCallsTo)(std::int32_t function);
typedef void (*FakeCoreReset)(void);
// 0: core_end_all answers that a core was still working at its limit; 1 (after a reset): that
// every core ended.
typedef void (*FakeCoreEndAllAnswers)(int answer);
// Posts `bytes` to `port` through the UI's poster, as the core feeds a stream; its answer.
typedef bool (*FakeCorePost)(std::int64_t port, const std::uint8_t* bytes, std::int32_t len);
// 1: replies to port calls are kept back; 0: the kept ones are posted, in order, and replies go
// out at once again.
typedef void (*FakeCoreHold)(int hold);
// Call `index` (0 the first since the reset): its function, its port (-1 for a sync call), and its
// argument bytes (the handle first when it takes one), at most `capacity` copied; answers their
// length, -1 when there is no such call.
typedef std::int32_t (*FakeCoreCallAt)(std::int32_t index, std::int32_t* function, std::int64_t* port,
                                       std::uint8_t* args, std::int32_t capacity);
// 1: the port calls of `function` from now on are kept back, each until released (or all posted
// by fake_core_hold(0)); 0: later ones are answered at once again.
typedef void (*FakeCoreHoldFunction)(std::int32_t function, int hold);
// The indexes of the calls kept back, in the order they were made: copies at most `capacity`,
// answers how many there are.
typedef std::int32_t (*FakeCoreHeld)(std::int32_t* out, std::int32_t capacity);
// Posts the reply of kept-back call `call`: `reply` (the one it was scripted with when `len` is
// negative). False when that call is not kept back.
typedef bool (*FakeCoreRelease)(std::int32_t call, const std::uint8_t* reply, std::int32_t len);
}
