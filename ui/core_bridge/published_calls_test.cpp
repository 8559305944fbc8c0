// The published cart calls and records as the bridge client writes and reads them, checked against
// byte layouts written out here by hand: each call's number and its arguments after the handle,
// a reply's bytes, and the till report's and the device configuration's fields in their order. A
// renumbered call, an argument moved or a field added anywhere in a record fails here, whatever
// the manifest says.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/testing/fake_core.h"
#include "core_bridge/velto_core_start.h"

namespace velto::ui::core_bridge {
namespace {

using testing::wait;

// Bytes in wire form, written by hand: little-endian integers, a text as its byte count (int32)
// and its UTF-8 bytes, an optional as a 0 or 1 byte and the value, a list as its count and items.
class Bytes {
 public:
  Bytes& u8(int v) {
    out_.append(static_cast<char>(v));
    return *this;
  }
  Bytes& i32(std::int32_t v) { return little(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)), 4); }
  Bytes& u16(std::uint16_t v) { return little(v, 2); }
  Bytes& u32(std::uint32_t v) { return little(v, 4); }
  Bytes& i64(std::int64_t v) { return little(static_cast<std::uint64_t>(v), 8); }
  Bytes& text(const char* s) {
    const QByteArray utf8(s);
    i32(static_cast<std::int32_t>(utf8.size()));
    out_.append(utf8);
    return *this;
  }
  Bytes& none() { return u8(0); }
  Bytes& some() { return u8(1); }
  Bytes& flag(bool v) { return u8(v ? 1 : 0); }
  Bytes& empty_list() { return i32(0); }
  const QByteArray& bytes() const { return out_; }

 private:
  Bytes& little(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  QByteArray out_;
};

// Handle 7, as the fake core hands it out, comes before every method's arguments.
Bytes after_handle() { return Bytes().i64(7); }

class PublishedCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VeltoCore::stop();
    CoreBridge::instance().reset_for_testing();
    ASSERT_FALSE(CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE)));
    auto made = wait(VeltoCore::start(VeltoConfig{}));
    ASSERT_TRUE(made && made->ok());
    core = VeltoCore::current();
  }
  void TearDown() override {
    VeltoCore::stop();
    CoreBridge::instance().reset_for_testing();
  }
  QByteArray last_args() const {
    const FakeCoreStats s = fake.stats();
    return QByteArray(reinterpret_cast<const char*>(s.last_args), s.last_args_len);
  }

  testing::FakeCoreLibrary fake{VELTO_FAKE_CORE};
  CoreHandle core;
};

// Each call by its number with its arguments in their order; a list of lines answers it (here the
// empty list: an ok byte and a count of 0).
TEST_F(PublishedCallsTest, TheCartsSingleChangesGoOutByTheirNumbersWithTheirArguments) {
  AddonSelection oat;
  oat.addon_item_id = QStringLiteral("oat");
  oat.qty = 2;
  ComboPickInput pick;
  pick.slot_id = QStringLiteral("s1");
  pick.menu_item_id = QStringLiteral("i9");
  pick.quantity = 1;
  const std::optional<QString> t1 = QStringLiteral("T1");
  const std::optional<QString> walk_in;
  // A combo pick: slot id, item id, size label, quantity, add-ons, optional field ids, notes.
  const auto pick_bytes = [](Bytes b) -> Bytes {
    b.text("s1").text("i9").none().i64(1).empty_list().empty_list().none();
    return b;
  };
  struct Case {
    const char* name;
    std::int32_t number;
    std::function<QFuture<Reply<QList<CartLineView>>>()> send;
    QByteArray args;
  } cases[] = {
      {"cart_add_combo", 32, [&] { return api::cart_add_combo(core, t1, QStringLiteral("c1"), {pick}, 2, std::nullopt); },
       pick_bytes(after_handle().some().text("T1").text("c1").i32(1)).i64(2).none().bytes()},
      {"cart_add_configured", 33,
       [&] {
         return api::cart_add_configured(core, walk_in, QStringLiteral("latte"), QStringLiteral("L"), {oat},
                                         {QStringLiteral("sugar")}, 1, QStringLiteral("hot"));
       },
       after_handle().none().text("latte").some().text("L").i32(1).text("oat").i64(2).i32(1).text("sugar").i64(1)
           .some().text("hot").bytes()},
      {"cart_apply_deal", 35, [&] { return api::cart_apply_deal(core, t1, QStringLiteral("d1")); },
       after_handle().some().text("T1").text("d1").bytes()},
      {"cart_remove", 55, [&] { return api::cart_remove(core, t1, QStringLiteral("k1")); },
       after_handle().some().text("T1").text("k1").bytes()},
      {"cart_remove_deal", 56, [&] { return api::cart_remove_deal(core, walk_in, QStringLiteral("a1")); },
       after_handle().none().text("a1").bytes()},
      {"cart_replace_combo", 57,
       [&] { return api::cart_replace_combo(core, t1, QStringLiteral("k1"), QStringLiteral("c1"), {pick}, 1, std::nullopt); },
       pick_bytes(after_handle().some().text("T1").text("k1").text("c1").i32(1)).i64(1).none().bytes()},
      {"cart_replace_configured", 58,
       [&] {
         return api::cart_replace_configured(core, t1, QStringLiteral("k1"), QStringLiteral("latte"), std::nullopt, {},
                                             {}, 3, std::nullopt);
       },
       after_handle().some().text("T1").text("k1").text("latte").none().empty_list().empty_list().i64(3).none().bytes()},
      {"cart_restore_removed", 59, [&] { return api::cart_restore_removed(core, walk_in); }, after_handle().none().bytes()},
      {"cart_set_qty", 66, [&] { return api::cart_set_qty(core, t1, QStringLiteral("k1"), 4); },
       after_handle().some().text("T1").text("k1").i64(4).bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.reply(Bytes().u8(0).empty_list().bytes());
    const auto reply = wait(c.send());
    ASSERT_TRUE(reply && reply->ok());
    EXPECT_TRUE(reply->value().isEmpty());
    EXPECT_EQ(fake.stats().last_function, c.number);
    EXPECT_EQ(last_args(), c.args);
  }

  // take_deal_notices (292): the cart's context, and the notices as a list of texts.
  fake.reply(Bytes().u8(0).i32(1).text("Deal 1 no longer applies").bytes());
  const auto notices = wait(api::take_deal_notices(core, t1));
  ASSERT_TRUE(notices && notices->ok());
  EXPECT_EQ(notices->value(), QList<QString>{QStringLiteral("Deal 1 no longer applies")});
  EXPECT_EQ(fake.stats().last_function, 292);
  EXPECT_EQ(last_args(), after_handle().some().text("T1").bytes());
}

// The till report's 39 fields in their order, written by hand: the bytes read into the record
// with nothing left over, and the record writes the same bytes back.
TEST(PublishedRecordsTest, TheTillReportIsItsThirtyNineFieldsInOrder) {
  Bytes b;
  b.text("Mona").text("2026-03-01T08:00:00Z").none().text("2026-03-01T12:00:00+00:00")  // 1-4
      .flag(true).i64(25040).i64(20000).flag(false).none().none().none()            // 5-11
      .i64(5040).i64(4540).i64(4500).i64(500).i64(500).i64(1).i64(0)                // 12-18
      .i64(620).i64(0).i64(0).i64(0)                                                 // 19-22
      .i64(-300).i64(200).i64(500)                                                   // 23-25
      .empty_list().empty_list().flag(false).some().text("D49").some().i64(1).some().i64(53)  // 26-31
      .empty_list().none().none().none().none().flag(false).text("legacy").empty_list();   // 32-39
  WireReader r(b.bytes());
  TillReportView report;
  ASSERT_TRUE(get(r, report)) << r.error().toStdString();
  EXPECT_EQ(r.left(), 0) << "the record is exactly these fields";
  EXPECT_EQ(report.teller_name, QStringLiteral("Mona"));
  EXPECT_EQ(report.expected_cash_minor, 25040);
  EXPECT_EQ(report.opening_cash_minor, 20000);
  EXPECT_EQ(report.total_payments_minor, 5040);
  EXPECT_EQ(report.voided_amount_minor, 4500);
  EXPECT_EQ(report.refunds_issued_count, 1);
  EXPECT_EQ(report.total_tax_minor, 620);
  EXPECT_EQ(report.cash_movements_net_minor, -300);
  EXPECT_EQ(report.cash_movements_in_minor, 200);
  EXPECT_EQ(report.cash_movements_out_minor, 500);
  EXPECT_EQ(report.device_code, QStringLiteral("D49"));
  EXPECT_EQ(report.order_number_last, 53);
  EXPECT_EQ(report.verification, QStringLiteral("legacy"));
  WireWriter w;
  put(w, report);
  EXPECT_EQ(w.take(), b.bytes());
}

// The device configuration's 16 fields in their order: what a terminal signed in on before is,
// is not among them.
TEST(PublishedRecordsTest, TheDeviceConfigurationIsItsSixteenFieldsInOrder) {
  Bytes b;
  b.some().text("b1").some().text("Zamalek").none().some().text("10.0.0.9").some().u16(9100)  // 1-5
      .some().text("epson").some().text("lan").none().none().some().u32(576)                // 6-10
      .flag(false).none().some().text("back").flag(true).flag(false).flag(true);            // 11-16
  WireReader r(b.bytes());
  DeviceConfigView config;
  ASSERT_TRUE(get(r, config)) << r.error().toStdString();
  EXPECT_EQ(r.left(), 0) << "the record is exactly these fields";
  EXPECT_EQ(config.branch_name, QStringLiteral("Zamalek"));
  EXPECT_EQ(config.printer_port, quint16{9100});
  EXPECT_EQ(config.printer_paper_dots, quint32{576});
  EXPECT_EQ(config.scan_camera, QStringLiteral("back"));
  EXPECT_TRUE(config.show_receipt_stub);
  EXPECT_FALSE(config.show_receipt_get_velto);
  EXPECT_TRUE(config.is_bound);
  WireWriter w;
  put(w, config);
  EXPECT_EQ(w.take(), b.bytes());
}

}  // namespace
}  // namespace velto::ui::core_bridge
