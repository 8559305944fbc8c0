// The bill page through the real libvelto_core.so (the real-core harness) on a FakeCloud: a table's
// fired round on its bill page, and a void the core refuses (the user is denied voids) in the
// language of the screen, Arabic on an Arabic screen and English on an English one, never the
// refusal's English detail.
#include <gtest/gtest.h>

#include <algorithm>

#include <QSignalSpy>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "design_system/toasts.h"
#include "order/order_notifier.h"
#include "frame/providers.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "floor/bill_notifier.h"
#include "real_core.h"
#include "testing/fake_floor.h"
#endif

namespace velto::ui::floor {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::has_arabic;
using ::velto::ui::testing::RealCore;
using ::velto::ui::testing::settle_until;

TEST(BillRealCore, ARefusedVoidSpeaksTheScreensLanguage) {
  for (const char* language : {"ar", "en"}) {
    // The language is given when the core starts, so each pass runs its own core and signs in
    // again.
    RealCore real;
    ASSERT_TRUE(real.start(QString::fromLatin1(language)).valid());
    // The sign-in takes a permission override that denies deleting open tickets; the void below
    // must run into it.
    ASSERT_TRUE(real.sign_in("waiter", R"([{"resource":"open_tickets","action":"delete","granted":false}])"))
        << real.last_error().toStdString();
    frame::SharedState shared;
    order::OrderNotifier order(real.core(), &shared);
    BillNotifier bill;
    bill.set_shared(&shared);
    // This test fires no ticket under this id: the void goes out by the id alone and is expected
    // to fail on the permission.
    bill.set_ticket_id(QStringLiteral("6d000000-0000-4000-8000-000000000001"));
    QSignalSpy closed(&bill, &BillNotifier::closeRequested);
    // The toast notifier is a singleton, so a toast from earlier may still be showing. Its id is
    // kept to prove that the void raised a new one.
    const auto before = AppToastNotifier::instance()->current();
    bill.voidBill(QStringLiteral("Mistake"));
    // A refused void closes the page too, so this signal means the void was answered, not that it
    // succeeded. The toast tells the two apart.
    ASSERT_TRUE(settle_until([&] { return closed.count() == 1; })) << language;
    const auto toast = AppToastNotifier::instance()->current();
    ASSERT_TRUE(toast.has_value()) << language;
    EXPECT_NE(before ? before->id : -1, toast->id) << language;
    EXPECT_EQ(has_arabic(toast->message), QLatin1String(language) == QLatin1String("ar")) << toast->message.toStdString();
    // The Arabic check cannot catch raw English detail in the English pass, so it is ruled out
    // here for both languages.
    EXPECT_FALSE(toast->message.contains(QStringLiteral("tickets.void"))) << toast->message.toStdString();
    // Dismissed so that the next language's pass does not start with this toast as the current
    // one.
    AppToastNotifier::instance()->dismiss(toast->id);
  }
}

namespace api = ::velto::ui::core_bridge::api;
namespace cb = ::velto::ui::core_bridge;
using ::velto::ui::core_bridge::testing::wait;
// The same id goes into the served floor, the commands and the lookup below; they must agree or
// the table is never found.
constexpr const char* kT2 = "5c000000-0000-4000-8000-000000000002";

// Asks the core for the floor afresh on each call, so it can be polled. A missing reply, a failed
// one and a floor without T2 all give nullopt.
std::optional<cb::FloorTableStateView> table_t2(const cb::CoreHandle& core) {
  auto floor = wait(api::floor_layout(core));
  if (!floor || !floor->ok()) return std::nullopt;
  for (const auto& t : floor->value().tables) {
    if (t.id == QLatin1String(kT2)) return t;
  }
  return std::nullopt;
}

// Text for a failed assertion. It is empty both when no reply came and when the reply carries no
// error, so a blank message after a failure points to a missing reply.
template <class T>
std::string error_of(const T& reply) {
  return reply && reply->error() ? reply->error()->text_form().toStdString() : std::string();
}

// T2 (from the service's floor) seated with two guests and two items fired: the bill page shows
// them as its round 1, titled by the table. A branch manager holding the void grant voids it: the
// page closes and T2 is free again.
TEST(BillRealCore, TheBillPageShowsTheFiredTablesRoundOneAndItsVoidFreesTheTable) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  // One JSON row feeds both the floor endpoints and the change feed, so the two cannot disagree
  // about T2.
  const std::string table = std::string(R"({"id":")") + kT2 + R"(","branch_id":")" + RealCore::kBranch +
                            R"(","label":"T2","seats":4,"status":"free","is_active":true,"shape":"square"})";
  // The service's floor, on its endpoints and in the change feed the sign-in's pull reads.
  velto::testing::FakeFloor fake_floor;
  fake_floor.serve(real.cloud(), "");
  fake_floor.set_tables("[" + table + "]");
  // Scripted before the sign-in, whose pull reads it. The feed is a single upsert with has_more
  // false, so one reply holds all of it.
  real.cloud().script("POST", "/sync/pull",
                      velto::testing::Reply{.status = 200,
                                            .body = R"({"changes":[{"data":)" + table + R"(,"id":")" + kT2 +
                                                    R"(","op":"upsert","seq":1,"type":"floor_table"}],"full":true,)"
                                                    R"("has_more":false,"next":1,"server_time":"2026-03-01T12:00:00Z"})"});
  ASSERT_TRUE(real.sign_in("branch_manager", std::string("[") + RealCore::kBillVoidGrant + "]"))
      << real.last_error().toStdString();
  auto pulled = wait(api::sync_now(real.core()));
  ASSERT_TRUE(pulled && pulled->ok()) << error_of(pulled);
  // The floor is polled until T2 can be read back, since the seating below needs the table in the
  // core.
  ASSERT_TRUE(settle_until([&] { return table_t2(real.core()).has_value(); })) << "the floor plan came";
  // From here the service is busy: what the terminal sends stays queued.
  real.cloud().script("POST", "/sync/replay", velto::testing::Reply{.status = 503, .body = R"({"error":"busy"})"});

  const QString t2 = QLatin1String(kT2);
  auto seated = wait(api::seat_table(real.core(), t2, 2));
  ASSERT_TRUE(seated && seated->ok()) << error_of(seated);
  // Two different items, for the two lines expected in the round below.
  for (const char* item : {"4b000000-0000-4000-8000-000000000001", "4b000000-0000-4000-8000-000000000002"}) {
    auto added = wait(api::cart_add(real.core(), t2, QLatin1String(item), QStringLiteral("Soup"), 450));
    ASSERT_TRUE(added && added->ok()) << error_of(added);
  }
  // The service answers replays with 503 by now, so the ticket and its id have to come from the
  // core itself. The bill page then follows that id.
  auto fired = wait(api::fire_ticket(real.core(), t2, std::nullopt, std::nullopt, 2, std::nullopt, std::nullopt));
  ASSERT_TRUE(fired && fired->ok()) << error_of(fired);

  // Declared before the notifiers that are given its address, so it is destroyed after them.
  frame::SharedState shared;
  order::OrderNotifier order(real.core(), &shared);
  BillNotifier bill;
  bill.set_shared(&shared);
  bill.set_ticket_id(fired->value().ticket_id);
  order.facts()->load_floor();
  order.facts()->load_open_tickets();
  // The bill comes from the open tickets and its label from the floor, two separate loads. Waiting
  // for found() alone could let the title be read before the label is there.
  ASSERT_TRUE(settle_until([&] { return bill.found() && bill.has_table_label(); })) << "the bill is open on T2";
  EXPECT_EQ(bill.title(), QStringLiteral("T2"));
  ASSERT_EQ(bill.rounds().size(), 1);
  const QVariantMap round = bill.rounds()[0].toMap();
  EXPECT_EQ(round.value(QStringLiteral("number")).toInt(), 1);
  EXPECT_EQ(round.value(QStringLiteral("lines")).toList().size(), 2);

  QSignalSpy closed(&bill, &BillNotifier::closeRequested);
  bill.voidBill(QStringLiteral("Mistake"));
  ASSERT_TRUE(settle_until([&] { return closed.count() == 1; })) << "the void was answered";
  const auto toast = AppToastNotifier::instance()->current();
  // The close alone would also follow a refusal, so a danger toast must be absent. The message is
  // streamed on failure alone, and a failure implies that the toast has a value.
  EXPECT_FALSE(toast && toast->tone == QStringLiteral("danger")) << toast->message.toStdString();
  // The bill disappears once the open bills are read again, which may come after the close
  // request, hence a second wait.
  ASSERT_TRUE(settle_until([&] { return !bill.found(); })) << "the bill left the open bills";
  // Read from the core rather than from the page's shared facts, so it checks the stored table. An
  // empty occupied_since shows that the seating was cleared along with the status.
  const auto freed = table_t2(real.core());
  ASSERT_TRUE(freed.has_value());
  EXPECT_EQ(freed->status, QStringLiteral("free"));
  EXPECT_FALSE(freed->occupied_since.has_value());
}

// The floor's refusals as the core sends them, field and all, read in the screen's language: on an
// Arabic screen Arabic with no English word, on an English one the catalog's English, never the
// core's own words.
TEST(BillRealCore, TheFloorsRefusalsReadInTheScreensLanguage) {
  using ::velto::ui::core_bridge::VeltoError;
  // Field and detail pairs. "table is taken by Bill h2" carries a name inside the sentence and
  // stands beside the plain "table is taken", and the refusal about the changed floor has no field
  // at all.
  const VeltoError refusals[] = {
      VeltoError::validation(QStringLiteral("table_id"), QStringLiteral("table is not in this branch")),
      VeltoError::validation(QStringLiteral("table_id"), QStringLiteral("table is taken by Bill h2")),
      VeltoError::validation(QStringLiteral("table_id"), QStringLiteral("table is taken")),
      VeltoError::validation(QStringLiteral("ticket_id"), QStringLiteral("no bill to attach to")),
      VeltoError::validation(QStringLiteral("draft"), QStringLiteral("held order is already parked")),
      VeltoError::validation(QStringLiteral("table_id"), QStringLiteral("table needs clearing first")),
      VeltoError::validation(QString(), QString::fromUtf8("the floor changed \xE2\x80\x94 nothing was moved")),
      VeltoError::validation(QStringLiteral("booking_id"), QStringLiteral("this booking was already seated at another table")),
      VeltoError::validation(QStringLiteral("transfer"), QStringLiteral("transfer is already done")),
      VeltoError::validation(QStringLiteral("table_id"), QStringLiteral("the party asked for a different table")),
  };
  // True for an ASCII letter; digits and punctuation do not count. "2" passes as free of Latin,
  // while "h2" does not because of its h, so that bill name may not show on the Arabic screen.
  const auto has_latin = [](const QString& t) {
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); });
  };
  for (const char* language : {"ar", "en"}) {
    RealCore real;
    ASSERT_TRUE(real.start(QString::fromLatin1(language)).valid());
    frame::SharedState shared;
    order::OrderNotifier order(real.core(), &shared);
    const bool arabic = QLatin1String(language) == QLatin1String("ar");
    for (const VeltoError& e : refusals) {
      // Nothing is provoked in the core here: the errors built above go straight to the text
      // lookup.
      const QString shown = order.error_text(e);
      SCOPED_TRACE(e.detail.toStdString() + " in " + language + ": " + shown.toStdString());
      // Comparing the end catches both "table is taken" alone and the same words after a field
      // prefix.
      EXPECT_FALSE(shown.endsWith(e.detail)) << "the core's words, alone or after their field";
      // The generic message would pass the language checks below, so falling back to it has to
      // fail here.
      EXPECT_NE(shown, order.tr(QStringLiteral("err.generic")));
      // A text starting with "err." would be a catalog key shown in place of its translation.
      EXPECT_FALSE(shown.startsWith(QStringLiteral("err.")));
      EXPECT_EQ(has_arabic(shown), arabic);
      if (arabic) {
        EXPECT_FALSE(has_latin(shown));
      }
    }
  }
}
#else
// Without the core library the same three test names are registered as skipped, so a run reports
// them instead of silently lacking them. A test added or renamed above needs its twin here.
TEST(BillRealCore, TheFloorsRefusalsReadInTheScreensLanguage) { GTEST_SKIP() << "the core library is not built here"; }
TEST(BillRealCore, TheBillPageShowsTheFiredTablesRoundOneAndItsVoidFreesTheTable) { GTEST_SKIP() << "the core library is not built here"; }
TEST(BillRealCore, ARefusedVoidSpeaksTheScreensLanguage) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::floor
