#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "core/obs/background.h"
#include "core/obs/report.h"
#include "core/sync/event_log.h"
#include "testing/manual_clock.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::ManualSleeper;

TEST(DsnTest, ParsesTheServiceForm) {
  auto d = parse_dsn("https://pub:sec@errors.example.com:8443/sub/path/42");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->scheme, "https");
  EXPECT_EQ(d->public_key, "pub");
  EXPECT_EQ(d->secret_key, "sec");
  EXPECT_EQ(d->host, "errors.example.com");
  EXPECT_EQ(d->port, "8443");
  EXPECT_EQ(d->path, "/sub/path/");
  EXPECT_EQ(d->project_id, "42");
  ASSERT_TRUE(parse_dsn("http://pub@127.0.0.1/1"));
  for (const char* bad : {"", "not a dsn", "ftp://pub@host/1", "https://host/1", "https://@host/1",
                          "https://pub@host/", "https://pub@host", "https://pub@:80/1", "https://pub@host:x/1"}) {
    EXPECT_FALSE(parse_dsn(bad)) << bad;
  }
}

TEST(ReportTest, OffWithoutAValidDsn) {
  if (reporting_enabled()) GTEST_SKIP() << "reporting was set up earlier in this process";
  ManualClock clock;
  auto log = std::make_shared<EventLogRing>(clock);
  auto sink = std::make_shared<ReportSink>(clock, log);
  for (const char* value : {"", "   ", "not a dsn"}) {
    ::setenv("VELTO_SENTRY_DSN", value, 1);
    EXPECT_FALSE(obs_init(nullptr, "prod", 0, sink)) << value;
  }
  ::unsetenv("VELTO_SENTRY_DSN");
  EXPECT_FALSE(obs_init(nullptr, "prod", 0, sink));
  report_background_error("store.integrity", ReportLevel::error, "x");
  EXPECT_TRUE(log->entries().empty());
}

TEST(ReportTest, EachCodeAtMostOncePerFiveMinutesOnTheMonotonicClock) {
  ManualClock clock;
  auto log = std::make_shared<EventLogRing>(clock);
  auto sink = std::make_shared<ReportSink>(clock, log);
  ::setenv("VELTO_SENTRY_DSN", "  http://pub@127.0.0.1:9/1 ", 1);
  ASSERT_TRUE(obs_init(nullptr, "prod", 0, sink));
  EXPECT_TRUE(reporting_enabled());

  report_background_error("lan.accept", ReportLevel::error, "first");  // t = 0
  report_background_error("parity.divergence", ReportLevel::warning, "money: 2 divergence(s)");
  clock.advance(200'000ms);
  report_background_error("lan.accept", ReportLevel::error, "dropped");  // does not move the window
  clock.set_wall(0);                                                     // a wall step changes nothing
  clock.advance(99'999ms);
  report_background_error("lan.accept", ReportLevel::error, "dropped too");
  clock.advance(1ms);  // 300,000 ms after the first
  report_background_error("lan.accept", ReportLevel::error, "second");

  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& e : log->entries()) got.emplace_back(e.level, e.message);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"error", "lan.accept: first"},
                     {"warn", "parity.divergence: money: 2 divergence(s)"},
                     {"error", "lan.accept: second"}}));

  sink.reset();  // the core is gone: reports are dropped
  report_background_error("store.integrity", ReportLevel::error, "late");
  EXPECT_EQ(log->entries().size(), 3u);
}

TEST(ReportTest, ReportCarriesTheCodeAsFingerprintAndTags) {
  using Tags = std::map<std::string, std::string>;
  struct Case {
    const char* code;
    ReportLevel level;
    Tags tags;
  };
  const Case cases[] = {
      {"store.integrity", ReportLevel::error, {{"bg.site", "store.integrity"}, {"bg.subsystem", "store"}}},
      {"lan.frame_unsigned", ReportLevel::warning, {{"bg.site", "lan.frame_unsigned"}, {"bg.subsystem", "lan"}}},
      {"nodot", ReportLevel::warning, {{"bg.site", "nodot"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make_background_report(c.code, c.level, "the detail"),
              (BackgroundReport{std::string(c.code) + ": the detail", c.level, "velto-core.background", {c.code}, c.tags}))
        << c.code;
  }
}

TEST(ReportTest, ReportsGoToTheSinksCaptureOncePerWindow) {
  ManualClock clock;
  std::vector<BackgroundReport> captured;  // reports are handed on the reporting thread
  auto sink = std::make_shared<ReportSink>(clock, nullptr, [&](BackgroundReport r) { captured.push_back(std::move(r)); });
  ::setenv("VELTO_SENTRY_DSN", "http://pub@127.0.0.1:9/1", 1);
  ASSERT_TRUE(obs_init(nullptr, "prod", 0, sink));
  report_background_error("lan.accept", ReportLevel::error, "refused");
  report_background_error("lan.accept", ReportLevel::error, "again");
  report_background_error("customers.one_person", ReportLevel::warning, "two");  // another code: its own window
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[0].message, "lan.accept: refused");
  EXPECT_EQ(captured[1].message, "customers.one_person: two");
  EXPECT_EQ(captured[1].level, ReportLevel::warning);
}

TEST(EventLogTest, KeepsTheNewestTwoHundred) {
  ManualClock clock;
  EventLogRing log(clock);
  for (int i = 0; i < 205; ++i) log.append("info", std::to_string(i));
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 200u);
  EXPECT_EQ(entries.front().message, "5");
  EXPECT_EQ(entries.back().timestamp, "2024-07-15T09:00:00+00:00");
  log.clear();
  EXPECT_TRUE(log.entries().empty());
}

TEST(BackgroundThreadsTest, NamedGuardedAndStoppedOnRequest) {
  ManualClock clock;
  ManualSleeper sleeper(clock);
  std::mutex m;
  std::vector<std::string> failures;
  auto on_failure = [&](std::string_view name, std::string_view what) {
    std::lock_guard lock(m);
    failures.push_back(std::string(name) + ": " + std::string(what));
  };

  std::atomic<bool> slept_through{true};
  std::string seen_name;
  {
    BackgroundThreads threads;
    ASSERT_TRUE(threads.spawn("velto-integrity", [&](std::stop_token stop) {
      char name[32] = {};
      ::pthread_getname_np(::pthread_self(), name, sizeof name);
      seen_name = name;
      slept_through = sleeper.sleep_for(20s, stop);
    }, on_failure));
    ASSERT_TRUE(threads.spawn("velto-throws", [](std::stop_token) { throw std::runtime_error("boom"); }, on_failure));
    ASSERT_TRUE(threads.spawn("velto-throws2", [](std::stop_token) { throw 42; }, on_failure));
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  }  // stops the sleeper early and joins everything
  EXPECT_FALSE(slept_through);
  EXPECT_EQ(seen_name, "velto-integrity");
  std::sort(failures.begin(), failures.end());
  EXPECT_EQ(failures, (std::vector<std::string>{"velto-throws2: unknown exception", "velto-throws: boom"}));
}

TEST(BackgroundThreadsTest, AThreadThatStopsItsOwnOwnerDetachesInsteadOfJoiningItself) {
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  auto threads = std::make_shared<BackgroundThreads>();
  ASSERT_TRUE(threads->spawn("velto-owner", [state, owner = threads](std::stop_token) mutable {
    {
      std::unique_lock lock(state->m);
      state->cv.wait(lock, [&] { return state->released; });
    }
    owner.reset();  // the last reference: ~BackgroundThreads runs on this very thread
    std::lock_guard lock(state->m);
    state->done = true;
    state->cv.notify_all();
  }));
  {
    std::lock_guard lock(state->m);
    threads.reset();
    state->released = true;
  }
  state->cv.notify_all();
  std::unique_lock lock(state->m);
  EXPECT_TRUE(state->cv.wait_for(lock, 5s, [&] { return state->done; }));
}

}  // namespace
}  // namespace velto
