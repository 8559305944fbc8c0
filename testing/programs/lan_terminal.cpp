// velto_test_worker lan_terminal DB_FILE DEVICE_ID [--real] [--sync BASE_URL]: one terminal's LAN for tests that
// run terminals as processes. Opens its own store, seeds a signed-in teller of one branch and the
// branch's offline bundle (the LAN secret), starts the LAN on an OS port with the beacon off and a
// manual clock, or with --real on the system clock with the production ports, deadlines and beacon
// (only inside a network namespace the test made), prints "port N" and then takes one command per
// line on standard input, answering each with one line:
//   note DEVICE PORT   the UI saw DEVICE at 127.0.0.1:PORT          -> "noted 1" or "noted 0"
//   hub PORT           a hub at 127.0.0.1:PORT                       -> "hub"
//   broadcast EVENT    a kitchen notice to every peer                -> "sent"
//   status             -> "status active=1 peers=N hubs=N port=N"
//   discovery          -> "discovery beacon=0|1 mdns=0|1"
//   peer DEVICE        -> "peer DEVICE live=1 shift=ID|- tills=ID,ID port=N" or "peer DEVICE live=0"
//   open TILL          a till of this teller opened here, then advertise_open_tills -> "opened"
//   close TILL         that till closed here, then advertise_open_tills           -> "closed"
//   advance MS         moves this terminal's manual clock            -> "advanced"
//   stop               -> "stopped"
// Each message the terminal accepts prints "got MSG_ID EVENT HOP"; each background report
// "report CODE". Only 127.0.0.1 is ever given as an address.
//
// With --sync the node runs the real sync protocol (the core's own hooks, watched: each accepted
// message still prints "got ...", each rows page asked of this terminal "served SINCE") on a
// core whose cloud service is BASE_URL (127.0.0.1 only). The first start on a store seeds a small
// menu and an open till of the teller; later starts on that store keep what it holds. More commands:
//   sell               one cash sale of a menu item, charged as the sell screen does  -> "sold ORDER_KEY"
//   void ORDER_KEY     that sale voided ("wrong_order")                               -> "voided" / "failed TEXT"
//   refund             a synced sale of the service seeded, 100 of it refunded in cash -> "refunded" / "failed TEXT"
//   cash AMOUNT        a cash movement of the open till                               -> "cash" / "failed TEXT"
//   hear JSON          a LAN message (its JSON form) heard live from another terminal  -> "heard"
//   upkeep             one link upkeep pass, answered when its conversations ended    -> "upkept N" (targets)
//   drain [PASSES]     online, the outbox drained until nothing is pending or PASSES passes (40), the
//                      clock moving one minute after each pass that leaves work       -> "drained PENDING"
//   seed_rows N        N server rows of the branch (seq 1..N) and the pull cursor at N -> "seeded"
//   digest             this terminal's log digest, as the catch-up sends it           -> "digest JSON"
//   sql QUERY          the first column of the first row, as text                     -> "sql TEXT"
// Exit codes: 0 at the end of input, 2 bad arguments, 3 the core did not open, 4 the LAN did not start,
// 5 the seed failed.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "base/json/json.h"
#include "base/json/writer.h"
#include "base/sqlite/transaction.h"
#include "base/uuid.h"
#include "core/cart/add_item.h"
#include "core/checkout/create_order.h"
#include "core/checkout/refund_order.h"
#include "core/checkout/void_order.h"
#include "core/core.h"
#include "core/lan/lan_links.h"
#include "core/lan/lan_node.h"
#include "core/lan/lan_options.h"
#include "core/lan/lan_send.h"
#include "core/wiring/lan_wiring.h"
#include "core/lansync/lan_log.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/menu/catalog_keys.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/till/current_till.h"
#include "core/wiring/till_wiring.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/generated_catalog.h"
#include "testing/manual_clock.h"
#include "testing/programs/programs.h"

namespace velto::testing::lan_terminal_program {

namespace {

std::mutex out_mutex;

void say(const std::string& line) {
  std::lock_guard lock(out_mutex);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void say_got(const velto::lan::LanMessage& m) {
  say("got " + m.msg_id + " " + m.event_type + " " + std::to_string(m.hop));
}

class PrintingHooks final : public velto::lan::BasicSyncHooks {
 public:
  using BasicSyncHooks::BasicSyncHooks;
  void on_message(const velto::lan::LanMessage& m) override { say_got(m); }
};

// The core's own protocol hooks, watched: what the node hands over is printed, then passed on.
class WatchedHooks final : public velto::lan::LanSyncHooks {
 public:
  explicit WatchedHooks(std::shared_ptr<velto::lan::LanSyncHooks> inner) : inner_(std::move(inner)) {}
  void on_message(const velto::lan::LanMessage& m) override {
    inner_->on_message(m);
    say_got(m);
  }
  std::int64_t now_ms() override { return inner_->now_ms(); }
  void report_clock_skew(std::string_view from, std::int64_t skew_ms) override { inner_->report_clock_skew(from, skew_ms); }
  std::optional<velto::json::Value> lan_sync_tick() override { return inner_->lan_sync_tick(); }
  std::vector<velto::json::Value> handle_sync(const velto::json::Value& body) override {
    const velto::json::Value* kind = body.find("kind");
    if (kind && kind->as_string() && *kind->as_string() == "rows_want") {
      const velto::json::Value* since = body.find("since");
      say("served " + std::to_string(since && since->as_i64() ? *since->as_i64() : -1));
    }
    return inner_->handle_sync(body);
  }
  void record_own(velto::lan::LanMessage& m) override { inner_->record_own(m); }

 private:
  const std::shared_ptr<velto::lan::LanSyncHooks> inner_;
};

constexpr std::string_view kBranch = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";
constexpr std::string_view kSecret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
// The teller of --sync terminals (a UUID, as the service's commands name it).
constexpr std::string_view kSyncTeller = "90000000-0000-4000-8000-0000000000a1";

// Writes the teller's till row with `status` and points this terminal at it (or no longer).
bool put_till(velto::Core& core, const std::string& till_id, std::string_view status, std::string_view teller = "U1") {
  using namespace velto;
  {
    auto locked = core.store().store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    if (!tx) return false;
    auto row = json::parse(R"({"id":")" + till_id + R"(","branch_id":")" + std::string(kBranch) +
                           R"(","teller_id":")" + std::string(teller) + R"(","teller_name":"Mona","status":")" +
                           std::string(status) + R"(","opened_at":"2024-07-15T08:00:00Z"})");
    if (!row || !ledger::ledger_upsert(ledger::ledger_conn(locked), ledger::kTill, till_id, *row,
                                       ledger::LedgerWriteOrigin::Local())) {
      return false;
    }
    if (!tx->commit()) return false;
  }
  return status == "open" ? core.store().kv_set(till::device_till_key(teller), till_id).has_value()
                          : core.store().kv_delete(till::device_till_key(teller)).has_value();
}

// The --sync terminal's first start on a store: a menu of three items and an open till.
bool seed_sync_store(velto::Core& core) {
  using namespace velto;
  store::Store& store = core.store();
  if (auto seeded = store.kv_get("till:active_user"); seeded && *seeded) return true;
  testing::CatalogShape shape;
  shape.items = 3;
  shape.modifier_groups = 0;
  shape.combos = 0;
  if (!store.kv_set_batch(testing::generate_catalog(shape).entries())) return false;
  if (!put_till(core, Uuid::v4().to_string(), "open", kSyncTeller)) return false;
  return store.kv_set("till:active_user", kSyncTeller).has_value();
}

std::string failed(const velto::VeltoError& e) { return "failed " + e.display(); }

std::string sell(velto::Core& core) {
  using namespace velto;
  if (auto r = cart::add_item_to_cart(cart_env(core), "", testing::item_id(0), "", 0); !r) return failed(r.error());
  const json::Value methods = json::parse(core.store().kv_get(menu::key::payment_methods).value().value_or("[]")).value();
  checkout::CheckoutInput input;
  input.payment_method_id = *(*methods.as_array())[0].find("id")->as_string();
  input.tendered_minor = 100'000;
  auto receipt = checkout::create_order_from_cart(charge_context(core), std::nullopt, std::move(input));
  return receipt ? "sold " + receipt->receipt.local_order_id : failed(receipt.error());
}

std::string void_sale(velto::Core& core, const std::string& order_key) {
  using namespace velto;
  auto r = checkout::void_order(core.store(), core.session(), checkout::VoidOrderInput{order_key, "wrong_order", {}, {}},
                                core.now_with_clock_skew(), core.clock_skew()->load(), core.current_locale());
  return r ? "voided" : failed(r.error());
}

// A sale the service already holds (as the pull would have brought it), 100 of it refunded in cash.
std::string refund(velto::Core& core) {
  using namespace velto;
  const std::string server_id = Uuid::v4().to_string();
  {
    auto till = core.store().kv_get(till::device_till_key(kSyncTeller));
    if (!till || !*till) return "failed no till";
    auto locked = core.store().store_lock();
    auto row = json::parse(R"({"id":")" + server_id + R"(","branch_id":")" + std::string(kBranch) +
                           R"(","status":"completed","total_amount":1000,"payment_method":"cash","till_id":")" +
                           **till + R"(","created_at":"2024-07-15T08:30:00Z"})");
    if (!row || !ledger::ledger_upsert(ledger::ledger_conn(locked), ledger::kOrder, server_id, *row,
                                       ledger::LedgerWriteOrigin::ServerFeed(1))) {
      return "failed seed";
    }
  }
  auto r = checkout::refund_order(core.store(), core.session(), core.net(),
                                  checkout::RefundOrderInput{server_id, 100, "cash", "customer_request", {}, {}, {}},
                                  core.now_with_clock_skew(), core.clock_skew()->load(), core.current_locale());
  return r ? "refunded" : failed(r.error());
}

std::string cash(velto::Core& core, std::int64_t amount) {
  auto r = velto::record_cash_movement(core, velto::till_ops::CashMovementInput{amount, "float top-up", {}, {}, {}});
  return r ? "cash" : failed(r.error());
}

// One upkeep pass of the node, waited for until every conversation it began has ended (at most 120 s).
std::string upkeep(velto::Core& core) {
  auto node = core.lan().node();
  if (!node) return "upkept 0";
  const auto& state = node->state();
  const auto targets = state->link_targets();
  velto::lan::lan_link_upkeep(state, std::nullopt);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (const velto::lan::HubAddress& t : targets) {
    while (state->conversation_running(t) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return "upkept " + std::to_string(targets.size());
}

std::string drain(velto::Core& core, velto::testing::ManualClock& clock, int passes) {
  using namespace velto;
  if (auto state = core.session().state()) {
    state->snapshot.online = true;
    core.session().set(std::move(*state));
  }
  core.net().set_token("tok");
  std::uint32_t pending = 0;
  for (int pass = 0; pass < passes; ++pass) {
    (void)flush_outbox(core);
    auto left = store::outbox_pending_count(core.store());
    if (!left) return failed(left.error());
    pending = *left;
    if (pending == 0) break;
    clock.advance(std::chrono::minutes(1));
  }
  return "drained " + std::to_string(pending);
}

std::string seed_rows(velto::Core& core, long long n) {
  auto locked = core.store().store_lock();
  const std::string b(kBranch);
  const std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < " + std::to_string(n) +
                          ") INSERT INTO sync_rows(type,id,branch_id,seq,data) SELECT 'customer', 'c' || i, '" + b +
                          "', i, json_object('id', 'c' || i, 'name', 'Guest ' || i) FROM n";
  if (!locked.conn().exec(sql)) return "failed rows";
  if (!locked.conn().execute("INSERT OR REPLACE INTO kv(k,v,updated_at) VALUES(?1,?2,'x')", "sync:next:" + b,
                             std::to_string(n))) {
    return "failed cursor";
  }
  return "seeded";
}

std::string digest(velto::Core& core) {
  auto locked = core.store().store_lock();
  auto d = velto::lansync::lan_log_digest(locked.conn(), kBranch);
  return d ? "digest " + velto::json::to_string(velto::lansync::encode_sync_body(*d)) : failed(d.error());
}

std::string sql_text(velto::Core& core, const std::string& query) {
  auto locked = core.store().store_lock();
  const std::string q = query.starts_with("PRAGMA") ? query : "SELECT CAST((" + query + ") AS TEXT)";
  auto r = locked.conn().query_one<std::optional<std::string>>(q);
  if (!r) return "sql error " + r.error().message;
  return "sql " + r->value_or("null");
}

}  // namespace

int run(int argc, char** argv) {
  using namespace velto;
  bool real = false;
  std::optional<std::string> sync_url;
  bool usage = argc < 3;
  for (int i = 3; i < argc && !usage; ++i) {
    const std::string_view a = argv[i];
    if (a == "--real") {
      real = true;
    } else if (a == "--sync" && i + 1 < argc && std::string_view(argv[i + 1]).starts_with("http://127.0.0.1:")) {
      sync_url = argv[++i];
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr, "usage: velto_test_worker lan_terminal DB_FILE DEVICE_ID [--real] [--sync http://127.0.0.1:PORT]\n");
    return 2;
  }
  const std::string device_id = argv[2];
  testing::ManualClock manual_clock;
  testing::ManualSleeper manual_sleeper(manual_clock);
  RealSleeper real_sleeper;
  Clock& clock = real ? static_cast<Clock&>(SystemClock::instance()) : manual_clock;
  Sleeper& sleeper = real ? static_cast<Sleeper&>(real_sleeper) : manual_sleeper;
  lan::LanOptions options;
  if (!real) {
    options.tcp_port = 0;
    options.beacon = false;
    options.exchange_deadline = std::chrono::seconds(2);
    options.send_deadline = std::chrono::seconds(2);
  }
  options.report = [](std::string_view code, obs::ReportLevel, std::string) { say("report " + std::string(code)); };
  Core* core_ptr = nullptr;  // set before the LAN starts, which is when the hooks are made
  if (sync_url) {
    options.make_hooks = [&core_ptr, device_id](std::string_view branch) -> std::shared_ptr<lan::LanSyncHooks> {
      return std::make_shared<WatchedHooks>(lan_protocol_hooks(*core_ptr, std::string(branch), device_id));
    };
  } else {
    options.make_hooks = [&clock](std::string_view) {
      return std::make_shared<PrintingHooks>([&clock] { return clock.now_unix_millis(); });
    };
  }
  auto no_env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  auto made = core_new(VeltoConfig{sync_url.value_or("http://127.0.0.1:9"), "prod", argv[1], "en", std::nullopt},
                       CoreEnv{&clock, &sleeper, no_env, net::NetOptions{}});
  if (!made) {
    std::fprintf(stderr, "lan_terminal: %s\n", made.error().display().c_str());
    return 3;
  }
  Core& core = **made;
  core_ptr = &core;
  core.lan().set_options(std::make_shared<lan::LanOptions>(std::move(options)));
  if (auto id = core.store().kv_get("lan_device_id"); !id || !*id || **id != device_id) {
    (void)core.store().kv_set("lan_device_id", device_id);
  }
  (void)core.store().kv_set("offline_auth_bundle", "{\"lan_secret\":\"" + std::string(kSecret) + "\"}");
  session::SessionState state;
  state.snapshot.user_id = sync_url ? std::string(kSyncTeller) : "U1";
  state.snapshot.display_name = "Mona";
  state.snapshot.role = "teller";
  state.snapshot.branch_id = std::string(kBranch);
  if (sync_url) {
    state.authz = session::AuthzGrants{};
    state.authz->capabilities = {"orders.create", "orders.void", "refunds.create", "till.cash_movement"};
  }
  core.session().set(std::move(state));
  if (sync_url) {
    core.scheduler().set_paused(true);  // the outbox drains when the test says so
    if (!seed_sync_store(core)) {
      std::fprintf(stderr, "lan_terminal: seed failed\n");
      return 5;
    }
  }
  if (auto r = lan_start(core); !r) {
    std::fprintf(stderr, "lan_terminal: %s\n", r.error().display().c_str());
    return 4;
  }
  say("port " + std::to_string(*lan_status(core).tcp_port));

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "note") {
      std::string device;
      unsigned port = 0;
      in >> device >> port;
      const bool noted = lan_note_peer(core, lan::LanNoteInput{device, std::string(kBranch), "127.0.0.1", "teller",
                                                               std::nullopt, std::nullopt,
                                                               static_cast<std::uint16_t>(port)});
      say(noted ? "noted 1" : "noted 0");
    } else if (command == "hub") {
      unsigned port = 0;
      in >> port;
      if (auto node = core.lan().node()) node->state()->add_hub({"127.0.0.1", static_cast<std::uint16_t>(port)});
      say("hub");
    } else if (command == "broadcast") {
      std::string event;
      in >> event;
      if (auto sender = core.lan().get()) sender->broadcast("kitchen", event, "{}", std::nullopt);
      say("sent");
    } else if (command == "status") {
      const LanStatusView s = lan_status(core);
      say("status active=" + std::to_string(s.active) + " peers=" + std::to_string(s.peer_count) +
          " hubs=" + std::to_string(s.hub_count) + " port=" + std::to_string(s.tcp_port.value_or(0)));
    } else if (command == "discovery") {
      const LanStatusView s = lan_status(core);
      say("discovery beacon=" + std::to_string(s.beacon) + " mdns=" + std::to_string(s.mdns));
    } else if (command == "peer") {
      std::string device;
      in >> device;
      auto node = core.lan().node();
      auto peer = node ? node->state()->live_peer(device) : std::nullopt;
      if (!peer) {
        say("peer " + device + " live=0");
        continue;
      }
      std::string tills;
      for (const lan::BeaconTill& t : peer->open_tills) tills += (tills.empty() ? "" : ",") + t.till_id;
      say("peer " + device + " live=1 shift=" + peer->open_shift_id.value_or("-") + " tills=" + tills +
          " port=" + std::to_string(peer->tcp_port));
    } else if (command == "open" || command == "close") {
      std::string till_id;
      in >> till_id;
      if (!put_till(core, till_id, command == "open" ? "open" : "closed")) {
        say("failed");
        continue;
      }
      advertise_open_tills(core);
      say(command == "open" ? "opened" : "closed");
    } else if (command == "advance") {
      long long ms = 0;
      in >> ms;
      manual_clock.advance(std::chrono::milliseconds(ms));
      say("advanced");
    } else if (command == "stop") {
      lan_stop(core);
      say("stopped");
    } else if (!sync_url) {
      continue;
    } else if (command == "sell") {
      say(sell(core));
    } else if (command == "void") {
      std::string order_key;
      in >> order_key;
      say(void_sale(core, order_key));
    } else if (command == "refund") {
      say(refund(core));
    } else if (command == "cash") {
      long long amount = 0;
      in >> amount;
      say(cash(core, amount));
    } else if (command == "hear") {
      auto message = json::from_json<lan::LanMessage>(line.substr(5));
      if (!message) {
        say("failed message");
        continue;
      }
      if (auto node = core.lan().node()) node->state()->hooks().on_message(*message);
      say("heard");
    } else if (command == "upkeep") {
      say(upkeep(core));
    } else if (command == "drain") {
      int passes = 40;
      if (!(in >> passes)) passes = 40;
      say(drain(core, manual_clock, passes));
    } else if (command == "seed_rows") {
      long long n = 0;
      in >> n;
      say(seed_rows(core, n));
    } else if (command == "digest") {
      say(digest(core));
    } else if (command == "sql") {
      say(sql_text(core, line.substr(4)));
    }
  }
  return 0;
}

}  // namespace velto::testing::lan_terminal_program
