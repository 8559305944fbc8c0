#include "core/store/wal_checkpointer.h"

#include <pthread.h>

#include <cstdint>
#include <system_error>
#include <tuple>
#include <utility>

#include "base/thread_priority.h"

namespace velto::store {

std::unique_ptr<WalCheckpointer> WalCheckpointer::start(const std::string& path) {
  // Opening reads nothing of the file yet; the settings wait for the first checkpoint (tune), as
  // the first of them loads the schema: a start pays for no second parse of it.
  auto conn = sqlite::Connection::open(path, sqlite::OpenMode::read_write);
  if (!conn) return nullptr;
  return std::unique_ptr<WalCheckpointer>(new WalCheckpointer(std::move(*conn)));
}

void WalCheckpointer::tune() {
  if (tuned_) return;
  tuned_ = true;
  // As the store's own connection: the checkpoint syncs the database file, and a log it has
  // copied whole is cut back to 4 MiB.
  (void)conn_.exec("PRAGMA synchronous=NORMAL");
  (void)conn_.exec("PRAGMA journal_size_limit=4194304");
  (void)conn_.busy_timeout(std::chrono::milliseconds(0));
}

WalCheckpointer::WalCheckpointer(sqlite::Connection conn) : conn_(std::move(conn)) {}

WalCheckpointer::~WalCheckpointer() {
  std::jthread thread;
  {
    std::lock_guard lock(mutex_);
    thread = std::move(thread_);
  }
  thread.request_stop();
  if (thread.joinable()) thread.join();
}

void WalCheckpointer::log_size(int pages) {
  if (pages < kLogPages) return;
  {
    std::lock_guard lock(mutex_);
    if (due_) return;
    due_ = true;
    if (!thread_.joinable()) {
      // Its first wait finds this checkpoint due. A thread that cannot be made now is asked for
      // again by the next commit.
      try {
        thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
      } catch (const std::system_error&) {
        due_ = false;
      }
      return;
    }
  }
  wake_.notify_all();
}

std::uint64_t WalCheckpointer::settle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, limit, [&] { return !due_ && !running_; });
  return done_;
}

void WalCheckpointer::run(std::stop_token stop) {
  ::pthread_setname_np(::pthread_self(), "velto-wal");
  lower_this_thread_priority();
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!wake_.wait(lock, stop, [&] { return due_; })) return;
    due_ = false;
    running_ = true;
    lock.unlock();
    tune();
    // Passive: copies what no reader still needs and waits for nobody. A failure (another
    // checkpoint running, the file busy) is left for the next commit to ask again.
    auto passive = conn_.query_one<std::int64_t, std::int64_t, std::int64_t>("PRAGMA wal_checkpoint(PASSIVE)");
    // Under sales without a pause the writer appends during every passive copy, so the log is
    // never whole in the database when a write begins and never starts over. Past 64 MiB of log,
    // a restart copies the few pages left while it holds writers back (with no busy wait of
    // its own: a reader on an older snapshot makes it give up at once, as a passive one), and
    // the next write starts the log over.
    if (passive && std::get<1>(*passive) >= kRestartPages) (void)conn_.exec("PRAGMA wal_checkpoint(RESTART)");
    lock.lock();
    running_ = false;
    ++done_;
    wake_.notify_all();
  }
}

}  // namespace velto::store
