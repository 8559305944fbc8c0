#include "core/session/device_settings.h"

#include <gtest/gtest.h>

#include "core/schema/migrate.h"
#include "core/session/core_version.h"
#include "core/session/offline_pin.h"
#include "core/session/session_replace.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::session {
namespace {

TEST(LanHubAddressTest, TheLastColonSplitsHostAndPortAndIpv6TakesItsPortInBrackets) {
  const std::pair<std::string_view, LanHubAddress> cases[] = {
      {"10.0.0.5", {"10.0.0.5", 47600}},      {"10.0.0.5:8080", {"10.0.0.5", 8080}},
      {"10.0.0.5:", {"10.0.0.5", 47600}},     {"10.0.0.5:99999", {"10.0.0.5", 47600}},
      {"10.0.0.5:abc", {"10.0.0.5", 47600}},  {"till-2.local:+9000", {"till-2.local", 9000}},
      {"fe80::1", {"fe80::1", 47600}},        {"fe80::1:9000", {"fe80::1:9000", 47600}},
      {"[fe80::1]:9000", {"fe80::1", 9000}},  {"[fe80::1]", {"fe80::1", 47600}},
      {"[fe80::1]:x", {"fe80::1", 47600}},
      {"hub:+81", {"hub", 81}},               {"hub:+", {"hub", 47600}},
      {"hub:-81", {"hub", 47600}},            {"hub:65535", {"hub", 65535}},
      {"hub:65536", {"hub", 47600}},          {"hub:8 0", {"hub", 47600}},
      {"", {"", 47600}},
  };
  for (const auto& [setting, want] : cases) EXPECT_EQ(parse_lan_hub_address(setting), want) << setting;
}

TEST(CoreVersionTest, VersionGreetingAndActivationRefusal) {
  EXPECT_EQ(core_version_text(), "0.1.0");
  EXPECT_EQ(hello("x"), "Velto core v0.1.0 says hello, x");
  EXPECT_EQ(invalid_activation_code_error().display(), "invalid: activation_code: activation code not valid");
}

TEST(DeviceSettingsTest, TheViewShowsConfiguredOnlyWithABranchAndNoReconfiguration) {
  DeviceConfig config{.branch_id = "b1", .printer_host = "10.0.0.9", .printer_port = 9100, .hide_receipt_stub = true};
  DeviceConfigView view = device_config_view(config);
  EXPECT_TRUE(view.configured);
  EXPECT_FALSE(view.show_receipt_stub);
  EXPECT_TRUE(view.show_receipt_get_velto);
  EXPECT_EQ(view.printer_port, 9100);
  config.reconfiguring = true;
  EXPECT_FALSE(device_config_view(config).configured);
  EXPECT_FALSE(device_config_view(DeviceConfig{.station_id = "s1"}).configured);

  velto::testing::ManualClock clock;
  velto::testing::TempDir dir;
  auto store = schema::open_store(dir.file("store.db"), clock).value();
  ASSERT_TRUE(device_config_save(*store, DeviceConfig{.branch_id = "b1", .printer_host = "10.0.0.9",
                                                      .hide_receipt_stub = true, .hide_receipt_get_velto = true}));
  EXPECT_TRUE(device_config_view(*store).configured);
  ASSERT_TRUE(clear_device_config(*store));
  EXPECT_EQ(device_config_view(*store), DeviceConfigView{});  // no branch or printer, both parts shown
  EXPECT_FALSE(device_config_view(*store).configured);
}

// Someone has signed in here once a session was put in force; a sign-out leaves it so, and a
// terminal only set up has had none.
TEST(DeviceSettingsTest, TheViewTellsWhetherAnyoneHasSignedInHere) {
  velto::testing::ManualClock clock;
  velto::testing::TempDir dir;
  auto store = schema::open_store(dir.file("store.db"), clock).value();
  ASSERT_TRUE(device_config_save(*store, DeviceConfig{.branch_id = "b1"}));
  EXPECT_FALSE(device_config_view(*store).signed_in_before);
  SessionSlot slot;
  SessionState mona;
  mona.snapshot.user_id = "2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d";
  ASSERT_TRUE(replace_session(*store, slot, mona, false, {}));
  EXPECT_TRUE(device_config_view(*store).signed_in_before);
  ASSERT_TRUE(replace_session(*store, slot, std::nullopt, false, {}));
  EXPECT_TRUE(device_config_view(*store).signed_in_before) << "signed out, she has still been here";
  EXPECT_TRUE(device_config_view(*store).configured);

  // A store from before the mark: the staff list an online sign-in kept tells the same.
  auto older = schema::open_store(dir.file("older.db"), clock).value();
  ASSERT_TRUE(older->kv_set(kOfflineBundleKey, R"({"org_id":"0b4f6d2e-1c3a-4e5f-8a9b-0c1d2e3f4a5b","users":[]})"));
  EXPECT_TRUE(device_config_view(*older).signed_in_before);
}

// The manager's e-mail set-up signs in (her session, the staff list), binds the terminal to a
// branch and leaves: nobody has signed in on it for its tellers yet. Binding the branch it
// already has (the end of a reconfiguration left as it was) keeps what was.
TEST(DeviceSettingsTest, AnEmailSetUpLeavesATerminalNobodyHasSignedInOn) {
  velto::testing::ManualClock clock;
  velto::testing::TempDir dir;
  auto store = schema::open_store(dir.file("store.db"), clock).value();
  SessionSlot slot;
  SessionState manager;
  manager.snapshot.user_id = "3e7c9051-4f6d-4182-9dce-3f4a5b6c7d8e";
  ASSERT_TRUE(replace_session(*store, slot, manager, false, {}));
  ASSERT_TRUE(store->kv_set(kOfflineBundleKey, R"({"org_id":"0b4f6d2e-1c3a-4e5f-8a9b-0c1d2e3f4a5b","users":[]})"));
  ASSERT_TRUE(device_config_set_branch(*store, "b1", "Zamalek"));
  ASSERT_TRUE(replace_session(*store, slot, std::nullopt, false, {}));
  EXPECT_FALSE(device_config_view(*store).signed_in_before);
  EXPECT_TRUE(device_config_view(*store).configured);

  SessionState mona;
  mona.snapshot.user_id = "2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d";
  ASSERT_TRUE(replace_session(*store, slot, mona, false, {}));
  ASSERT_TRUE(replace_session(*store, slot, std::nullopt, false, {}));
  ASSERT_TRUE(device_config_set_branch(*store, "b1", "Zamalek"));
  EXPECT_TRUE(device_config_view(*store).signed_in_before) << "the same branch again: she has been here";
}

}  // namespace
}  // namespace velto::session
