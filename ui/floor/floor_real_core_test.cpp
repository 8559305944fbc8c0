// The Floor tab's seating through the real libvelto_core.so (the real-core harness, the branch's
// tables served by the cloud stand-in's floor and its change feed): T2 shows free, before T10; seating it with two covers
// from the floor shows it seated for two, and the order screen is asked for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "floor/floor_controller.h"
#include "order/order_notifier.h"
#include "frame/providers.h"
#include "testing/fake_floor.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "real_core.h"
#endif

namespace velto::ui::floor {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::core_bridge::testing::wait;
using ::velto::ui::testing::RealCore;
namespace api = ::velto::ui::core_bridge::api;

constexpr const char* kSeatT2 = "5c000000-0000-4000-8000-000000000002";
constexpr const char* kSeatT10 = "5c000000-0000-4000-8000-000000000010";

// A free table of the branch as the service sends it (its id a UUID, as the core keeps it).
std::string table_json(const char* id, const char* label, int seats) {
  return std::string(R"({"id":")") + id + R"(","branch_id":")" + RealCore::kBranch + R"(","label":")" + label +
         R"(","seats":)" + std::to_string(seats) + R"(,"status":"free","is_active":true,"shape":"square"})";
}

std::string change_of(const char* id, const std::string& table, int seq) {
  return R"({"data":)" + table + R"(,"id":")" + id + R"(","op":"upsert","seq":)" + std::to_string(seq) +
         R"(,"type":"floor_table"})";
}

// Runs the event loop until `done` holds, each step waiting for the order notifier's next change
// (at most ten seconds of the core's work for one).
template <class F>
bool settle_until(order::OrderNotifier& order, F done) {
  while (!done()) {
    QSignalSpy changed(&order, &order::OrderNotifier::changed);
    if (!changed.wait(10000)) return done();
  }
  return true;
}

const TableItem* row_of(const FloorController& floor, const QString& id) {
  for (const TableItem& t : floor.list()->rows())
    if (t.id == id) return &t;
  return nullptr;
}

TEST(FloorRealCore, SeatingT2WithTwoCoversFromTheFloor) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
  const std::string t10 = table_json(kSeatT10, "T10", 2), t2 = table_json(kSeatT2, "T2", 4);
  // The service's floor, on its endpoints (the floor refresh) and in the change feed the sign-in reads.
  velto::testing::FakeFloor fake_floor;
  fake_floor.serve(real.cloud(), "");
  fake_floor.set_tables("[" + t10 + "," + t2 + "]");
  real.cloud().script("POST", "/sync/pull",
                      velto::testing::Reply{.status = 200,
                                            .body = R"({"changes":[)" + change_of(kSeatT10, t10, 1) + "," +
                                                    change_of(kSeatT2, t2, 2) +
                                                    R"(],"full":true,"has_more":false,"next":2,"server_time":"2026-03-01T12:00:00Z"})"});
  ASSERT_TRUE(real.sign_in()) << real.last_error().toStdString();
  auto pulled = wait(api::sync_now(real.core()));
  ASSERT_TRUE(pulled && pulled->ok()) << (pulled && pulled->error() ? pulled->error()->text_form().toStdString() : "");

  frame::SharedState shared;
  order::OrderNotifier order(real.core(), &shared);
  FloorController floor;
  floor.set_phone(true);
  QSignalSpy opened(&floor, &FloorController::orderRequested);
  floor.set_shared(&shared);
  const QString id_t2 = QLatin1String(kSeatT2), id_t10 = QLatin1String(kSeatT10);
  ASSERT_TRUE(settle_until(order, [&] { return row_of(floor, id_t2) && row_of(floor, id_t10); }));
  EXPECT_EQ(row_of(floor, id_t2)->urgency, "free");
  EXPECT_EQ(floor.list()->rows().first().label, "T2");  // before T10

  floor.perform("seat", id_t2, 2, true);
  ASSERT_TRUE(opened.count() == 1 || opened.wait(10000));
  EXPECT_EQ(opened[0][0].toString(), id_t2);
  ASSERT_TRUE(settle_until(order, [&] { return row_of(floor, id_t2) && row_of(floor, id_t2)->urgency == "seated"; }));
  EXPECT_EQ(row_of(floor, id_t2)->covers, 2);
  EXPECT_EQ(row_of(floor, id_t10)->urgency, "free");
}
#else
TEST(FloorRealCore, SeatingT2WithTwoCoversFromTheFloor) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::floor
