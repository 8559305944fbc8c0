// The core's side of a REST call: the frame's failure as a VeltoError, and the time limit the
// core's routines give every REST call they wait on.
//
// api_error_to_core:
//
// | api::ApiError | VeltoError                                                      |
// |---------------|-----------------------------------------------------------------|
// | transport     | map_transport_error: offline or transient with the client's text |
// | decode        | internal "decode: " + the decoding message                       |
// | status        | classify_api_error(status, the raw body text); the entity unread  |
//
// bounded_server_call runs a call on the calling thread with a watch of `limit` (5 s unless a
// test shortens it) counted from the start: when the limit passes first the call's transfer is
// stopped and the result is offline "the server did not answer in time", whatever the server
// does later. The call must pass the stop token it gets to the operation. No lock is taken.
#pragma once

#include <chrono>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

#include "api/rest_call.h"
#include "base/error.h"
#include "base/time/clock.h"

namespace velto::net {

inline constexpr std::chrono::milliseconds kServerCallLimit{5000};
inline constexpr std::string_view kNoAnswerInTime = "the server did not answer in time";

VeltoError api_error_to_core(const api::ApiError& error);

// Runs `call(stop)` and tells whether the watch stopped it: true when `limit` passed first. The
// second form counts the limit on the core's Sleeper (a test's manual clock).
class CallWatch {
 public:
  explicit CallWatch(std::chrono::milliseconds limit);
  CallWatch(Sleeper& sleeper, std::chrono::nanoseconds limit);
  ~CallWatch();
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  std::stop_token token() const { return expired_.get_token(); }
  // Ends the watch; true when the limit had passed.
  bool finish();

 private:
  std::stop_source expired_;
  std::jthread timer_;
};

template <class Call>
auto bounded_server_call(Call&& call, std::chrono::milliseconds limit = kServerCallLimit)
    -> Result<typename std::invoke_result_t<Call, std::stop_token>::value_type> {
  CallWatch watch(limit);
  auto result = std::forward<Call>(call)(watch.token());
  const bool late = watch.finish();
  if (result) return std::move(*result);
  if (late) return fail(VeltoError::offline(std::string(kNoAnswerInTime)));
  return fail(api_error_to_core(result.error()));
}

// The same with the limit counted on `sleeper` (the core's, a test's manual clock).
template <class Call>
auto bounded_server_call(Sleeper& sleeper, Call&& call, std::chrono::nanoseconds limit = kServerCallLimit)
    -> Result<typename std::invoke_result_t<Call, std::stop_token>::value_type> {
  CallWatch watch(sleeper, limit);
  auto result = std::forward<Call>(call)(watch.token());
  const bool late = watch.finish();
  if (result) return std::move(*result);
  if (late) return fail(VeltoError::offline(std::string(kNoAnswerInTime)));
  return fail(api_error_to_core(result.error()));
}

}  // namespace velto::net
