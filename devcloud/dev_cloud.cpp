// The server's frame: the seed read, the state opened, each family's seed rows fed, and every
// request routed by the families' route tables (devcloud/standin.h), one log line each.
#include "devcloud/dev_cloud.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "base/crypto.h"
#include "base/sqlite/connection.h"
#include "base/uuid.h"
#include "devcloud/standin.h"
#include "testing/fake_cloud.h"

namespace velto::devcloud {
namespace standin {
namespace frame_area {

Reply health(Standin&, const Call&) { return json_reply(R"({"status":"ok"})"); }

constexpr Route kFrameRoutes[] = {{"GET", "/health", Access::anyone, &health}};

const Family& frame() {
  static const Family family{.name = "frame", .routes = kFrameRoutes};
  return family;
}

// The number of fixed segments of a pattern: of two routes a path matches, the more fixed wins.
int fixed_segments(std::string_view pattern) {
  int n = 0;
  for (std::size_t at = 0; at < pattern.size();) {
    const std::size_t next = pattern.find('/', at + 1);
    const std::string_view segment = pattern.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
    if (!segment.starts_with('{')) ++n;
    at = next == std::string_view::npos ? pattern.size() : next;
  }
  return n;
}

constexpr const char* kSchema =
    "PRAGMA journal_mode = WAL;"
    "CREATE TABLE IF NOT EXISTS devices (device_id TEXT PRIMARY KEY, token TEXT NOT NULL UNIQUE, code TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS applied (key TEXT PRIMARY KEY, op TEXT NOT NULL, entity TEXT NOT NULL,"
    " seq INTEGER NOT NULL UNIQUE, request TEXT NOT NULL, answer TEXT NOT NULL);"
    // Who applied each command (a state file from before has none for its older commands).
    "CREATE TABLE IF NOT EXISTS applied_by (key TEXT PRIMARY KEY, caller TEXT NOT NULL);"
    // Each person's touches with the service by the minute, from the terminal each named.
    "CREATE TABLE IF NOT EXISTS contacts (user_id TEXT NOT NULL, device TEXT NOT NULL, minute INTEGER NOT NULL,"
    " PRIMARY KEY (user_id, device, minute));"
    "CREATE TABLE IF NOT EXISTS feed (seq INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT, id TEXT, data TEXT);"
    "CREATE INDEX IF NOT EXISTS feed_by_row ON feed (type, id, seq);"
    // What the stand-in keeps across its starts: the branch's LAN secret, made at the first.
    "CREATE TABLE IF NOT EXISTS kept (name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    // When each version was fed (a state file from before has none for its older versions).
    "CREATE TABLE IF NOT EXISTS feed_times (seq INTEGER PRIMARY KEY, at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, user_id TEXT NOT NULL);"
    // Who is clocked in at the branch, since when (a punch out removes the row).
    "CREATE TABLE IF NOT EXISTS punches (user_id TEXT PRIMARY KEY, check_in_at TEXT NOT NULL);"
    // The points a member gained or spent: a sale is awarded once.
    "CREATE TABLE IF NOT EXISTS loyalty_ledger (id TEXT PRIMARY KEY, member_id TEXT NOT NULL, order_id TEXT,"
    " points INTEGER NOT NULL, kind TEXT NOT NULL, created_at TEXT NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS loyalty_earned_once ON loyalty_ledger (order_id) WHERE kind = 'earn';"
    // The acts flagged for a manager's review (the seed's, their times moved once), and who
    // cleared each.
    "CREATE TABLE IF NOT EXISTS review_flags (id INTEGER PRIMARY KEY, data TEXT NOT NULL, reviewed_by TEXT,"
    " note TEXT, reviewed_at TEXT);"
    // The push tokens the terminals registered, by app and token.
    "CREATE TABLE IF NOT EXISTS push_tokens (app TEXT NOT NULL, token TEXT NOT NULL, user_id TEXT NOT NULL,"
    " platform TEXT NOT NULL, locale TEXT NOT NULL, PRIMARY KEY (app, token));";

// The branch's LAN secret from the state, made (32 random bytes, hex) when the state has none:
// terminals whose bundles came from an earlier run still sign with the key of this one.
Result<void> kept_lan_secret(Standin& s) {
  auto kept = s.state->query_optional<std::string>("SELECT value FROM kept WHERE name = 'lan_secret'");
  if (!kept) return fail(VeltoError::internal("state: " + kept.error().message));
  if (*kept && !(*kept)->empty()) {
    s.lan_secret = **kept;
    return {};
  }
  std::array<std::uint8_t, 32> bytes{};
  crypto::random_bytes(bytes);
  s.lan_secret = crypto::to_hex(bytes);
  auto put = s.state->execute("INSERT OR REPLACE INTO kept (name, value) VALUES ('lan_secret', ?)", s.lan_secret);
  if (!put) return fail(VeltoError::internal("state: " + put.error().message));
  return {};
}

}  // namespace frame_area

std::span<const Family* const> families() {
  static const std::array<const Family*, 9> all = {&frame_area::frame(),      &auth_devices(),  &menu_catalog(),
                                                   &orders_replay(), &tills_reports(), &floor_tickets(),
                                                   &delivery(),      &loyalty_customers(), &realtime()};
  return all;
}

const Operation* operation(std::string_view op) {
  for (const Family* family : families()) {
    for (const Operation& o : family->operations) {
      if (o.op == op) return &o;
    }
  }
  return nullptr;
}

}  // namespace standin

using namespace standin;

struct DevCloud::Impl {
  Standin s;
  std::unique_ptr<testing::FakeCloud> server;

  // `routed` false: no route has the path (the line says so, apart from a record not found).
  void log(const Request& r, int status, bool routed = true) const {
    std::string key = "-";
    if (auto header = r.header("Idempotency-Key")) key = *header;
    if (r.path == "/sync/replay") {
      if (auto body = json::from_json<json::Value>(r.body)) key = command_key(*body);
    }
    std::string line = r.method + " " + r.path + " " + std::to_string(status) + " " + key;
    if (!routed) line += " (no route)";
    if (s.options.log) {
      s.options.log(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }

  // The route of the request: of those its method and path match, the one with the most fixed
  // segments. A path no route has is a 404 (`routed` false); a staff route without a token of this
  // stand-in a 401.
  Reply route(const Request& r, bool& routed) {
    const Route* best = nullptr;
    PathParams params;
    for (const Family* family : families()) {
      for (const Route& route : family->routes) {
        PathParams found;
        if (route.method != r.method || !route_matches(route.pattern, r.path, &found)) continue;
        if (best != nullptr && frame_area::fixed_segments(route.pattern) <= frame_area::fixed_segments(best->pattern)) continue;
        best = &route;
        params = std::move(found);
      }
    }
    routed = best != nullptr;
    if (best == nullptr) return no_route(r);
    Call call{.request = r, .params = std::move(params)};
    if (best->access == Access::staff) {
      call.who = s.bearer(r);
      if (call.who == nullptr) return error_reply(401, "UNAUTHENTICATED", "sign in first");
      s.note_contact(*call.who, r);
    }
    return best->handler(s, call);
  }

  Reply handle(const Request& r) {
    bool routed = true;
    Reply reply = route(r, routed);
    log(r, reply.status, routed);
    return reply;
  }
};

Result<std::unique_ptr<DevCloud>> DevCloud::start(DevCloudOptions options) {
  auto impl = std::make_unique<Impl>();
  Standin& s = impl->s;
  s.options = std::move(options);
  s.kid = "dev-" + Uuid::v4().to_string().substr(0, 8);
  if (auto read = read_seed(s.options.seed_dir, s.options.open_till, s); !read) return fail(read.error());

  auto db = sqlite::Connection::open(s.options.state_file, sqlite::OpenMode::read_write_create);
  if (!db) return fail(VeltoError::internal("state: " + db.error().message));
  s.state.emplace(std::move(*db));
  if (auto schema = s.state->exec(frame_area::kSchema); !schema) return fail(VeltoError::internal("state: " + schema.error().message));
  if (auto secret = frame_area::kept_lan_secret(s); !secret) return fail(secret.error());
  // The touches of more than a week ago weigh no void any more.
  if (auto pruned = s.state->execute("DELETE FROM contacts WHERE minute < ?", now_seconds() / 60 - 7 * 24 * 60); !pruned) {
    return fail(VeltoError::internal("state: " + pruned.error().message));
  }
  {
    std::lock_guard lock(s.mu);
    for (const Family* family : families()) {
      if (family->feed_seed == nullptr) continue;
      if (auto fed = family->feed_seed(s); !fed) return fail(fed.error());
    }
  }

  // Every route is in place before the first connection is taken: a request that comes while the
  // stand-in starts waits for it and is answered as any other (a body over the server's limit never
  // reaches the routes; its refusal still writes its line).
  Impl* self = impl.get();
  const int port = s.options.port;
  impl->server = std::make_unique<testing::FakeCloud>(
      testing::FakeCloudOptions{.port = port,
                                .refused = [self](const Request& r, int status) { self->log(r, status); },
                                .fallback = [self](const Request& r) { return self->handle(r); },
                                // Its own log lines say what came; a day of requests is not kept.
                                .keep_requests = false});
  if (impl->server->port() == 0) return fail(VeltoError::transient("port " + std::to_string(port) + " is taken"));
  return std::unique_ptr<DevCloud>(new DevCloud(std::move(impl)));
}

DevCloud::DevCloud(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DevCloud::~DevCloud() {
  // The server's threads call into the state: they stop first.
  impl_->server.reset();
}

std::string DevCloud::base_url() const { return impl_->server->base_url(); }
int DevCloud::port() const { return impl_->server->port(); }

std::int64_t DevCloud::applied_commands() const {
  std::lock_guard lock(impl_->s.mu);
  auto n = impl_->s.state->query_one<std::int64_t>("SELECT COUNT(*) FROM applied");
  return n ? *n : -1;
}

std::vector<std::string> DevCloud::operations() {
  std::vector<std::string> out;
  for (const Family* family : families()) {
    for (const Operation& o : family->operations) out.emplace_back(o.op);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<DevCloud::RouteName> DevCloud::routes() {
  std::vector<RouteName> out;
  for (const Family* family : families()) {
    for (const Route& r : family->routes) out.push_back({std::string(r.method), std::string(r.pattern)});
  }
  return out;
}

}  // namespace velto::devcloud
