/*
 * Covers the device settings from the stored JSON to the screen the app opens on. The store tests
 * share a fixture and work on one kv entry: they save or plant a text, act through a setter, and
 * load the config again to compare it whole, so a setter that disturbs another field is caught. A
 * threaded test runs the setters together to show that their read, change and write steps do not
 * overwrite each other. The last test needs no store and checks routing from a config, a session
 * and a till flag.
 */
#include "core/session/device_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/session/device_settings.h"
#include "core/store/store.h"

namespace velto::session {
namespace {

TEST(DeviceConfigTest, ReconfigurationKeepsTheHardwareAndDropsTheBranch) {
  // Every member gets a value other than its default; otherwise a dropped field and a kept one
  // would look the same.
  DeviceConfig set;
  set.branch_id = "b1";
  set.branch_name = "Zamalek";
  set.station_id = "s1";
  set.printer_host = "10.0.0.9";
  set.printer_port = 9100;
  set.printer_brand = "epson";
  set.printer_transport = "tcp";
  set.printer_bt_address = "00:11";
  set.printer_bt_name = "P1";
  set.printer_paper_dots = 576;
  set.reconfiguring = true;
  set.lan_hub = "hub";
  set.scan_camera = "front";
  set.hide_receipt_stub = true;
  set.hide_receipt_get_velto = true;

  // Built by removing from a full copy, so any other field lost on the way makes the comparison
  // fail.
  DeviceConfig want = set;
  want.branch_id.reset();
  want.branch_name.reset();
  want.station_id.reset();
  want.lan_hub.reset();
  want.reconfiguring = false;
  EXPECT_EQ(device_config_kept_on_reconfigure(set), want);
  EXPECT_EQ(set.branch_id, "b1");  // the argument is left as it was

  // With no hardware set, the branch and the flag are all there is to drop, and nothing but
  // defaults remains.
  DeviceConfig no_printer;
  no_printer.branch_id = "b1";
  no_printer.reconfiguring = true;
  EXPECT_EQ(device_config_kept_on_reconfigure(no_printer), DeviceConfig{});
}

// The exact stored bytes of a default config. The three flags are written as false, not null, and
// the order is the order of declaration.
constexpr const char* kAllNull =
    R"({"branch_id":null,"branch_name":null,"station_id":null,"printer_host":null,"printer_port":null,)"
    R"("printer_brand":null,"printer_transport":null,"printer_bt_address":null,"printer_bt_name":null,)"
    R"("printer_paper_dots":null,"reconfiguring":false,"lan_hub":null,"scan_camera":null,)"
    R"("hide_receipt_stub":false,"hide_receipt_get_velto":false})";

class DeviceConfigStoreTest : public test::CoreFixture {
 protected:
  store::Store& store() { return core->store(); }
  // A missing entry reads as an empty string.
  std::string stored() { return store().kv_get("device_config").value().value_or(""); }
  // ASSERT_TRUE needs a void function, and on failure it leaves just this helper, not the calling
  // test.
  void put(const std::string& text) { ASSERT_TRUE(store().kv_set("device_config", text)); }
};

TEST_F(DeviceConfigStoreTest, StoredFormKeepsAllFifteenKeysAndReadsBack) {
  EXPECT_EQ(device_config_load(store()), DeviceConfig{});  // fresh store
  ASSERT_TRUE(device_config_save(store(), DeviceConfig{}));
  EXPECT_EQ(stored(), kAllNull);
  // 4294967295 is the largest uint32, so the upper end of the range must survive the round trip.
  // Members not named here stay absent and must come back absent.
  const DeviceConfig full{.branch_id = "b", .printer_port = 9100, .printer_paper_dots = 4294967295u,
                          .reconfiguring = true, .scan_camera = "back", .hide_receipt_stub = true};
  ASSERT_TRUE(device_config_save(store(), full));
  EXPECT_EQ(device_config_load(store()), full);
  // None of the values contains a space, so one found here could come only from the formatting.
  EXPECT_EQ(stored().find(' '), std::string::npos);
}

TEST_F(DeviceConfigStoreTest, ReadingRules) {
  // What a row expects when its branch was read. In the rows that expect a default config a valid
  // branch_id is mostly present too, which shows that one bad field discards everything.
  const DeviceConfig bound{.branch_id = "b1"};
  // Examples of the range and kind rules: port 70000 does not fit the uint16 maximum of 65535, and
  // "9100" in quotes is text, not a number. Neither is dropped alone; the branch beside it goes
  // too.
  struct Case {
    const char* what;
    std::string text;
    DeviceConfig expected;
  } cases[] = {
      {"empty object", "{}", DeviceConfig{}},
      {"keys in another order, white space around", " \n\t{\"printer_port\":1,\"branch_id\":\"b1\"}\r\n ",
       DeviceConfig{.branch_id = "b1", .printer_port = 1}},
      {"an unknown key", R"({"branch_id":"b1","future":{"x":[1]}})", bound},
      {"port 70000", R"({"branch_id":"b1","printer_port":70000})", DeviceConfig{}},
      {"port as text", R"({"branch_id":"b1","printer_port":"9100"})", DeviceConfig{}},
      {"a key twice", R"({"branch_id":"b1","branch_id":"b2"})", DeviceConfig{}},
      {"a flag as null", R"({"branch_id":"b1","reconfiguring":null})", DeviceConfig{}},
      {"text after the object", R"({"branch_id":"b1"} x)", DeviceConfig{}},
      {"an array", R"(["b1"])", DeviceConfig{}},
      {"not JSON", "branch", DeviceConfig{}},
  };
  for (const Case& c : cases) {
    put(c.text);
    EXPECT_EQ(device_config_load(store()), c.expected) << c.what;
  }
}

TEST_F(DeviceConfigStoreTest, SettersTable) {
  // Each row pairs a setter with the edit it should amount to. The edit is applied to a copy of
  // the start config, so a row names just the fields that change and all others are checked to be
  // untouched.
  struct Case {
    const char* what;
    std::function<Result<void>(store::Store&)> set;
    std::function<void(DeviceConfig&)> expect;
  } cases[] = {
      {"printer, empty host", [](store::Store& s) { return set_device_printer(s, "", 9100, "star"); },
       [](DeviceConfig& c) { c.printer_host.reset(), c.printer_port = 9100, c.printer_brand = "star"; }},
      {"printer, nothing", [](store::Store& s) { return set_device_printer(s, std::nullopt, std::nullopt, ""); },
       [](DeviceConfig& c) { c.printer_host.reset(), c.printer_port.reset(), c.printer_brand.reset(); }},
      {"bluetooth printer", [](store::Store& s) { return set_device_printer_bt(s, "AA:BB", ""); },
       [](DeviceConfig& c) { c.printer_bt_address = "AA:BB", c.printer_bt_name.reset(); }},
      {"paper 63", [](store::Store& s) { return set_device_printer_paper(s, 63); },
       [](DeviceConfig& c) { c.printer_paper_dots.reset(); }},
      {"paper 64", [](store::Store& s) { return set_device_printer_paper(s, 64); },
       [](DeviceConfig& c) { c.printer_paper_dots = 64; }},
      {"paper none", [](store::Store& s) { return set_device_printer_paper(s, std::nullopt); },
       [](DeviceConfig& c) { c.printer_paper_dots.reset(); }},
      {"transport Bluetooth", [](store::Store& s) { return set_device_printer_transport(s, "Bluetooth"); },
       [](DeviceConfig& c) { c.printer_transport = "lan"; }},
      {"transport bluetooth", [](store::Store& s) { return set_device_printer_transport(s, "bluetooth"); },
       [](DeviceConfig& c) { c.printer_transport = "bluetooth"; }},
      {"camera rear", [](store::Store& s) { return set_device_scan_camera(s, "rear"); },
       [](DeviceConfig& c) { c.scan_camera.reset(); }},
      {"camera front", [](store::Store& s) { return set_device_scan_camera(s, "front"); },
       [](DeviceConfig& c) { c.scan_camera = "front"; }},
      {"station empty", [](store::Store& s) { return set_device_station(s, ""); },
       [](DeviceConfig& c) { c.station_id.reset(); }},
      {"stub hidden", [](store::Store& s) { return set_device_receipt_stub(s, false); },
       [](DeviceConfig& c) { c.hide_receipt_stub = true; }},
      {"get-velto shown", [](store::Store& s) { return set_device_receipt_get_velto(s, true); },
       [](DeviceConfig& c) { c.hide_receipt_get_velto = false; }},
      {"branch while reconfiguring", [](store::Store& s) { return device_config_set_branch(s, "b2", ""); },
       [](DeviceConfig& c) { c.branch_id = "b2", c.branch_name = "", c.reconfiguring = false; }},
  };
  // Chosen so that changes show: the paper width of 576 makes the reset by 63 visible, and
  // reconfiguring is true so that setting a branch can be seen to clear it. An empty station
  // becomes absent, but an empty branch name is kept as an empty text.
  const DeviceConfig start{.branch_id = "b1", .branch_name = "Main", .station_id = "s1", .printer_host = "10.0.0.9",
                           .printer_port = 9000, .printer_brand = "epson", .printer_transport = "lan",
                           .printer_bt_address = "X", .printer_bt_name = "P", .printer_paper_dots = 576,
                           .reconfiguring = true, .lan_hub = "hub", .scan_camera = "back",
                           .hide_receipt_stub = false, .hide_receipt_get_velto = true};
  for (const Case& c : cases) {
    // Saved again for every row, so no row depends on the one before it.
    ASSERT_TRUE(device_config_save(store(), start));
    ASSERT_TRUE(c.set(store())) << c.what;
    // The expected config starts from the same values that were just stored, not from what the
    // setter left behind.
    DeviceConfig expected = start;
    c.expect(expected);
    EXPECT_EQ(device_config_load(store()), expected) << c.what;
  }
}

TEST_F(DeviceConfigStoreTest, LanHubKeepsTheTextAndGivesTheAddress) {
  // The spaces are trimmed just for the address handed back; the stored text keeps them, as the
  // load below shows.
  auto spaced = set_device_lan_hub(store(), "  10.0.0.5:9000 ");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(*spaced, (LanHubAddress{"10.0.0.5", 9000}));
  EXPECT_EQ(device_config_load(store()).lan_hub, "  10.0.0.5:9000 ");
  // A port that is not a number does not refuse the hub: the host is kept and the default port is
  // used.
  EXPECT_EQ(set_device_lan_hub(store(), "10.0.0.5:x").value(), (LanHubAddress{"10.0.0.5", kLanHubDefaultPort}));
  // Blanks alone count as no hub, so the setter succeeds, gives no address and removes the stored
  // text.
  EXPECT_EQ(set_device_lan_hub(store(), "  ").value(), std::nullopt);
  EXPECT_EQ(device_config_load(store()).lan_hub, std::nullopt);
}

// Sixteen setters at once, each changing its own field: every change is kept.
TEST_F(DeviceConfigStoreTest, ConcurrentSettersLoseNothing) {
  // Ten setters for sixteen threads: the index is taken modulo 10, so threads 10 to 15 repeat
  // setters 0 to 5. A repeat writes the same values, which keeps the result independent of the
  // order of the threads.
  std::vector<std::function<Result<void>()>> setters = {
      [&] { return device_config_set_branch(store(), "b1", "Main"); },
      [&] { return set_device_station(store(), "s1"); },
      [&] { return set_device_printer(store(), "10.0.0.9", 9100, "star"); },
      [&] { return set_device_printer_bt(store(), "AA", "P"); },
      [&] { return set_device_printer_paper(store(), 384); },
      [&] { return set_device_printer_transport(store(), "bluetooth"); },
      [&] { return set_device_receipt_stub(store(), false); },
      [&] { return set_device_receipt_get_velto(store(), false); },
      [&] { return set_device_scan_camera(store(), "front"); },
      [&]() -> Result<void> {
        // This setter returns the parsed address, so its result is reduced to success or error to
        // fit the list's type.
        auto r = set_device_lan_hub(store(), "hub:1");
        if (!r) return fail(std::move(r.error()));
        return {};
      },
  };
  for (int round = 0; round < 5; ++round) {
    // Without this, values left by the previous round would hide a change lost in this one.
    ASSERT_TRUE(clear_device_config(store()));
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
      // i is captured by value because the loop goes on changing it while the thread runs; the
      // setters are captured by reference and outlive the threads, which are joined below.
      threads.emplace_back([&, i] { EXPECT_TRUE(setters[static_cast<std::size_t>(i) % setters.size()]()); });
    }
    // All writers must have finished before the load, or a change still under way would look lost.
    for (auto& t : threads) t.join();
    const DeviceConfig c = device_config_load(store());
    EXPECT_EQ(c.branch_id, "b1");
    EXPECT_EQ(c.station_id, "s1");
    EXPECT_EQ(c.printer_host, "10.0.0.9");
    EXPECT_EQ(c.printer_bt_name, "P");
    EXPECT_EQ(c.printer_paper_dots, 384u);
    EXPECT_EQ(c.printer_transport, "bluetooth");
    // The setter says whether to show the stub and the config stores whether to hide it, so false
    // is stored as true.
    EXPECT_TRUE(c.hide_receipt_stub);
    EXPECT_TRUE(c.hide_receipt_get_velto);
    EXPECT_EQ(c.scan_camera, "front");
    EXPECT_EQ(c.lan_hub, "hub:1");
  }
  ASSERT_TRUE(clear_device_config(store()));
  EXPECT_EQ(device_config_load(store()).branch_id, std::nullopt);
  // The view reports configured as false once the branch is gone.
  EXPECT_FALSE(device_config_view(store()).configured);
}

}  // namespace
}  // namespace velto::session

namespace velto::session {
namespace {

// The rows run through the conditions in order of precedence: a device without a branch or under
// reconfiguration goes to setup whoever is signed in, then a missing session goes to login, then
// the role decides. Just for the teller does the till choose between order and openTill.
TEST(RouteDecisionTest, FirstConditionThatHolds) {
  auto signed_in = [](std::string role) {
    SessionState s;
    s.snapshot.user_id = "u1";
    s.snapshot.role = std::move(role);
    return std::optional<SessionState>(s);
  };
  const DeviceConfig bound{.branch_id = "b1"};
  // Branch, session and open till are all in place in the row that uses this, so the flag alone
  // sends it to setup.
  const DeviceConfig reconfiguring{.branch_id = "b1", .reconfiguring = true};
  struct Case {
    const char* what;
    DeviceConfig config;
    std::optional<SessionState> session;
    bool till_open;
    AppRoute expected;
  } cases[] = {
      {"fresh, nobody", DeviceConfig{}, std::nullopt, false, AppRoute::deviceSetup},
      {"reconfiguring, teller with a till", reconfiguring, signed_in("teller"), true, AppRoute::deviceSetup},
      {"bound, nobody", bound, std::nullopt, false, AppRoute::login},
      {"kitchen", bound, signed_in("kitchen"), false, AppRoute::deviceSetup},
      {"waiter with a till", bound, signed_in("waiter"), true, AppRoute::waiterTickets},
      {"teller, own till open", bound, signed_in("teller"), true, AppRoute::order},
      {"teller, no own open till", bound, signed_in("teller"), false, AppRoute::openTill},
  };
  for (const Case& c : cases) {
    // Asked without the till flag, as a caller must do to learn whether it has to look the till up
    // before routing.
    const bool asked = route_asks_own_till(c.config, c.session);
    const AppRoute route = route_decision(c.config, c.session, c.till_open);
    EXPECT_EQ(route, c.expected) << c.what;
    // The two functions must agree: the till is asked for exactly when the route is order or
    // openTill. A waiter with an open till still gets waiterTickets, so no question is needed
    // there.
    EXPECT_EQ(asked, c.expected == AppRoute::order || c.expected == AppRoute::openTill) << c.what;
  }
}

}  // namespace
}  // namespace velto::session
