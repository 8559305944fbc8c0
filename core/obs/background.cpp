#include "core/obs/background.h"

#include <pthread.h>

#include <exception>
#include <system_error>

namespace velto::obs {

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
  // Join what has finished; a finished thread returns from join at once.
  std::erase_if(threads_, [](Entry& e) {
    if (!e.done->load()) return false;
    if (e.thread.joinable()) e.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  if (!on_failure) on_failure = on_failure_;
  try {
    std::jthread t([name = std::move(name), body = std::move(body), on_failure = std::move(on_failure),
                    done](std::stop_token stop) {
      run_guarded(name, body, on_failure, std::move(stop));
      done->store(true);
    });
    threads_.push_back(Entry{std::move(done), std::move(t)});
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

std::size_t BackgroundThreads::size() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void BackgroundThreads::request_stop_all() {
  std::lock_guard lock(mutex_);
  for (auto& e : threads_) e.thread.request_stop();
}

void BackgroundThreads::stop_all() {
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(mutex_);
    for (auto& e : threads_) threads.push_back(std::move(e.thread));
    threads_.clear();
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

}  // namespace velto::obs
