#include "core/session/device_config.h"

#include <gtest/gtest.h>

namespace velto::session {
namespace {

TEST(DeviceConfigTest, ReconfigurationKeepsTheHardwareAndDropsTheBranch) {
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

  DeviceConfig want = set;
  want.branch_id.reset();
  want.branch_name.reset();
  want.station_id.reset();
  want.lan_hub.reset();
  want.reconfiguring = false;
  EXPECT_EQ(device_config_kept_on_reconfigure(set), want);
  EXPECT_EQ(set.branch_id, "b1");  // the argument is left as it was

  DeviceConfig no_printer;
  no_printer.branch_id = "b1";
  no_printer.reconfiguring = true;
  EXPECT_EQ(device_config_kept_on_reconfigure(no_printer), DeviceConfig{});
}

}  // namespace
}  // namespace velto::session
