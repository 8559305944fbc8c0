/*
 * Tests the report queue in three layers: the table statements, the pure delay functions and whole
 * upload passes against a fake server. A manual clock drives the store and the passes, so due
 * times are compared exactly and move only when a test advances them. The upload tests script
 * replies, run a pass, then check both the rows left behind and the requests the server logged.
 */
#include "core/schema/migrate.h"
#include "core/obs/report_queue.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/store/store.h"
#include "testing/fake_cloud.h"
#include "testing/manual_clock.h"

namespace velto::obs {
namespace {

using namespace std::chrono_literals;
using testing::FakeCloud;
using testing::ManualClock;
using testing::Reply;

class ReportQueueTest : public ::testing::Test {
 protected:
  ManualClock clock;
  // Opened with the clock, so the clock must be declared first: members are built in declaration
  // order and destroyed in reverse.
  std::shared_ptr<store::Store> store = schema::open_store("", clock).value();
  // Fixed at the start of the test; after advancing the clock, tests read the time again.
  const std::int64_t now = clock.now_unix_millis();

  std::int64_t insert(std::string envelope, std::int64_t created_at) {
    return sentry_outbox_insert(*store, envelope, created_at).value();
  }
  // (id, attempts, next_attempt_at) of every row, by id.
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> rows() {
    auto locked = store->store_lock();
    return locked.conn()
        .query_all<std::int64_t, std::int64_t, std::int64_t>(
            "SELECT id, attempts, next_attempt_at FROM sentry_outbox ORDER BY id")
        .value();
  }
};

TEST_F(ReportQueueTest, StatementsKeepQueueOrderAndDueTimes) {
  const auto a = insert("env-a", now);
  // The explicit length keeps the NUL and the byte after it; without it the string would end at
  // "b". The comparisons below then show that the whole envelope survives storage.
  const auto b = insert(std::string("b\0b", 3), now);
  const auto c = insert("env-c", now);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(sentry_outbox_count(*store).value(), 3);

  ASSERT_TRUE(sentry_outbox_bump(*store, a, now + 15'000));
  EXPECT_EQ(sentry_outbox_due(*store, now, 8).value(),
            (std::vector<SentryOutboxRow>{{b, 0, std::string("b\0b", 3)}, {c, 0, "env-c"}}));
  // At exactly now + 15 s the bumped row is due again, as the comparison includes equality. It
  // comes first by id, and the limit of 2 leaves c out.
  EXPECT_EQ(sentry_outbox_due(*store, now + 15'000, 2).value(),
            (std::vector<SentryOutboxRow>{{a, 1, "env-a"}, {b, 0, std::string("b\0b", 3)}}));

  ASSERT_TRUE(sentry_outbox_clamp_next_attempt(*store, now + 10'000));  // moves b and c, not a
  EXPECT_EQ(rows(), (std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>{
                        {a, 1, now + 15'000}, {b, 0, now + 10'000}, {c, 0, now + 10'000}}));
  ASSERT_TRUE(sentry_outbox_delete(*store, b));
  EXPECT_EQ(sentry_outbox_count(*store).value(), 2);
}

TEST_F(ReportQueueTest, CapKeepsTheNewest200AndNothingOlderThan14Days) {
  for (int i = 0; i < 250; ++i) insert("e" + std::to_string(i), now);
  // All rows are equally fresh, so only the row limit acts: of ids 1 to 250, the lowest 50 go and
  // 51 to 250 stay.
  EXPECT_EQ(sentry_outbox_cap(*store, now - kReportMaxAgeMs, kReportKeepRows).value(), 50);
  const auto kept = rows();
  ASSERT_EQ(kept.size(), 200u);
  EXPECT_EQ(std::get<0>(kept.front()), 51);
  EXPECT_EQ(std::get<0>(kept.back()), 250);

  {
    // This scope gives the store lock back before the helpers below take it themselves.
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("DELETE FROM sentry_outbox"));
  }
  // One millisecond past the age limit is deleted, while a row exactly at the limit stays, because
  // the cutoff comparison is strict.
  const auto old = insert("old", now - kReportMaxAgeMs - 1);
  const auto edge = insert("edge", now - kReportMaxAgeMs);
  EXPECT_EQ(sentry_outbox_cap(*store, now - kReportMaxAgeMs, kReportKeepRows).value(), 1);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(std::get<0>(rows()[0]), edge);
  EXPECT_NE(old, edge);
}

TEST(ReportPolicyTest, RetryDelaysAndDrainWaits) {
  // Pairs of attempts and expected delay. The doubling runs from 15 s to 240 s, then the 300 s
  // ceiling holds; a negative count acts as 0.
  const std::pair<std::int64_t, std::int64_t> retry[] = {
      {-3, 15'000}, {0, 15'000}, {1, 30'000}, {2, 60'000}, {3, 120'000}, {4, 240'000}, {5, 300'000}, {40, 300'000}};
  for (const auto& [attempts, delay] : retry) EXPECT_EQ(report_retry_delay_ms(attempts), delay) << attempts;

  // Separates clamped values from unreadable ones: "99999" is a valid number cut to one hour, but
  // the twenty-digit value overflows int64 and gets the one-minute default, as do fractions, dates
  // and control characters.
  const std::pair<std::optional<std::string_view>, std::int64_t> after[] = {
      {std::nullopt, 60'000},
      {"120", 120'000},
      {"0", 1'000},
      {"-5", 1'000},
      {"+7", 7'000},
      {"99999", 3'600'000},
      {"99999999999999999999", 60'000},
      {"1.5", 60'000},
      {"", 60'000},
      {"Wed, 21 Oct 2015 07:28:00 GMT", 60'000},
      {"12\x01", 60'000},
  };
  for (const auto& [header, delay] : after) EXPECT_EQ(retry_after_delay_ms(header), delay) << header.value_or("none");

  EXPECT_EQ(next_drain_wait(UploadOutcome::idle, 250ms), 30s);
  EXPECT_EQ(next_drain_wait(UploadOutcome::progress, 300s), 250ms);
  EXPECT_EQ(next_drain_wait(UploadOutcome::stalled, 30s), 60s);
  EXPECT_EQ(next_drain_wait(UploadOutcome::stalled, 250ms), 15s);
  EXPECT_EQ(next_drain_wait(UploadOutcome::stalled, 200s), 300s);
  EXPECT_EQ(next_drain_wait(UploadOutcome::stalled, 300s), 300s);
}

class UploadPassTest : public ReportQueueTest {
 protected:
  FakeCloud cloud;
  http::Client client{{.keep_connections = false}};
  const std::string path = "/api/1/envelope/";
  // Built from cloud and path, so both must be declared above it.
  ReportEndpoint endpoint{cloud.base_url() + path, "Sentry sentry_key=pub, sentry_version=7"};

  // Stop token and deadline keep their defaults, so a pass run this way is neither cancelled nor
  // cut short.
  UploadOutcome pass() { return upload_error_envelopes(*store, client, endpoint, clock); }
  void replies(std::initializer_list<Reply> list) {
    for (const auto& r : list) cloud.script("POST", path, r);
  }
};

TEST_F(UploadPassTest, AcceptedAndRefusedReportsLeaveTheQueue) {
  insert("first envelope", now);
  insert("second envelope", now);
  // The 400 is as final as the 201: sending the same report again would not help, so both rows are
  // deleted.
  replies({Reply{.status = 201}, Reply{.status = 400}});
  EXPECT_EQ(pass(), UploadOutcome::progress);
  EXPECT_TRUE(rows().empty());

  const auto log = cloud.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].body, "first envelope");
  EXPECT_EQ(log[0].header("x-sentry-auth"), "Sentry sentry_key=pub, sentry_version=7");
  EXPECT_EQ(log[0].header("content-type"), "application/x-sentry-envelope");
  EXPECT_EQ(log[0].header("user-agent"), "velto-core/0.1.0");

  EXPECT_EQ(pass(), UploadOutcome::idle);  // nothing due: nothing sent
  EXPECT_EQ(cloud.requests().size(), 2u);
}

TEST_F(UploadPassTest, AServerFailureBacksTheFirstReportOffAndStops) {
  const auto a = insert("a", now);
  const auto b = insert("b", now);
  replies({Reply{.status = 500}});
  EXPECT_EQ(pass(), UploadOutcome::stalled);
  using Row = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
  // Only the first row pays for the failure. The second was never tried, so it keeps no attempts
  // and is still due.
  EXPECT_EQ(rows(), (std::vector<Row>{{a, 1, now + 15'000}, {b, 0, 0}}));
  EXPECT_EQ(cloud.requests().size(), 1u);

  // Six failures on: each further one waits the longest.
  {
    auto locked = store->store_lock();
    // Setting next_attempt_at to 0 makes the row due without advancing the clock. With 5 attempts
    // stored, 15 s << 5 is 480 s, so the expected wait is the 300 s ceiling and the count becomes
    // 6.
    ASSERT_TRUE(locked.conn().execute("UPDATE sentry_outbox SET attempts = 5, next_attempt_at = 0 WHERE id = ?1", a));
  }
  EXPECT_EQ(pass(), UploadOutcome::stalled);
  EXPECT_EQ(rows(), (std::vector<Row>{{a, 6, now + 300'000}, {b, 0, 0}}));
}

TEST_F(UploadPassTest, ASuccessThenAFailureIsStillProgress) {
  const auto a = insert("a", now);
  const auto b = insert("b", now);
  const auto c = insert("c", now);
  replies({Reply{.status = 201}, Reply{.status = 503}});
  EXPECT_EQ(pass(), UploadOutcome::progress);
  using Row = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
  // The first row is gone, the second is backed off and the third was never sent, which the two
  // logged requests confirm.
  EXPECT_EQ(rows(), (std::vector<Row>{{b, 1, now + 15'000}, {c, 0, 0}}));
  EXPECT_EQ(cloud.requests().size(), 2u);
  EXPECT_NE(a, b);
}

TEST_F(UploadPassTest, TooManyRequestsDefersEveryReport) {
  const auto a = insert("a", now);
  const auto b = insert("b", now);
  const auto later = insert("later", now);
  // Puts this row beyond the coming deferral, to show that a 429 never brings a waiting report
  // forward. Its attempt count of 1 comes from this call.
  ASSERT_TRUE(sentry_outbox_bump(*store, later, now + 500'000));
  // One reply for each of the two passes, since a pass ends at its first 429.
  replies({Reply{.status = 429, .headers = {{"Retry-After", "120"}}}, Reply{.status = 429}});

  EXPECT_EQ(pass(), UploadOutcome::stalled);
  using Row = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
  EXPECT_EQ(rows(), (std::vector<Row>{{a, 0, now + 120'000}, {b, 0, now + 120'000}, {later, 1, now + 500'000}}));
  EXPECT_EQ(cloud.requests().size(), 1u);

  // Moves exactly to the deferred time, so a and b are due again while the third row, at 500 s, is
  // not.
  clock.advance(120s);
  const std::int64_t t = clock.now_unix_millis();
  EXPECT_EQ(pass(), UploadOutcome::stalled);  // no Retry-After: a minute
  EXPECT_EQ(rows(), (std::vector<Row>{{a, 0, t + 60'000}, {b, 0, t + 60'000}, {later, 1, now + 500'000}}));
}

TEST_F(UploadPassTest, EightReportsAPass) {
  for (int i = 0; i < 12; ++i) insert("e" + std::to_string(i), now);
  // A single script entry stands for all twelve requests; the test relies on the later ones
  // succeeding too.
  replies({Reply{.status = 200}});
  EXPECT_EQ(pass(), UploadOutcome::progress);
  EXPECT_EQ(cloud.requests().size(), 8u);
  EXPECT_EQ(rows().size(), 4u);
  // The clock need not move: the four rows left over were never tried, so they are still due.
  EXPECT_EQ(pass(), UploadOutcome::progress);
  EXPECT_EQ(cloud.requests().size(), 12u);
  EXPECT_EQ(cloud.requests().back().body, "e11");
  EXPECT_TRUE(rows().empty());
}

TEST_F(UploadPassTest, NoResponseIsAFailureToo) {
  const auto a = insert("a", now);
  replies({Reply{.drop_connection = true}});
  EXPECT_EQ(pass(), UploadOutcome::stalled);
  using Row = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
  EXPECT_EQ(rows(), (std::vector<Row>{{a, 1, now + 15'000}}));

  // Steps to the moment the first back-off ends. The second failure then waits 15 s << 1 = 30 s,
  // counted from the new time.
  clock.advance(15s);
  endpoint.url = "http://127.0.0.1:1/api/1/envelope/";  // nothing listens there
  EXPECT_EQ(pass(), UploadOutcome::stalled);
  EXPECT_EQ(rows(), (std::vector<Row>{{a, 2, clock.now_unix_millis() + 30'000}}));

  clock.advance(30s);
  // An unusable address also reaches the queue as a failed request, so it costs an attempt like
  // the others.
  endpoint.url = "not a url";
  EXPECT_EQ(pass(), UploadOutcome::stalled);
  EXPECT_EQ(std::get<1>(rows()[0]), 3);
}

TEST_F(UploadPassTest, ACancelledRequestLeavesTheReportAsItWas) {
  insert("a", now);
  // The reply is held back far longer than the test needs, so the stop request arrives while the
  // transfer is still open.
  replies({Reply{.status = 201, .delay = 10s}});
  std::stop_source stop;
  UploadOutcome outcome = UploadOutcome::idle;
  std::thread t([&] { outcome = upload_error_envelopes(*store, client, endpoint, clock, stop.get_token()); });
  // Waits until the server has seen the request; stopping earlier could cancel the pass before
  // anything was sent.
  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  stop.request_stop();
  // The join must come before outcome is read, as the other thread writes it.
  t.join();
  EXPECT_EQ(outcome, UploadOutcome::stalled);
  using Row = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
  // Id 1 is the first row of this test's own store; zero attempts and an unchanged due time show
  // that no back-off was recorded.
  EXPECT_EQ(rows(), (std::vector<Row>{{1, 0, 0}}));
}

TEST_F(UploadPassTest, ReportsHeldInMemoryGoByTheSameReplyRules) {
  std::deque<std::string> held{"a", "b", "c", "d"};
  replies({Reply{.status = 201}, Reply{.status = 400}, Reply{.status = 429}});
  // Progress despite the 429, because "a" and "b" had already left the list; "d" is never sent.
  EXPECT_EQ(upload_unstored_envelopes(held, client, endpoint), UploadOutcome::progress);
  EXPECT_EQ(held, (std::deque<std::string>{"c", "d"}));  // the 429 ends the pass and keeps "c"

  replies({Reply{.status = 500}});
  EXPECT_EQ(upload_unstored_envelopes(held, client, endpoint), UploadOutcome::stalled);
  EXPECT_EQ(held, (std::deque<std::string>{"c", "d"}));
  const auto log = cloud.requests();
  // Three requests from the first pass and one from the second, so index 3 is "c" being sent again
  // with its body intact.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[3].body, "c");
  EXPECT_EQ(log[3].header("content-type"), "application/x-sentry-envelope");

  std::deque<std::string> none;
  EXPECT_EQ(upload_unstored_envelopes(none, client, endpoint), UploadOutcome::idle);
}

}  // namespace
}  // namespace velto::obs
