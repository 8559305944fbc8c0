#include "core/schema/migrate.h"
#include "core/obs/reporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/obs/dsn.h"
#include "core/obs/report.h"
#include "core/obs/report_queue.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"
#include "testing/manual_clock.h"

namespace velto::obs {
namespace {

using namespace std::chrono_literals;
using testing::FakeCloud;
using testing::ManualClock;
using testing::ManualSleeper;
using testing::Reply;

constexpr std::string_view kEnvelopePath = "/api/1/envelope/";

std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "comm");
    std::string name;
    std::getline(in, name);
    names.push_back(name);
  }
  return names;
}

std::size_t threads_named(std::string_view name) {
  const auto names = thread_names();
  return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// A joined thread can linger in /proc for a moment after join returns; look again, briefly.
bool eventually_threads_named(std::string_view name, std::size_t n) {
  for (int i = 0; i < 1000; ++i) {
    if (threads_named(name) == n) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

EnvLookup env_with(std::optional<std::string> dsn) {
  return [dsn](std::string_view name) -> std::optional<std::string> {
    if (name == "VELTO_SENTRY_DSN") return dsn;
    return std::nullopt;
  };
}

// The event JSON inside an envelope, after checking the envelope's framing.
json::Value event_of(const std::string& envelope) {
  const auto first = envelope.find('\n');
  const auto second = envelope.find('\n', first + 1);
  EXPECT_NE(second, std::string::npos);
  const std::string payload = envelope.substr(second + 1, envelope.size() - second - 2);
  const auto item = json::parse(envelope.substr(first + 1, second - first - 1)).value();
  EXPECT_EQ(item.find("length")->as_u64(), payload.size());
  return json::parse(payload).value();
}

TEST(DsnTest, ParsesTheServiceFormAndBuildsTheUploadTarget) {
  auto d = parse_dsn("HTTPS://pub:sec@Errors.Example.com:8443/sub/path/42");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->scheme, "https");
  EXPECT_EQ(d->public_key, "pub");
  EXPECT_EQ(d->secret_key, "sec");
  EXPECT_EQ(d->host, "errors.example.com");
  EXPECT_EQ(d->port, 8443);
  EXPECT_EQ(d->path, "/sub/path/");
  EXPECT_EQ(d->project_id, "42");
  EXPECT_EQ(report_endpoint_url(*d), "https://errors.example.com:8443/sub/path/api/42/envelope/");
  EXPECT_EQ(report_auth_header(*d, 1'721'034'000),
            "Sentry sentry_key=pub, sentry_version=7, sentry_timestamp=1721034000, sentry_client=velto-core/0.1.0, "
            "sentry_secret=sec");

  const std::pair<const char*, const char*> targets[] = {
      {"https://k@h.io:443/7", "https://h.io/api/7/envelope/"},  // the default port is left out
      {"http://k@127.0.0.1:80/7", "http://127.0.0.1/api/7/envelope/"},
      {"http://k@127.0.0.1:443/7", "http://127.0.0.1:443/api/7/envelope/"},
      {"http://k@[::1]:9000/7", "http://[::1]:9000/api/7/envelope/"},
  };
  for (const auto& [dsn, url] : targets) {
    auto p = parse_dsn(dsn);
    ASSERT_TRUE(p) << dsn;
    EXPECT_EQ(report_endpoint_url(*p), url) << dsn;
    EXPECT_EQ(report_auth_header(*p, 5),
              "Sentry sentry_key=k, sentry_version=7, sentry_timestamp=5, sentry_client=velto-core/0.1.0");
  }

  for (const char* bad : {"", "not a dsn", "ftp://pub@host/1", "https://host/1", "https://@host/1", "https://pub@host/",
                          "https://pub@host", "https://pub@:80/1", "https://pub@host:x/1", "https://pub@host:0/1",
                          "https://pub@host:70000/1", "https://pub@host/1?x=1", "https://pub@host/1#f",
                          "https://p b@host/1", "https://pub\r\nX: 1@host/1", "https://pu,b@host/1",
                          "https://pub:@host/1", "https://pub@ho st/1", "https://pub@[zz]/1", "https://pub@host//1"}) {
    EXPECT_FALSE(parse_dsn(bad)) << bad;
  }
}

TEST(EnvelopeChannelTest, HoldsAHundredAndTwentyEightInOrder) {
  EnvelopeChannel channel;
  for (int i = 0; i < 128; ++i) ASSERT_TRUE(channel.try_send(std::to_string(i)));
  EXPECT_FALSE(channel.try_send("128"));
  EXPECT_EQ(channel.try_receive(), "0");
  EXPECT_TRUE(channel.try_send("128"));
  for (int i = 1; i <= 128; ++i) EXPECT_EQ(channel.try_receive(), std::to_string(i));
  EXPECT_EQ(channel.try_receive(), std::nullopt);

  ManualClock clock;
  ManualSleeper sleeper(clock);
  std::string out;
  ASSERT_TRUE(channel.try_send("x"));
  channel.close();
  EXPECT_FALSE(channel.try_send("y"));
  EXPECT_EQ(channel.receive_for(1s, sleeper, {}, out), EnvelopeChannel::Received::item);
  EXPECT_EQ(out, "x");
  EXPECT_EQ(channel.receive_for(1s, sleeper, {}, out), EnvelopeChannel::Received::closed);
}

class CrashReporterTest : public ::testing::Test {
 protected:
  FakeCloud cloud;
  ManualClock clock;
  ManualSleeper sleeper{clock};
  std::shared_ptr<store::Store> store = schema::open_store("", clock).value();
  std::shared_ptr<CrashReporter> reporter = make_reporter(std::chrono::milliseconds(2000));
  BackgroundThreads threads;  // last: stopped first

  std::shared_ptr<CrashReporter> make_reporter(std::chrono::milliseconds flush_at_stop) {
    return std::make_shared<CrashReporter>(
        CrashReporterConfig{.store = store,
                            .dsn = *parse_dsn("http://pub@127.0.0.1:" + std::to_string(cloud.port()) + "/1"),
                            .environment = "test",
                            .clock = &clock,
                            .sleeper = &sleeper,
                            .flush_at_stop = flush_at_stop});
  }
  void start() {
    ASSERT_TRUE(reporter->start(threads));
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  }
  std::int64_t count() { return sentry_outbox_count(*store).value(); }
  void replies(Reply r) { cloud.script("POST", std::string(kEnvelopePath), std::move(r)); }
  ReportEvent report(std::string message) {
    ReportEvent e;
    e.message = std::move(message);
    e.logger = "test";
    return e;
  }
};

TEST_F(CrashReporterTest, EnvelopesUpTo512KiBEnterTheQueue) {
  EXPECT_TRUE(reporter->send_envelope(std::string(CrashReporter::max_envelope_bytes, 'x')));
  EXPECT_FALSE(reporter->send_envelope(std::string(CrashReporter::max_envelope_bytes + 1, 'x')));
  EXPECT_FALSE(reporter->send_envelope(""));
  for (int i = 1; i < 128; ++i) ASSERT_TRUE(reporter->send_envelope("e"));
  EXPECT_FALSE(reporter->send_envelope("the 129th"));  // the drain is not running: the channel is full
  EXPECT_EQ(reporter->stats().offered, 128u);
  EXPECT_EQ(reporter->stats().dropped, 3u);

  start();  // the drain stores what waited in the channel
  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  EXPECT_EQ(cloud.requests()[0].body.size(), CrashReporter::max_envelope_bytes);
}

TEST_F(CrashReporterTest, ACapturedReportIsScrubbedQueuedAndUploaded) {
  replies(Reply{.status = 201});
  start();
  reporter->set_scope_tag("device.id", "D1");
  ReportEvent e = report("failed for a@b.com");
  e.extra.set("customer_phone", "01001234567");
  e.tags["bg.site"] = "lan.accept";
  reporter->capture(std::move(e));

  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  const auto req = cloud.requests()[0];
  EXPECT_EQ(req.path, kEnvelopePath);
  EXPECT_EQ(req.header("x-sentry-auth"),
            "Sentry sentry_key=pub, sentry_version=7, sentry_timestamp=1721034000, sentry_client=velto-core/0.1.0");
  EXPECT_EQ(req.header("content-type"), "application/x-sentry-envelope");
  EXPECT_EQ(req.header("user-agent"), "velto-core/0.1.0");
  const auto event = event_of(req.body);
  EXPECT_EQ(*event.find("message")->as_string(), "failed for [redacted-email]");
  EXPECT_EQ(json::to_string(*event.find("extra")), R"({"customer_phone":"[redacted]"})");
  EXPECT_EQ(json::to_string(*event.find("tags")),
            R"({"bg.site":"lan.accept","core.storage":"memory","core.version":"0.1.0","device.id":"D1",)"
            R"("pii.scrubbed":"true"})");
  EXPECT_EQ(*event.find("environment")->as_string(), "test");
  EXPECT_EQ(*event.find("release")->as_string(), "velto-core@0.1.0");
  EXPECT_EQ(*event.find("server_name")->as_string(), "velto-pos-terminal");
  EXPECT_EQ(*event.find("timestamp")->as_string(), "2024-07-15T09:00:00Z");
  EXPECT_EQ(event.find("event_id")->as_string()->size(), 32u);

  ASSERT_TRUE(sleeper.wait_for_sleepers(1));  // the drain rests after deleting the row
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(reporter->stats().stored, 1u);
}

TEST_F(CrashReporterTest, WithTheServiceDownTheDrainWaitsLongerEachTime) {
  replies(Reply{.status = 500});
  start();
  reporter->capture(report("x"));
  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  std::size_t sent = 1;
  for (auto wait : {60s, 120s, 240s, 300s, 300s}) {
    clock.advance(wait - 1ms);
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
    EXPECT_EQ(cloud.requests().size(), sent) << wait.count();
    clock.advance(1ms);
    ASSERT_TRUE(cloud.wait_for_requests(++sent, 5s)) << wait.count();
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  }
  // The report itself was due at each pass; it waits 300 s now.
  auto locked = store->store_lock();
  auto row = locked.conn().query_one<std::int64_t, std::int64_t>("SELECT attempts, next_attempt_at FROM sentry_outbox");
  EXPECT_EQ(std::get<0>(*row), 6);
  EXPECT_EQ(std::get<1>(*row), clock.now_unix_millis() + 300'000);
}

TEST_F(CrashReporterTest, StoredReportsGoEightAtATimeQuarterSecondsApart) {
  // Left by an earlier run of the program.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(sentry_outbox_insert(*store, "old " + std::to_string(i), clock.now_unix_millis()));
  }
  replies(Reply{.status = 202});
  start();
  EXPECT_TRUE(cloud.requests().empty());  // the first pass comes after the first wait of 30 s
  clock.advance(30s);
  ASSERT_TRUE(cloud.wait_for_requests(8, 5s));
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  EXPECT_EQ(cloud.requests().size(), 8u);
  EXPECT_EQ(count(), 4);
  clock.advance(250ms);
  ASSERT_TRUE(cloud.wait_for_requests(12, 5s));
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(cloud.requests().back().body, "old 11");
}

// The service hangs: the upload in flight is cancelled, and the last pass on the way out gives up
// at its bound, so every report waits, untried, for the next run.
TEST_F(CrashReporterTest, StoppingCancelsTheUploadAndTheLastPassKeepsToItsBound) {
  replies(Reply{.status = 201, .delay = 10s});
  reporter = make_reporter(300ms);
  start();
  reporter->capture(report("one"));
  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  reporter->capture(report("two"));
  reporter->capture(report("three"));
  const auto begin = std::chrono::steady_clock::now();
  threads.stop_all();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
  auto locked = store->store_lock();
  EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM sentry_outbox WHERE attempts = 0").value(), 3);
  EXPECT_FALSE(reporter->send_envelope("late"));  // the channel closed with the drain
}

TEST_F(CrashReporterTest, TheLastPassSendsWhatTheServiceWouldTake) {
  replies(Reply{.status = 201, .delay = 10s});  // the first upload hangs until the drain stops
  replies(Reply{.status = 201});
  start();
  reporter->capture(report("one"));
  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  reporter->capture(report("two"));
  threads.stop_all();
  const auto log = cloud.requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(*event_of(log[1].body).find("message")->as_string(), "one");
  EXPECT_EQ(*event_of(log[2].body).find("message")->as_string(), "two");
  EXPECT_EQ(count(), 0);
}

// --- the process-wide set-up (every test runs in its own process) ---

class ObsInitTest : public ::testing::Test {
 protected:
  ManualClock clock;
  ManualSleeper sleeper{clock};
  std::shared_ptr<store::Store> store = schema::open_store("", clock).value();

  std::shared_ptr<CrashReporter> init(std::optional<std::string> dsn) {
    return obs_init({.store = store, .environment = "prod", .clock = &clock, .sleeper = &sleeper, .env = env_with(dsn)});
  }
};

TEST_F(ObsInitTest, OffWithoutAValidDsn) {
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>(""),
                                           std::optional<std::string>(" \t\u3000"), std::optional<std::string>("nope"),
                                           std::optional<std::string>("http://pub@host/1\xff")}) {
    EXPECT_EQ(init(value), nullptr) << value.value_or("unset");
    EXPECT_FALSE(reporting_enabled());
  }
  report_background_error("store.integrity", ReportLevel::error, "x");  // nothing to do it
  EXPECT_EQ(current_crash_reporter(), nullptr);
  EXPECT_EQ(threads_named("velto-sentry"), 0u);
}

TEST_F(ObsInitTest, OneReporterServesTheProcessWhileItLives) {
  auto first = init(" \u00a0http://pub@127.0.0.1:9/1\n");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(reporting_enabled());
  EXPECT_EQ(init("http://other@127.0.0.1:9/2"), nullptr);  // the first keeps serving
  EXPECT_EQ(current_crash_reporter(), first);
  first.reset();
  EXPECT_FALSE(reporting_enabled());
  EXPECT_NE(init("http://other@127.0.0.1:9/2"), nullptr);  // read anew once it is gone
}

TEST_F(ObsInitTest, EachCodeAtMostOncePerFiveMinutesOnTheMonotonicClock) {
  auto reporter = init("http://pub@127.0.0.1:9/1");
  ASSERT_NE(reporter, nullptr);
  auto offered = [&] { return reporter->stats().offered; };
  report_background_error("lan.accept", ReportLevel::error, "first");  // t = 0
  report_background_error("parity.divergence", ReportLevel::warning, "money: 2 divergence(s)");
  EXPECT_EQ(offered(), 2u);
  clock.advance(200'000ms);
  report_background_error("lan.accept", ReportLevel::error, "dropped");  // does not move the window
  clock.set_wall(0);                                                     // a wall step changes nothing
  clock.advance(99'999ms);
  report_background_error("lan.accept", ReportLevel::error, "dropped too");
  EXPECT_EQ(offered(), 2u);
  clock.advance(1ms);  // 300,000 ms after the first
  report_background_error("lan.accept", ReportLevel::error, "second");
  EXPECT_EQ(offered(), 3u);

  // A new reporter starts with an empty limiter.
  reporter.reset();
  report_background_error("lan.accept", ReportLevel::error, "nobody listens");
  reporter = init("http://pub@127.0.0.1:9/1");
  report_background_error("lan.accept", ReportLevel::error, "again");
  EXPECT_EQ(offered(), 1u);
}

// --- reporting in the core ---

class CoreReportingTest : public ::testing::Test {
 protected:
  FakeCloud cloud;
  ManualClock clock;
  ManualSleeper sleeper{clock};
  std::string dsn = "http://pub@127.0.0.1:" + std::to_string(cloud.port()) + "/1";

  std::shared_ptr<Core> make(std::optional<std::string> dsn_value) {
    auto core = velto::test::make_test_core(clock, sleeper, {.dsn = dsn_value});
    EXPECT_TRUE(core) << (core ? "" : core.error().display());
    return core ? *core : nullptr;
  }
};

TEST_F(CoreReportingTest, TheThreadExistsOnlyWhileReportingIsOn) {
  {
    auto off = make(std::nullopt);
    EXPECT_FALSE(reporting_enabled());
    EXPECT_EQ(threads_named("velto-sentry"), 0u);
  }
  {
    auto on = make(dsn);
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
    EXPECT_TRUE(reporting_enabled());
    EXPECT_EQ(threads_named("velto-sentry"), 1u);
    auto second = make(dsn);  // keeps the first set-up: no second thread
    EXPECT_EQ(threads_named("velto-sentry"), 1u);
  }
  EXPECT_FALSE(reporting_enabled());
  EXPECT_TRUE(eventually_threads_named("velto-sentry", 0));
}

TEST_F(CoreReportingTest, ABackgroundReportArrivesScrubbedWithItsHeaders) {
  cloud.script("POST", std::string(kEnvelopePath), Reply{.status = 201});
  auto core = make(dsn);
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  report_background_error("store.integrity", ReportLevel::error, "check failed; tell admin@example.com");
  report_background_error("nodot", ReportLevel::warning, "x");

  ASSERT_TRUE(cloud.wait_for_requests(2, 5s));
  const auto log = cloud.requests();
  EXPECT_EQ(log[0].header("x-sentry-auth"),
            "Sentry sentry_key=pub, sentry_version=7, sentry_timestamp=1721034000, sentry_client=velto-core/0.1.0");
  EXPECT_EQ(log[0].header("content-type"), "application/x-sentry-envelope");
  const auto event = event_of(log[0].body);
  EXPECT_EQ(*event.find("message")->as_string(), "store.integrity: check failed; tell [redacted-email]");
  EXPECT_EQ(*event.find("level")->as_string(), "error");
  EXPECT_EQ(*event.find("logger")->as_string(), "velto-core.background");
  EXPECT_EQ(json::to_string(*event.find("fingerprint")), R"(["store.integrity"])");
  EXPECT_EQ(json::to_string(*event.find("tags")),
            R"({"bg.site":"store.integrity","bg.subsystem":"store","core.storage":"memory","core.version":"0.1.0",)"
            R"("pii.scrubbed":"true"})");
  EXPECT_EQ(*event.find("environment")->as_string(), "prod");

  const auto second = event_of(log[1].body);
  EXPECT_EQ(*second.find("level")->as_string(), "warning");
  EXPECT_EQ(json::to_string(*second.find("tags")),
            R"({"bg.site":"nodot","core.storage":"memory","core.version":"0.1.0","pii.scrubbed":"true"})");
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  EXPECT_EQ(sentry_outbox_count(core->store()).value(), 0);
}

// A report made just before the core ends goes out as the core stops, not at the next start.
TEST_F(CoreReportingTest, AReportMadeJustBeforeTheCoreEndsGoesOutAsItStops) {
  cloud.script("POST", std::string(kEnvelopePath), Reply{.status = 201, .delay = 10s});  // hangs
  cloud.script("POST", std::string(kEnvelopePath), Reply{.status = 201});
  auto core = make(dsn);
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  report_background_error("store.first", ReportLevel::error, "one");
  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  report_background_error("store.second", ReportLevel::error, "two");
  core.reset();
  const auto log = cloud.requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(*event_of(log[1].body).find("message")->as_string(), "store.first: one");
  EXPECT_EQ(*event_of(log[2].body).find("message")->as_string(), "store.second: two");
}

}  // namespace
}  // namespace velto::obs
