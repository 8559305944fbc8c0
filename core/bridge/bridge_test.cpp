// The bridge through its exported entry points: routing, modes, refusals, handles and replies.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/bridge/bridge_test_support.h"
#include "core/bridge/gen/functions.h"
#include "core/bridge/gen/cases.h"
#include "core/bridge/handles.h"
#include "core/bridge/runtime.h"
#include "core/core.h"
#include "core/net/json_calls.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::bridge {
namespace {

using testing::call_entry;
using testing::Inbox;
using testing::refusal_text;
using testing::with_handle;

// Which bodies ran, and on which kind of thread.
struct BodyLog {
  std::mutex mutex;
  std::vector<std::pair<std::int32_t, ThreadKind>> runs;
  std::int32_t throw_on = 0;
};
BodyLog body_log;

void log_body(std::int32_t number) {
  {
    std::lock_guard lock(body_log.mutex);
    body_log.runs.emplace_back(number, current_thread_kind());
  }
  if (number == body_log.throw_on) throw std::runtime_error("body failed on purpose");
}

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(body_log.mutex);
      body_log.runs.clear();
      body_log.throw_on = 0;
    }
    set_body_hook(&log_body);
    VeltoConfig config{cloud_.base_url(), "test", dir_.file("velto.db"), "en", std::nullopt};
    Writer w;
    put(w, config);
    Bytes reply = call_entry(inbox_, fn::new_bridge, w.bytes());
    ASSERT_EQ(reply.size(), 13u);
    ASSERT_EQ(reply[0], kReplyOk);
    Reader r{std::span(reply).subspan(1)};
    std::int32_t hint = -1;
    ASSERT_TRUE(r.fixed(handle_) && r.fixed(hint));
    EXPECT_EQ(hint, 0);
    clear_runs();
  }
  void TearDown() override {
    set_body_hook(nullptr);
    core_bridge_release(handle_);
  }

  static void clear_runs() {
    std::lock_guard lock(body_log.mutex);
    body_log.runs.clear();
  }
  static std::vector<std::pair<std::int32_t, ThreadKind>> runs() {
    std::lock_guard lock(body_log.mutex);
    return body_log.runs;
  }

  Bytes call(std::int32_t number, const Bytes& args = {}) {
    const FunctionRow* row = find_function(number);
    bool method = row != nullptr && row->takes_handle;  // an unknown number consumes no reference
    return call_entry(inbox_, number, method ? with_handle(handle_, args) : args);
  }

  velto::testing::FakeCloud cloud_;
  velto::testing::TempDir dir_;
  Inbox inbox_;
  std::uint64_t handle_ = 0;
};

std::string text_of(const Bytes& reply) {
  Reader r{std::span(reply).subspan(1)};
  std::string text;
  EXPECT_TRUE(r.text(text));
  return text;
}

TEST_F(BridgeTest, FreeFunctionsAnswerWithoutAHandle) {
  EXPECT_EQ(call(fn::ffi_surface_version), (Bytes{0, 6, 0, 0, 0}));
  EXPECT_EQ(text_of(call(fn::core_version)), "0.1.0");
  Writer name;
  name.text("Ana");
  EXPECT_EQ(text_of(call(fn::hello, name.bytes())), "Velto core v0.1.0 says hello, Ana");
  // The free functions take no argument byte beyond their own.
  EXPECT_EQ(refusal_text(call(fn::ffi_surface_version, Bytes{0})), "API function 324 ffi_surface_version: 1 bytes left after the arguments");
}

TEST_F(BridgeTest, LocaleCallsShareTheCoresLocale) {
  Writer ar;
  ar.text("ar");
  EXPECT_EQ(call(fn::set_locale, ar.bytes()), (Bytes{0}));
  EXPECT_EQ(call(fn::is_rtl), (Bytes{0, 1}));
  Writer en;
  en.text("en-GB");
  EXPECT_EQ(call(fn::set_locale, en.bytes()), (Bytes{0}));
  EXPECT_EQ(call(fn::is_rtl), (Bytes{0, 0}));
}

// Every function of the manifest, called with valid arguments, answers 0 (or 1 with an error for
// one that can fail) and runs its body on the thread its mode names.
TEST_F(BridgeTest, EveryFunctionRunsInItsMode) {
  for (const cases::FunctionCase& c : cases::function_cases()) {
    if (c.number == 196) continue;  // makes a core of its own; the fixture made one through it
    SCOPED_TRACE(c.number);
    const FunctionRow* row = find_function(c.number);
    ASSERT_NE(row, nullptr);
    clear_runs();
    Bytes reply = call(c.number, c.args());
    ASSERT_FALSE(reply.empty());
    EXPECT_TRUE(reply[0] == kReplyOk || (row->fails && reply[0] == kReplyFailure)) << refusal_text(reply);
    if (reply[0] == kReplyFailure) {
      Reader r{std::span(reply).subspan(1)};
      VeltoError e;
      EXPECT_TRUE(get(r, e) && r.at_end()) << r.error();
    }
    auto ran = runs();
    ASSERT_EQ(ran.size(), 1u);
    ThreadKind want = row->mode == Mode::sync     ? ThreadKind::other
                      : row->mode == Mode::worker ? ThreadKind::worker
                                                  : ThreadKind::runtime;
    EXPECT_EQ(ran[0].second, want);
  }
}

// Anything wrong with a call's bytes refuses it before its body runs, naming the cause.
TEST_F(BridgeTest, MalformedCallsAreRefusedAndNothingRuns) {
  auto text_arg = [](std::initializer_list<std::uint8_t> bytes) {
    Writer w;
    w.fixed(static_cast<std::int32_t>(bytes.size()));
    w.raw(std::vector<std::uint8_t>(bytes));
    return w.take();
  };
  auto int_arg = [](std::int32_t n, std::size_t then) {
    Writer w;
    w.fixed(n);
    w.raw(std::vector<std::uint8_t>(then, 'a'));
    return w.take();
  };
  Writer style4;
  style4.text("2025-03-01T10:15:00Z");
  style4.fixed(std::int32_t{4});
  Writer as_bool;  // tr's text written as a bool
  as_bool.u8(1);
  Writer as_int;  // the discount id written as an i64
  as_int.u8(0);
  as_int.fixed(std::int64_t{7});
  struct Case {
    std::int32_t number;
    Bytes args;
    std::string cause;
  } cases[] = {
      {308, text_arg({0xC0, 0x80}), "argument 1 (key): text is not valid UTF-8"},
      {308, text_arg({0xED, 0xA0, 0x80}), "argument 1 (key): text is not valid UTF-8"},
      {308, int_arg(-1, 4), "argument 1 (key): text count -1 is negative"},
      {308, int_arg(0x7FFFFFFF, 4), "argument 1 (key): text count 2147483647 exceeds the 4 bytes left"},
      {308, as_bool.bytes(), "argument 1 (key): the arguments end after 8 bytes, 4 more needed"},
      {61, as_int.bytes(), "argument 2 (discount_id): text count 7 exceeds the 4 bytes left"},
      {134, style4.bytes(), "argument 2 (style): TimeStyle 4 is not one of its values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    const FunctionRow* row = find_function(c.number);
    EXPECT_EQ(refusal_text(call(c.number, c.args)),
              "API function " + std::to_string(c.number) + " " + std::string(row->name) + ": " + c.cause);
  }
  for (std::int32_t number : {0, 125, 339, 400, -1}) {
    EXPECT_EQ(refusal_text(call(number, Bytes{1, 2, 3})), "unknown API function " + std::to_string(number));
  }
  EXPECT_TRUE(runs().empty());
}

// A refused cart call changes nothing: the store's key-value rows (the carts live there) are as
// they were before it.
TEST_F(BridgeTest, RefusedCartCallsLeaveTheCartsRowsAsTheyWere) {
  Writer note;
  note.u8(1);
  note.text("T1");
  note.u8(1);
  note.text("no onions");
  ASSERT_EQ(call(fn::cart_set_note, note.bytes()), (Bytes{0}));  // cart_set_note on table T1
  core_bridge_retain(handle_);
  std::shared_ptr<Core> core = HandleTable::instance().take(handle_)->core;
  auto before = core->store().kv_scan_prefix("");
  ASSERT_TRUE(before.has_value());
  ASSERT_FALSE(before->empty());
  clear_runs();

  auto with_table = [](auto&& rest) {
    Writer w;
    w.u8(1);
    w.text("T1");
    rest(w);
    return w.take();
  };
  const Bytes refused[] = {
      // cart_set_note: a note that is not UTF-8
      with_table([](Writer& w) {
        w.u8(1);
        w.fixed(std::int32_t{2});
        w.raw(Bytes{0xC0, 0x80});
      }),
      // cart_set_note: the note's presence byte and nothing after it
      with_table([](Writer& w) { w.u8(1); }),
      // cart_set_note: a note and one byte too many
      with_table([](Writer& w) {
        w.u8(1);
        w.text("onions");
        w.u8(0);
      }),
  };
  for (const Bytes& args : refused) EXPECT_EQ(call(fn::cart_set_note, args).at(0), kReplyRefused);
  // cart_clear_all with an argument it does not take; cart_add with its price cut short
  EXPECT_EQ(call(fn::cart_clear_all, Bytes{0}).at(0), kReplyRefused);
  Bytes add = with_table([](Writer& w) {
    w.text("item-1");
    w.text("Tea");
    w.fixed(std::int32_t{250});
  });
  EXPECT_EQ(call(fn::cart_add, add).at(0), kReplyRefused);

  EXPECT_TRUE(runs().empty());
  auto after = core->store().kv_scan_prefix("");
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, *before);
}

// For every function: every prefix of a valid call and the call with one byte too many.
TEST_F(BridgeTest, TruncatedAndOverlongCallsAreRefused) {
  for (const cases::FunctionCase& c : cases::function_cases()) {
    SCOPED_TRACE(c.number);
    const FunctionRow* row = find_function(c.number);
    Bytes args = c.args();
    Bytes full;
    if (row->takes_handle) {
      Writer w;
      w.fixed(handle_);
      w.raw(args);
      full = w.take();
    } else {
      full = args;
    }
    for (std::size_t n = 0; n <= full.size(); ++n) {
      // Every prefix, and at the end the whole call with one byte too many.
      Bytes buffer(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      if (n == full.size()) buffer.push_back(0);
      if (row->takes_handle && buffer.size() >= 8) core_bridge_retain(handle_);  // the lent reference
      Bytes reply = call_entry(inbox_, c.number, buffer);
      EXPECT_EQ(reply.empty() ? -1 : reply[0], kReplyRefused) << "length " << buffer.size();
    }
  }
  EXPECT_TRUE(runs().empty());
  // Each refused call consumed only the reference it was lent: the fixture's own remains.
  EXPECT_EQ(HandleTable::instance().references(handle_), 1);
}

TEST_F(BridgeTest, UnknownAndReleasedHandlesAreRefused) {
  Writer forged;
  forged.fixed(std::uint64_t{0xDEADBEEF});
  EXPECT_EQ(refusal_text(call_entry(inbox_, fn::is_rtl, forged.bytes())), "API function 142 is_rtl: unknown handle 3735928559");

  Writer w;
  put(w, VeltoConfig{cloud_.base_url(), "test", dir_.file("other.db"), "en", std::nullopt});
  Bytes made = call_entry(inbox_, fn::new_bridge, w.bytes());
  ASSERT_EQ(made[0], kReplyOk);
  Reader r{std::span(made).subspan(1)};
  std::uint64_t other = 0;
  ASSERT_TRUE(r.fixed(other));
  EXPECT_NE(other, handle_);  // ids are never reused
  core_bridge_release(other);
  clear_runs();
  Writer stale;
  stale.fixed(other);
  EXPECT_EQ(refusal_text(call_entry(inbox_, fn::list_discounts, stale.bytes())),
            "API function 167 list_discounts: unknown handle " + std::to_string(other));
  EXPECT_TRUE(runs().empty());
}

TEST_F(BridgeTest, CallsThroughTheWrongEntryPointAreRefused) {
  Bytes args = with_handle(handle_, {});
  VeltoReply reply = core_dispatch_sync(167, args.data(), static_cast<std::int32_t>(args.size()));
  EXPECT_EQ(refusal_text(Bytes(reply.data, reply.data + reply.len)), "API function 167 list_discounts is not a sync function");
  core_reply_free(reply.data, reply.len);
  std::int64_t port = inbox_.new_port();
  args = with_handle(handle_, {});
  core_dispatch_port(142, port, args.data(), static_cast<std::int32_t>(args.size()));
  EXPECT_EQ(refusal_text(inbox_.wait(port).at(0)), "API function 142 is_rtl is a sync function");
  EXPECT_TRUE(runs().empty());
  // Each refused call consumed the reference lent to it; the fixture's own remains.
  EXPECT_EQ(HandleTable::instance().references(handle_), 1);
}

// Exactly one reply per port call: a body that throws, and a worker queue that is full.
TEST_F(BridgeTest, EveryPortCallGetsOneReply) {
  {
    std::lock_guard lock(body_log.mutex);
    body_log.throw_on = 167;
  }
  std::int64_t port = inbox_.new_port();
  Bytes args = with_handle(handle_, {});
  core_dispatch_port(167, port, args.data(), static_cast<std::int32_t>(args.size()));
  auto replies = inbox_.wait(port);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(refusal_text(replies[0]), "API function 167 list_discounts failed: body failed on purpose");

  // One worker, held busy, and a queue of one that is already taken.
  replace_runtimes(1, 1);
  std::latch started(1);
  std::latch release(1);
  Job hold = [&started, &release] {
    started.count_down();
    release.wait();
  };
  Job filler = [] {};
  ASSERT_TRUE(runtimes().workers->submit(hold));
  started.wait();
  ASSERT_TRUE(runtimes().workers->submit(filler));
  clear_runs();
  std::int64_t full_port = inbox_.new_port();
  Bytes full_args = with_handle(handle_, {});
  core_dispatch_port(167, full_port, full_args.data(), static_cast<std::int32_t>(full_args.size()));
  auto refused = inbox_.wait(full_port);
  release.count_down();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refusal_text(refused[0]),
            "API function 167 list_discounts: the job could not be queued (the worker pool is full)");
  replace_runtimes(std::max(1u, std::thread::hardware_concurrency()), kQueueCapacity);
  EXPECT_TRUE(runs().empty());
  EXPECT_EQ(inbox_.wait(port).size(), 1u);
  EXPECT_EQ(inbox_.wait(full_port).size(), 1u);
}

// Many threads call at once while the UI drops its own reference: every call is answered, and
// the core goes only after the last reply.
TEST_F(BridgeTest, ConcurrentCallsOutliveTheUisReference) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 2000;
  std::weak_ptr<Core> weak;
  {
    core_bridge_retain(handle_);
    weak = HandleTable::instance().take(handle_)->core;
  }
  for (int i = 0; i < kThreads * kCalls; ++i) core_bridge_retain(handle_);
  core_bridge_release(handle_);  // the UI's reference
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        Writer w;
        w.fixed(handle_);
        std::int32_t number = 0;
        switch ((i + t) % 6) {
          case 0: number = 142; break;
          case 1: number = 83; break;
          case 2: number = 167; break;
          case 3: number = 46; w.u8(0); break;
          case 4: number = 271; w.text(i % 2 ? "ar" : "en"); break;
          default: number = 308; w.text("common.ok"); break;
        }
        Bytes reply = call_entry(inbox_, number, w.bytes());
        if (reply.empty() || reply[0] == kReplyRefused) ++refused;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(HandleTable::instance().references(handle_), 0);
  // The pools finish and drop what they hold; then nothing keeps the core.
  replace_runtimes(std::max(1u, std::thread::hardware_concurrency()), kQueueCapacity);
  EXPECT_TRUE(weak.expired());
}

// As the process ends: every core goes before core_end_all answers, whatever holds it. The UI's
// reference is never released (a handler the event loop never ran keeps it); one core is held by
// a task through a long wait (a sync pass on a slow network), the other by a call still working,
// which writes when it is done. Each store is closed (its write-ahead log folded back and gone),
// the late write is kept, and the handles are gone with the cores.
TEST_F(BridgeTest, EndingAllCoresWaitsForWhatHoldsThemAndClosesTheirStores) {
  Writer w;
  put(w, VeltoConfig{cloud_.base_url(), "test", dir_.file("other.db"), "en", std::nullopt});
  Bytes made = call_entry(inbox_, fn::new_bridge, w.bytes());
  ASSERT_EQ(made[0], kReplyOk);
  Reader r{std::span(made).subspan(1)};
  std::uint64_t other = 0;
  ASSERT_TRUE(r.fixed(other));

  core_bridge_retain(handle_);
  std::shared_ptr<Core> held = HandleTable::instance().take(handle_)->core;
  const std::weak_ptr<Core> weak_held = held;
  std::latch holding(1);
  ASSERT_TRUE(held->spawn_task("test-hold", [weak_held, &holding](std::stop_token stop) {
    const std::shared_ptr<Core> alive = weak_held.lock();
    holding.count_down();
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait_for(lock, stop, std::chrono::seconds(60), [] { return false; });
  }));
  holding.wait();

  core_bridge_retain(other);
  std::shared_ptr<Bridge> working = HandleTable::instance().take(other);
  const std::weak_ptr<Core> weak_working = working->core;
  std::latch started(1);
  Job in_flight = [bridge = std::move(working), &started]() mutable {
    started.count_down();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the call's own work
    EXPECT_TRUE(bridge->core->store().kv_set("test:late", "kept"));
    bridge.reset();
  };
  ASSERT_TRUE(runtimes().workers->submit(in_flight));
  started.wait();
  held.reset();  // only the task holds this core now

  for (const char* db : {"velto.db-wal", "other.db-wal"}) ASSERT_TRUE(std::filesystem::exists(dir_.file(db))) << db;
  EXPECT_TRUE(core_end_all(20000));
  EXPECT_TRUE(weak_held.expired());
  EXPECT_TRUE(weak_working.expired());
  EXPECT_EQ(live_cores(), 0u);
  for (const char* db : {"velto.db-wal", "other.db-wal"}) EXPECT_FALSE(std::filesystem::exists(dir_.file(db))) << db;
  EXPECT_EQ(HandleTable::instance().references(handle_), 0);
  EXPECT_EQ(HandleTable::instance().references(other), 0);
  EXPECT_EQ(refusal_text(call(fn::is_rtl)), "API function 142 is_rtl: unknown handle " + std::to_string(handle_));

  auto reopened = core_new(VeltoConfig{cloud_.base_url(), "test", dir_.file("other.db"), "en", std::nullopt});
  ASSERT_TRUE(reopened);
  EXPECT_EQ((*reopened)->store().kv_get("test:late").value(), std::optional<std::string>("kept"));
}

// As the process ends on a slow machine: the limit is on what holds a core. A core its call lets
// go at the stop is waited for while it closes, however long its closing takes past the limit (a
// task of it slow to end once stopped): its store is closed when the end answers. A core that a
// call still holds at the limit is said to be (false), and goes once the call lets go.
TEST_F(BridgeTest, EndingAllCoresWaitsOutASlowClosingButNotACallThatHolds) {
  core_bridge_retain(handle_);
  std::shared_ptr<Core> core = HandleTable::instance().take(handle_)->core;
  const std::weak_ptr<Core> weak = core;
  std::promise<void> closed;
  std::shared_future<void> closing_done = closed.get_future().share();
  ASSERT_TRUE(core->spawn_task("test-slow-end", [closing_done](std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, stop, [] { return false; });
    closing_done.wait();  // what the closing still does after the stop, on a slow machine
  }));
  std::latch working(1);
  Job call = [core = std::move(core), &working]() mutable {
    working.count_down();
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, core->ending(), [] { return false; });  // a call that lets go at the stop
    core.reset();  // the core's end runs here, and waits for its slow task
  };
  ASSERT_TRUE(runtimes().workers->submit(call));
  working.wait();
  core_bridge_release(handle_);
  std::thread slow([&closed] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // six times the limit below
    closed.set_value();
  });
  ASSERT_TRUE(std::filesystem::exists(dir_.file("velto.db-wal")));
  EXPECT_TRUE(core_end_all(50));
  slow.join();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(live_cores(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("velto.db-wal"))) << "its store closed";

  // A call that never looks at the stop holds its core past the limit.
  auto held = core_new(VeltoConfig{cloud_.base_url(), "test", dir_.file("held.db"), "en", std::nullopt});
  ASSERT_TRUE(held);
  std::promise<void> done;
  std::shared_future<void> call_done = done.get_future().share();
  Job holding = [core = std::move(*held), call_done]() mutable {
    call_done.wait();
    core.reset();
  };
  ASSERT_TRUE(runtimes().workers->submit(holding));
  EXPECT_FALSE(core_end_all(50));
  EXPECT_EQ(live_cores(), 1u);
  done.set_value();
  EXPECT_TRUE(wait_until_no_core(std::chrono::minutes(1)));
}

// As the process ends with the service silent: a core that no handle names any more (the UI let
// go of its own as the window closed), held by a task whose request the service never answers,
// goes at once, its request cut rather than waited out, and its store is closed; a request after
// the end fails at once and reaches nothing.
TEST_F(BridgeTest, EndingAllCoresCutsARequestTheSilentServiceNeverAnswers) {
  cloud_.script("POST", "/sync/replay", velto::testing::Reply{.status = 200, .delay = std::chrono::seconds(60)});
  core_bridge_retain(handle_);
  std::shared_ptr<Core> held = HandleTable::instance().take(handle_)->core;
  const std::weak_ptr<Core> weak = held;
  core_bridge_release(handle_);  // the test's own reference
  core_bridge_release(handle_);  // the fixture's: no handle names the core now
  ASSERT_EQ(HandleTable::instance().references(handle_), 0);
  std::atomic<bool> answered{false};
  ASSERT_TRUE(held->spawn_task("test-replay", [weak, &answered](std::stop_token) {
    const std::shared_ptr<Core> alive = weak.lock();
    (void)net::post_json_with_seq(alive->net(), "/sync/replay", "{}");
    answered = true;
  }));
  ASSERT_TRUE(cloud_.wait_for_requests(1, std::chrono::seconds(10)));
  held.reset();
  ASSERT_TRUE(std::filesystem::exists(dir_.file("velto.db-wal")));

  EXPECT_TRUE(core_end_all(5000)) << "a quarter of the request's own 20 s limit";
  EXPECT_TRUE(answered);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(live_cores(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("velto.db-wal")));
  EXPECT_EQ(cloud_.requests().size(), 1u);
}

}  // namespace
}  // namespace velto::bridge
