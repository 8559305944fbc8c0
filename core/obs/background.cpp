#include "core/obs/background.h"

#include <pthread.h>

#include <exception>
#include <system_error>

namespace velto {

namespace {

void run_guarded(const std::string& name, const BackgroundThreads::Body& body,
                 const BackgroundThreads::OnFailure& on_failure, std::stop_token stop) {
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
  std::string what;
  try {
    body(std::move(stop));
    return;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  if (!on_failure) return;
  try {
    on_failure(name, what);
  } catch (...) {
    // Nothing is left to tell; the thread ends here either way.
  }
}

}  // namespace

bool BackgroundThreads::spawn(std::string name, Body body, OnFailure on_failure) {
  std::lock_guard lock(mutex_);
  try {
    threads_.emplace_back([name = std::move(name), body = std::move(body),
                           on_failure = std::move(on_failure)](std::stop_token stop) {
      run_guarded(name, body, on_failure, std::move(stop));
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void BackgroundThreads::stop_all() {
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& t : threads) t.request_stop();
  for (auto& t : threads) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
    } else if (t.joinable()) {
      t.join();
    }
  }
}

}  // namespace velto
