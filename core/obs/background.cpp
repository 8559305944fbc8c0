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
  // The threads that have finished their bodies go with the new thread, which joins them before
  // its own body. The caller (often the UI's thread) never joins one: a thread that has just set
  // its flag may still be on its way out, and joining it here would wait for the scheduler to
  // run it again, on a loaded terminal for milliseconds.
  auto finished = std::make_shared<std::vector<std::jthread>>();
  std::erase_if(threads_, [&](Entry& e) {
    if (!e.done->load()) return false;
    finished->push_back(std::move(e.thread));
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  if (!on_failure) on_failure = on_failure_;
  try {
    std::jthread t([name = std::move(name), body = std::move(body), on_failure = std::move(on_failure), done,
                    finished](std::stop_token stop) {
      for (std::jthread& ended : *finished) {
        if (ended.joinable()) ended.join();
      }
      finished->clear();
      run_guarded(name, body, on_failure, std::move(stop));
      done->store(true);
    });
    threads_.push_back(Entry{std::move(done), std::move(t)});
  } catch (const std::system_error&) {
    // No thread to take them: they stay for the next spawn or stop_all.
    for (std::jthread& ended : *finished) {
      threads_.push_back(Entry{std::make_shared<std::atomic<bool>>(true), std::move(ended)});
    }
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
