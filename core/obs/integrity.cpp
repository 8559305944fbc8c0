#include "core/obs/integrity.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/obs/event_log.h"
#include "core/obs/report.h"
#include "core/store/outbox.h"
#include "core/store/store.h"

namespace velto::obs {

namespace {


// Creates `path` new (never over an existing file), owner-only, writes all of `text` and flushes
// it to the disk. On failure the operating system's text.
std::optional<std::string> write_new_file(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::string(std::strerror(errno));
  std::optional<std::string> failure;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = std::strerror(errno);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!failure && ::fsync(fd) != 0) failure = std::strerror(errno);
  if (::close(fd) != 0 && !failure) failure = std::strerror(errno);
  return failure;
}

Result<std::vector<std::string>> run_quick_check(const std::string& path) {
  auto conn = open_readonly_store_connection(path);
  if (!conn) return fail(std::move(conn.error()));
  auto rows = conn->query_all<std::string>("PRAGMA quick_check(8)");
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  return std::move(*rows);
}

json::Value optional_number(const std::optional<std::int64_t>& v) { return v ? json::Value(*v) : json::Value(); }
json::Value optional_text(const std::optional<std::string>& v) { return v ? json::Value(*v) : json::Value(); }

}  // namespace

Result<sqlite::Connection> open_readonly_store_connection(const std::string& path) {
  auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_only);
  if (!c) return fail(sqlite::to_velto_error(c.error()));
  if (auto r = c->busy_timeout(std::chrono::seconds(5)); !r) return fail(sqlite::to_velto_error(r.error()));
  return std::move(*c);
}

Result<json::Value> read_live_outbox_json(sqlite::Connection& conn) {
  // The store's own connection knows the items on their way; a connection of its own (the store
  // unreadable) reads them as waiting.
  auto flying = conn.query_one<std::int64_t>("SELECT count(*) FROM temp.sqlite_master WHERE name='outbox_flying'");
  if (!flying) return fail(sqlite::to_velto_error(flying.error()));
  const std::string status = *flying > 0 ? VELTO_OUTBOX_STATUS : "status";
  auto rows = conn.query_all<std::int64_t, std::string, std::string, std::string, std::string, std::string,
                             std::string, std::int64_t, std::optional<std::string>, std::optional<std::int64_t>,
                             std::optional<std::string>>(
      "SELECT seq, id, op_type, idempotency_key, payload, event_at, " + status +
      ",\n  attempts, last_error, depends_on_seq, till_id\n"
      "           FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' ORDER BY seq");
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  json::Array items;
  for (auto& [seq, id, op_type, key, payload, event_at, status, attempts, last_error, depends_on, till_id] : *rows) {
    json::Object o;
    o.set("attempts", json::Value(attempts));
    o.set("depends_on_seq", optional_number(depends_on));
    o.set("event_at", json::Value(std::move(event_at)));
    o.set("id", json::Value(std::move(id)));
    o.set("idempotency_key", json::Value(std::move(key)));
    o.set("last_error", optional_text(last_error));
    o.set("op_type", json::Value(std::move(op_type)));
    o.set("payload", json::Value(std::move(payload)));
    o.set("seq", json::Value(seq));
    o.set("status", json::Value(std::move(status)));
    o.set("till_id", optional_text(till_id));
    items.emplace_back(std::move(o));
  }
  return json::Value(std::move(items));
}

void integrity_thread_main(IntegrityTarget target, Sleeper& sleeper, std::stop_token stop) {
  if (!sleeper.sleep_for(std::chrono::seconds(20), stop)) return;
  store_quick_check(target);
}

void store_quick_check(const IntegrityTarget& target) {
  const std::shared_ptr<store::Store> store = target.store.lock();
  if (!store || target.clock == nullptr) return;
  const std::int64_t t = target.clock->now_unix_millis();
  const std::string& path = target.db_path;

  std::vector<std::string> problems;
  {
    auto rows = run_quick_check(path);
    if (!rows) {
      problems.push_back("quick_check failed to run: " + rows.error().display());
    } else if (!(rows->empty() || (rows->size() == 1 && rows->front() == "ok"))) {
      problems = std::move(*rows);
    }
  }

  if (problems.empty()) {
    (void)store->kv_set("store:integrity", "ok " + std::to_string(t));
    return;
  }

  std::optional<std::string> export_path;
  Result<json::Value> live = [&] {
    auto locked = store->store_lock();
    return read_live_outbox_json(locked.conn());
  }();
  if (!live) {
    auto fresh = open_readonly_store_connection(path);
    live = fresh ? read_live_outbox_json(*fresh) : fail(std::move(fresh.error()));
  }
  if (!live) {
    problems.push_back("outbox export failed to read: " + live.error().display());
  } else {
    const std::string target = path + ".outbox-" + std::to_string(t) + ".json";
    if (auto failure = write_new_file(target, json::to_pretty_string(*live))) {
      problems.push_back("outbox export failed to write: " + *failure);
    } else {
      export_path = target;
    }
  }

  (void)store->kv_set("store:integrity", "failed " + std::to_string(t) + ": " + problems.front());
  std::string message = "local store failed its integrity check: ";
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (i != 0) message += "; ";
    message += problems[i];
  }
  message += "; live outbox exported to " + export_path.value_or("(export failed)");
  report_background_error("store.integrity", ReportLevel::error, message);
  if (auto log = target.event_log.lock()) log->append("error", std::move(message));
}

}  // namespace velto::obs
