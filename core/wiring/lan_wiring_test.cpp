#include "core/wiring/lan_wiring.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/sqlite/transaction.h"
#include "core/core_test_fixture.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/lan/lan_dns_sd.h"
#include "core/lan/lan_dns_sd_avahi.h"
#include "core/lan/lan_options.h"
#include "core/lan/lan_send.h"
#include "core/session/device_config.h"
#include "core/session/device_settings.h"
#include "core/store/change_broadcast.h"
#include "core/store/store.h"
#include "core/till/current_till.h"
#include "core/wiring/till_wiring.h"
#include "core/wiring/reconfigure_wiring.h"

namespace velto {
namespace {

constexpr std::string_view kBranch = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";

class LanCalls : public ::testing::Test {
 protected:
  LanCalls() {
    core = test::make_test_core(clock, sleeper).value();
    core->lan().set_options(std::make_shared<lan::LanOptions>(options(0)));
  }
  lan::LanOptions options(std::uint16_t port) {
    lan::LanOptions o;
    o.tcp_port = port;
    o.beacon = false;
    o.report = [this](std::string_view code, obs::ReportLevel, std::string) { reports.push_back(std::string(code)); };
    return o;
  }
  ~LanCalls() override {
    lan_stop(*core);
    test::release_core(core);
  }
  void sign_in(std::optional<std::string> branch = std::string(kBranch)) {
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.role = "teller";
    state.snapshot.branch_id = std::move(branch);
    test::sign_in(*core, std::move(state));
  }
  void set_secret(std::string_view secret) {
    ASSERT_TRUE(core->store().kv_set("offline_auth_bundle", "{\"lan_secret\":\"" + std::string(secret) + "\"}"));
  }
  lan::LanNoteInput peer(std::string device) {
    return {std::move(device), std::string(kBranch), "127.0.0.1", "waiter", std::nullopt, std::nullopt, 47600};
  }

  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::vector<std::string> reports;
  std::shared_ptr<Core> core;
};

TEST_F(LanCalls, StartRefusalsAreKeptAsTheirTextForms) {
  struct Case {
    std::string name;
    std::function<void()> setup;
    std::string text;
  } cases[] = {
      {"signed out", [] {}, "auth required: sign in before starting the LAN relay"},
      {"no branch", [&] { sign_in(std::nullopt); }, "invalid: branch: no branch bound"},
      {"no secret", [&] { sign_in(); },
       "invalid: lan_secret: no LAN secret — sign in online once to fetch the bundle"},
      {"empty secret", [&] { set_secret(""); },
       "invalid: lan_secret: LAN secret shorter than 16 bytes — sign in online once to fetch a new bundle"},
      {"15 bytes of hex", [&] { set_secret("00112233445566778899aabbccddee"); },
       "invalid: lan_secret: LAN secret shorter than 16 bytes — sign in online once to fetch a new bundle"},
      {"15 bytes of text", [&] { set_secret("fifteen-bytes!!"); },
       "invalid: lan_secret: LAN secret shorter than 16 bytes — sign in online once to fetch a new bundle"},
  };
  for (const Case& c : cases) {
    c.setup();
    auto r = lan_start(*core);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().display(), c.text) << c.name;
    const LanStatusView status = lan_status(*core);
    EXPECT_FALSE(status.active) << c.name;
    EXPECT_EQ(status.last_error, c.text) << c.name;
  }
  // 16 bytes, as hex or as text, start; a start clears the kept error.
  set_secret("00112233445566778899aabbccddeeff");
  ASSERT_TRUE(lan_start(*core));
  EXPECT_EQ(lan_status(*core).last_error, std::nullopt);
  lan_stop(*core);
  set_secret("sixteen-bytes!!!");
  ASSERT_TRUE(lan_start(*core));
}

TEST_F(LanCalls, StatusAndTheSyncCallsFollowTheRunningNode) {
  EXPECT_EQ(lan_status(*core), LanStatusView{});
  EXPECT_FALSE(lan_note_peer(*core, peer("dev-b")));
  EXPECT_EQ(lan_advert(*core), std::nullopt);
  EXPECT_EQ(lan_peer_count(*core), 0u);

  sign_in();
  set_secret("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
  session::DeviceConfig config;
  config.station_id = "S1";
  config.lan_hub = "  127.0.0.1  ";  // trimmed; a bare host is on 47600
  ASSERT_TRUE(session::device_config_save(core->store(), config));
  ASSERT_TRUE(lan_start(*core));
  auto node = core->lan().node();
  ASSERT_TRUE(node);
  ASSERT_TRUE(lan_start(*core));  // running: left as it is
  EXPECT_EQ(core->lan().node(), node);
  EXPECT_EQ(core->lan().get(), node);  // the node is the core's LAN sender

  LanStatusView s = lan_status(*core);
  EXPECT_TRUE(s.active);
  EXPECT_EQ(s.hub_count, 1u);
  EXPECT_EQ(s.peer_count, 1u);
  ASSERT_TRUE(s.tcp_port);
  EXPECT_NE(*s.tcp_port, 0);
  EXPECT_FALSE(s.ui_discovery);
  const auto advert = lan_advert(*core);
  ASSERT_TRUE(advert);
  EXPECT_EQ(advert->device_id, core->lan_device_id());
  EXPECT_EQ(advert->branch_id, kBranch);
  EXPECT_EQ(advert->role, "teller");
  EXPECT_EQ(advert->station_id, "S1");
  EXPECT_EQ(advert->tcp_port, *s.tcp_port);

  EXPECT_TRUE(lan_note_peer(*core, peer("dev-b")));
  EXPECT_EQ(lan_peer_count(*core), 2u);
  EXPECT_TRUE(lan_status(*core).ui_discovery);
  clock.advance(std::chrono::milliseconds(12'000));
  EXPECT_TRUE(lan_status(*core).ui_discovery);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(lan_status(*core).ui_discovery);

  // Minutes of the peer clock offset are truncated toward zero, the sign kept.
  for (auto [offset, minutes] : {std::pair{-659'999, -10}, std::pair{700'000, 11}}) {
    node->state()->raise_peer_clock_offset(offset);
    EXPECT_EQ(lan_status(*core).peer_clock_skew_minutes, minutes) << offset;
  }

  lan_stop(*core);
  lan_stop(*core);
  EXPECT_FALSE(lan_active(*core));
  EXPECT_EQ(lan_status(*core), LanStatusView{});
  EXPECT_FALSE(lan_note_peer(*core, peer("dev-b")));
  EXPECT_TRUE(reports.empty());
}

// A hub typed in Settings on a running LAN is honoured at once, no restart: the LAN holds it and a
// link pass reaches it (a peer on an OS port of this machine gets the SYNC line); cleared, the LAN
// holds none.
TEST_F(LanCalls, AHubTypedWhileTheLanRunsIsReachedAtOnce) {
  sign_in();
  set_secret("00112233445566778899aabbccddeeff");
  ASSERT_TRUE(lan_start(*core));
  ASSERT_EQ(lan_status(*core).hub_count, 0u);

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string typed = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  // As the bridge's set_device_lan_hub does: the setting saved, its address handed to the LAN.
  const auto set = [&](std::optional<std::string> hub) {
    auto address = session::set_device_lan_hub(core->store(), std::move(hub));
    ASSERT_TRUE(address);
    lan_set_typed_hub(*core, *address);
  };
  set(typed);
  EXPECT_EQ(lan_status(*core).hub_count, 1u) << "held at once";
  pollfd waiting{listener, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 10'000), 1) << "no link came to the typed hub";  // a guard, never reached
  const int link = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(link, 0);
  timeval guard{.tv_sec = 10, .tv_usec = 0};
  ::setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  std::string line;
  char c = 0;
  while (line.size() < 5 && ::recv(link, &c, 1, 0) == 1) line.push_back(c);
  EXPECT_EQ(line, "SYNC ");
  ::close(link);
  ::close(listener);

  set(std::nullopt);
  EXPECT_EQ(lan_status(*core).hub_count, 0u);
  EXPECT_EQ(session::device_config_load(core->store()).lan_hub, std::nullopt);
}

TEST_F(LanCalls, TakenPortFallsBackToAnOsPortWithOneReport) {
  sign_in();
  set_secret("00112233445566778899aabbccddeeff");
  ASSERT_TRUE(lan_start(*core));
  const std::uint16_t taken = *lan_status(*core).tcp_port;

  auto second = test::make_test_core(clock, sleeper).value();
  second->lan().set_options(std::make_shared<lan::LanOptions>(options(taken)));
  session::SessionState state;
  state.snapshot.branch_id = std::string(kBranch);
  test::sign_in(*second, std::move(state));
  ASSERT_TRUE(second->store().kv_set("offline_auth_bundle", R"({"lan_secret":"0123456789abcdef0123456789abcdef"})"));
  ASSERT_TRUE(lan_start(*second));
  EXPECT_NE(lan_status(*second).tcp_port, taken);
  EXPECT_EQ(reports, std::vector<std::string>{"lan.tcp_fallback"});
  lan_stop(*second);
  test::release_core(second);
}

TEST_F(LanCalls, TheTillCallsReadTheRunningNodeAndItsBeaconCarriesTheTillsOpenHere) {
  sign_in();
  set_secret("00112233445566778899aabbccddeeff");
  // A till open on this terminal: its ledger row and this teller's pointer to it.
  {
    auto locked = core->store().store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    ASSERT_TRUE(tx);
    json::Value row = json::parse(R"({"id":"T1","branch_id":"8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10",)"
                                  R"("teller_id":"U1","teller_name":"Mona","status":"open",)"
                                  R"("opened_at":"2024-07-15T08:00:00Z"})").value();
    ASSERT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(locked), ledger::kTill, "T1", row,
                                      ledger::LedgerWriteOrigin::Local()));
    ASSERT_TRUE(tx->commit());
  }
  ASSERT_TRUE(core->store().kv_set(till::device_till_key("U1"), "T1"));
  EXPECT_EQ(till_act_env(*core).lan, nullptr);  // stopped: no LAN seam

  ASSERT_TRUE(lan_start(*core));
  auto node = core->lan().node();
  EXPECT_EQ(till_act_env(*core).lan, node);
  // The start advertised the till open here and the device code.
  EXPECT_EQ(node->state()->open_tills(),
            (std::vector<lan::BeaconTill>{{"T1", "U1", "Mona", "2024-07-15T08:00:00Z"}}));
  EXPECT_TRUE(node->state()->advert().device_code);

  // Whether the view "tills" was announced since the last look (the till screens read again on it).
  store::ChangeReceiver changes = core->store().store_subscribe_changes();
  const auto tills_announced = [&] {
    bool announced = false;
    for (auto got = changes.try_recv(); got.status == store::ChangeReceiver::Status::message; got = changes.try_recv()) {
      announced = announced || std::ranges::find(got.message, "tills") != got.message.end();
    }
    return announced;
  };
  // A peer's beacon announces its till: the branch's list shows it as the LAN's.
  lan::LanPeer peer{.device_id = "dev-b", .branch_id = std::string(kBranch), .role = "teller", .host = "127.0.0.1",
                    .open_tills = {{"T9", "U9", "Sami", "2024-07-15T09:00:00Z"}}, .open_shift_id = "T9",
                    .last_heard_ms = clock.monotonic_millis(), .tcp_port = 47600};
  ASSERT_TRUE(node->state()->record_beacon_peer(peer));
  const auto listed = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    const auto rows = branch_open_tills(*core);
    EXPECT_TRUE(rows);
    for (const auto& t : rows.value_or(std::vector<till_ops::BranchOpenTillView>{})) out.emplace_back(t.till_id, t.source);
    return out;
  };
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, std::string>>{{"T9", "lan"}, {"T1", "both"}}));
  EXPECT_TRUE(tills_announced());
  // Its next beacon the same: nothing to read again. Then its till closed there (or force-closed
  // from here): the list drops it at once and the screens are told; the next one alike is quiet.
  EXPECT_FALSE(node->state()->record_beacon_peer(peer));
  EXPECT_FALSE(tills_announced());
  lan::LanPeer closed = peer;
  closed.open_tills.clear();
  closed.open_shift_id.reset();
  EXPECT_FALSE(node->state()->record_beacon_peer(closed));
  EXPECT_TRUE(tills_announced());
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, std::string>>{{"T1", "both"}}));
  EXPECT_FALSE(node->state()->record_beacon_peer(closed));
  EXPECT_FALSE(tills_announced());
  // Opened again there: listed and told again.
  EXPECT_FALSE(node->state()->record_beacon_peer(peer));
  EXPECT_TRUE(tills_announced());
  EXPECT_TRUE(lan_has_peers(*core));
  // With a bill open, the close warns of the last till only while no peer announces another.
  ASSERT_TRUE(core->store().kv_set("till:active_user", "U1"));
  {
    auto locked = core->store().store_lock();
    // A bill as the pull stores it (the Bills list reads only what reads as a bill).
    ASSERT_TRUE(locked.conn().exec(
        R"(INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('open_ticket', 'b0000000-0000-4000-8000-000000000001', )"
        R"('8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10', 1, '{"branch_id":"8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10",)"
        R"("id":"b0000000-0000-4000-8000-000000000001","items":[],"opened_at":"2024-07-15T08:00:00Z",)"
        R"("opened_by":"5e000000-0000-4000-8000-000000000001","status":"open","subtotal":700}'))"));
  }
  const auto warned = [&] {
    auto figures = till_close_figures(*core);
    EXPECT_TRUE(figures) << figures.error().display();
    return figures && figures->last_till_warning.has_value();
  };
  EXPECT_FALSE(warned());

  // Stopped: no peer is read any more.
  lan_stop(*core);
  EXPECT_EQ(till_act_env(*core).lan, nullptr);
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, std::string>>{{"T1", "both"}}));
  EXPECT_TRUE(warned());
}

TEST_F(LanCalls, ReconfiguringTheTerminalStopsTheLan) {
  sign_in();
  set_secret("00112233445566778899aabbccddeeff");
  ASSERT_TRUE(lan_start(*core));
  ASSERT_TRUE(reconfigure_device(*core));
  EXPECT_FALSE(lan_active(*core));
  EXPECT_EQ(core->lan().get(), nullptr);
  EXPECT_EQ(core->lan().tills(), nullptr);
}

// A DNS-SD responder that keeps what it was given and plays what the test says.
struct FakeResponder final : lan::DnsSdResponder {
  struct Shared {
    std::vector<lan::DnsSdService> registered;
    std::function<void(const lan::DnsSdResolved&)> resolved;
    std::function<void()> ended;
    bool shut_down = false;
  };
  explicit FakeResponder(std::shared_ptr<Shared> s) : shared(std::move(s)) {}
  Result<void> register_service(const lan::DnsSdService& service) override {
    shared->registered.push_back(service);
    return {};
  }
  Result<void> browse(std::string_view, std::function<void(const lan::DnsSdResolved&)> r,
                      std::function<void()> e) override {
    shared->resolved = std::move(r);
    shared->ended = std::move(e);
    return {};
  }
  void shut_down() override { shared->shut_down = true; }
  std::shared_ptr<Shared> shared;
};

TEST_F(LanCalls, DnsSdAdvertisesTheNodeAndNotesResolvedPeers) {
  auto fake = std::make_shared<FakeResponder::Shared>();
  lan::LanOptions o = options(0);
  o.dns_sd = [fake]() -> Result<std::unique_ptr<lan::DnsSdResponder>> { return std::make_unique<FakeResponder>(fake); };
  core->lan().set_options(std::make_shared<lan::LanOptions>(std::move(o)));
  sign_in();
  set_secret("00112233445566778899aabbccddeeff");
  ASSERT_TRUE(lan_start(*core));
  const std::string id = core->lan_device_id();
  const std::uint16_t port = *lan_status(*core).tcp_port;
  ASSERT_EQ(fake->registered.size(), 1u);
  const lan::DnsSdService& s = fake->registered[0];
  EXPECT_EQ(s.instance, "velto-" + id);
  EXPECT_EQ(s.service_type, "_velto._tcp.local.");
  EXPECT_EQ(s.host_name, id + ".local.");
  EXPECT_EQ(s.port, port);
  EXPECT_EQ(s.txt, (std::map<std::string, std::string>{{"open_shift_id", ""}, {"device_id", id},
                                                       {"branch_id", std::string(kBranch)}, {"role", "teller"},
                                                       {"station_id", ""}, {"tcp_port", std::to_string(port)},
                                                       {"device_code", ""}}));
  EXPECT_TRUE(lan_status(*core).mdns);

  const auto service = [](std::string device, std::vector<std::string> ipv4, std::optional<std::string> tcp_port) {
    lan::DnsSdResolved r{.ipv4 = std::move(ipv4), .port = 4000,
                         .txt = {{"device_id", std::move(device)}, {"branch_id", std::string(kBranch)}}};
    if (tcp_port) r.txt["tcp_port"] = *tcp_port;
    return r;
  };
  fake->resolved(service("dev-b", {"127.0.0.1"}, "+990"));
  fake->resolved(service("dev-c", {"127.0.0.1", "127.0.0.2"}, "abc"));
  fake->resolved(service("dev-d", {}, "990"));  // IPv6 only: not noted
  fake->resolved(service(id, {"127.0.0.1"}, "990"));  // this terminal
  EXPECT_EQ(lan_peer_count(*core), 2u);
  auto node = core->lan().node();
  EXPECT_EQ(node->state()->peer_address("dev-b"), (lan::HubAddress{"127.0.0.1", 990}));
  EXPECT_EQ(node->state()->peer_address("dev-c"), (lan::HubAddress{"127.0.0.1", 4000}));
  EXPECT_FALSE(lan_status(*core).ui_discovery);

  fake->ended();
  EXPECT_FALSE(lan_status(*core).mdns);
  EXPECT_EQ(reports, std::vector<std::string>{"lan.mdns_browse"});
  lan_stop(*core);
  EXPECT_TRUE(fake->shut_down);
}

// The product's responder without a daemon to talk to (tests never run one, and never register
// with one that is there): the node runs without DNS-SD and says why once.
TEST_F(LanCalls, WithoutAnAvahiDaemonTheNodeRunsWithoutDnsSd) {
  {
    auto probe = lan::make_avahi_responder();
    if (probe) {
      (*probe)->shut_down();  // nothing was registered or browsed
      GTEST_SKIP() << "an Avahi daemon answers on this machine; the test must not advertise through it";
    }
    EXPECT_FALSE(probe.error().detail.empty());
  }
  lan::LanOptions o = options(0);
  std::vector<std::string> details;
  o.report = [&](std::string_view code, obs::ReportLevel, std::string detail) {
    reports.push_back(std::string(code));
    details.push_back(std::move(detail));
  };
  o.dns_sd = lan::make_avahi_responder;
  core->lan().set_options(std::make_shared<lan::LanOptions>(std::move(o)));
  sign_in();
  set_secret("00112233445566778899aabbccddeeff");
  ASSERT_TRUE(lan_start(*core));
  EXPECT_TRUE(lan_status(*core).active);
  EXPECT_FALSE(lan_status(*core).mdns);
  ASSERT_EQ(reports, std::vector<std::string>{"lan.mdns_daemon"});
  EXPECT_TRUE(details[0].starts_with("mdns daemon: ")) << details[0];
}

TEST(LanDnsSd, TxtPortReadsOnlySixteenBitDecimals) {
  for (auto [text, want] : std::initializer_list<std::pair<std::string_view, std::optional<std::uint16_t>>>{
           {"990", 990}, {"+990", 990}, {"65535", 65535}, {"65536", std::nullopt}, {"-1", std::nullopt},
           {"", std::nullopt}, {"9a", std::nullopt}, {"+", std::nullopt}}) {
    EXPECT_EQ(lan::txt_port(text), want) << text;
  }
}

// A LAN of the machine alone on a port of a test's own (VELTO_LAN_LOOPBACK_PORT), as every test
// that starts terminals gives its own: the port's value read as the core's start reads it.
TEST(LanLoopback, ThePortOfTheEnvironmentIsAPortNumberOrNothing) {
  for (const std::string_view refused : {"", "0", "65536", "99999", "-1", "+5", " 47611", "47611 ", "47a11", "0x10"}) {
    EXPECT_EQ(lan::loopback_lan_options(refused), std::nullopt) << "'" << refused << "'";
  }
  for (const auto& [text, port] : {std::pair{"1", 1}, std::pair{"47611", 47611}, std::pair{"65535", 65535}}) {
    const auto options = lan::loopback_lan_options(text);
    ASSERT_TRUE(options.has_value()) << text;
    EXPECT_EQ(options->beacon_port, port);
    EXPECT_EQ(options->tcp_port, 0) << "a listener on a port of the system's choosing";
    EXPECT_TRUE(options->beacon);
    EXPECT_TRUE(options->beacon_loopback_only);
    EXPECT_FALSE(options->dns_sd) << "nothing announced";
  }
}

// A UDP port the system hands out, held (with address reuse, as the beacon binds) while it lives;
// the beacons sent to it on the loopback arrive here too.
class HeldUdpPort {
 public:
  HeldUdpPort() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof any;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&any), &size) == 0) {
      port_ = ntohs(any.sin_port);
    }
  }
  ~HeldUdpPort() { ::close(fd_); }
  HeldUdpPort(const HeldUdpPort&) = delete;
  HeldUdpPort& operator=(const HeldUdpPort&) = delete;
  std::uint16_t port() const { return port_; }
  // Whether a datagram arrives within a minute.
  bool hears_one() const {
    pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
    if (::poll(&p, 1, 60000) != 1) return false;
    char datagram[9000];
    return ::recv(fd_, datagram, sizeof datagram, 0) > 0;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Terminals that tests start side by side, each test with a port of its own: those of one port
// meet over the loopback, a listener on a port of the system's choosing (not the machine's 47600,
// where scripts/run's terminal listens); those of another port beacon there alone, and meet neither.
TEST(LanLoopback, TerminalsGivenAPortOfTheirOwnMeetOnlyThere) {
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  const HeldUdpPort ours, theirs;
  ASSERT_NE(ours.port(), 0);
  ASSERT_NE(theirs.port(), 0);
  std::vector<std::shared_ptr<Core>> cores;
  auto terminal = [&](std::uint16_t port) -> Core& {
    CoreEnv env{&clock, &sleeper,
                [port](std::string_view name) -> std::optional<std::string> {
                  if (name == lan::kLanLoopbackPortVariable) return std::to_string(port);
                  return std::nullopt;
                },
                {}};
    cores.push_back(core_new(VeltoConfig{"https://api.example.test", "prod", "", "en", std::nullopt}, std::move(env)).value());
    Core& core = *cores.back();
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.role = "teller";
    state.snapshot.branch_id = std::string(kBranch);
    test::sign_in(core, std::move(state));
    EXPECT_TRUE(core.store().kv_set("offline_auth_bundle", R"({"lan_secret":"00112233445566778899aabbccddeeff"})"));
    EXPECT_TRUE(lan_start(core));
    return core;
  };
  Core& other = terminal(theirs.port());
  ASSERT_TRUE(theirs.hears_one()) << "its beacon goes to its own port";
  Core& first = terminal(ours.port());
  Core& second = terminal(ours.port());  // its first beacon comes once the first listens
  for (Core* core : {&other, &first, &second}) {
    const LanStatusView status = lan_status(*core);
    EXPECT_TRUE(status.active);
    EXPECT_TRUE(status.beacon);
    ASSERT_TRUE(status.tcp_port.has_value());
    EXPECT_NE(*status.tcp_port, lan::kLanTcpPort);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (lan_peer_count(first) == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(lan_peer_count(first), 1u) << "the second terminal of its port";
  EXPECT_EQ(lan_peer_count(other), 0u) << "no terminal of another port";
  for (auto& core : cores) {
    lan_stop(*core);
    test::release_core(core);
  }
}

}  // namespace
}  // namespace velto
