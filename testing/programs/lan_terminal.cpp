// velto_test_worker lan_terminal DB_FILE DEVICE_ID [--real]: one terminal's LAN for tests that run terminals as
// processes. Opens its own store, seeds a signed-in teller of one branch and the branch's offline
// bundle (the LAN secret), starts the LAN on an OS port with the beacon off and a manual clock, or
// with --real on the system clock with the production ports, deadlines and beacon (only inside a
// network namespace the test made), prints "port N" and then takes one command per line on
// standard input, answering each with one line:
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
// Exit codes: 0 at the end of input, 2 bad arguments, 3 the core did not open, 4 the LAN did not start.
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "base/sqlite/transaction.h"
#include "core/core.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/till/current_till.h"
#include "core/till_calls.h"
#include "core/lan/lan_node.h"
#include "core/lan/lan_options.h"
#include "core/lan/lan_send.h"
#include "core/lan_calls.h"
#include "core/session/session.h"
#include "core/store/store.h"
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

class PrintingHooks final : public velto::lan::BasicSyncHooks {
 public:
  using BasicSyncHooks::BasicSyncHooks;
  void on_message(const velto::lan::LanMessage& m) override {
    say("got " + m.msg_id + " " + m.event_type + " " + std::to_string(m.hop));
  }
};

constexpr std::string_view kBranch = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";
constexpr std::string_view kSecret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Writes the teller's till row with `status` and points this terminal at it (or no longer).
bool put_till(velto::Core& core, const std::string& till_id, std::string_view status) {
  using namespace velto;
  {
    auto locked = core.store().store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    if (!tx) return false;
    auto row = json::parse(R"({"id":")" + till_id + R"(","branch_id":")" + std::string(kBranch) +
                           R"(","teller_id":"U1","teller_name":"Mona","status":")" + std::string(status) +
                           R"(","opened_at":"2024-07-15T08:00:00Z"})");
    if (!row || !ledger::ledger_upsert(ledger::ledger_conn(locked), ledger::kTill, till_id, *row,
                                       ledger::LedgerWriteOrigin::Local())) {
      return false;
    }
    if (!tx->commit()) return false;
  }
  return status == "open" ? core.store().kv_set(till::device_till_key("U1"), till_id).has_value()
                          : core.store().kv_delete(till::device_till_key("U1")).has_value();
}

}  // namespace

int run(int argc, char** argv) {
  using namespace velto;
  const bool real = argc == 4 && std::string_view(argv[3]) == "--real";
  if (argc != 3 && !real) {
    std::fprintf(stderr, "usage: velto_test_worker lan_terminal DB_FILE DEVICE_ID [--real]\n");
    return 2;
  }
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
  options.make_hooks = [&clock](std::string_view) {
    return std::make_shared<PrintingHooks>([&clock] { return clock.now_unix_millis(); });
  };
  auto no_env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  auto made = core_new(VeltoConfig{"http://127.0.0.1:9", "prod", argv[1], "en", std::nullopt},
                       CoreEnv{&clock, &sleeper, no_env, net::NetOptions{}});
  if (!made) {
    std::fprintf(stderr, "lan_terminal: %s\n", made.error().display().c_str());
    return 3;
  }
  Core& core = **made;
  core.lan().set_options(std::make_shared<lan::LanOptions>(std::move(options)));
  if (auto id = core.store().kv_get("lan_device_id"); !id || !*id || **id != argv[2]) {
    (void)core.store().kv_set("lan_device_id", argv[2]);
  }
  (void)core.store().kv_set("offline_auth_bundle", "{\"lan_secret\":\"" + std::string(kSecret) + "\"}");
  session::SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.role = "teller";
  state.snapshot.branch_id = std::string(kBranch);
  core.session().set(std::move(state));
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
    }
  }
  return 0;
}

}  // namespace velto::testing::lan_terminal_program
