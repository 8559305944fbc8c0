/*
 * Turns a failed REST call into the core's error, and runs a timer thread beside a call to request
 * a stop on the call's token once the limit passes. The timer's wait ends early when finish() or
 * the destructor asks the thread to stop, and finish() then tells whether the limit came first.
 */
#include "core/net/bounded_call.h"

#include <condition_variable>
#include <mutex>

#include "core/net/server_error.h"

namespace velto::net {

VeltoError api_error_to_core(const api::ApiError& error) {
  if (const auto* status = error.status())
    return classify_api_error(static_cast<std::uint16_t>(status->status), status->content);
  if (const auto* decode = error.decode()) return VeltoError::internal("decode: " + decode->message);
  return map_transport_error(*error.transport());
}

CallWatch::CallWatch(std::chrono::milliseconds limit)
    : timer_([this, limit](std::stop_token finished) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // Returns early only when the call finished first.
        if (!wake.wait_for(lock, finished, limit, [] { return false; }) && !finished.stop_requested())
          expired_.request_stop();
      }) {}

CallWatch::CallWatch(Sleeper& sleeper, std::chrono::nanoseconds limit)
    : timer_([this, &sleeper, limit](std::stop_token finished) {
        if (sleeper.sleep_for(limit, finished) && !finished.stop_requested()) expired_.request_stop();
      }) {}

CallWatch::~CallWatch() { (void)finish(); }

// A second call, such as the destructor's after an explicit finish(), finds the thread joined and
// only reads the flag. Joining before the read means expired_ can no longer change.
bool CallWatch::finish() {
  if (timer_.joinable()) {
    timer_.request_stop();
    timer_.join();
  }
  return expired_.stop_requested();
}

}  // namespace velto::net
