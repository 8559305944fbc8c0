/*
 * Checks FakeCloud from the outside: each test scripts replies, sends real HTTP over loopback with
 * libcurl or a raw StreamSocket, then compares what the client saw with what the server recorded.
 * fetch() makes one blocking request and returns a Fetched, so most tests read as script, fetch,
 * expect. Where client and test must overlap, curl runs on a second thread and its results are
 * read after join(), under a mutex or through atomics. Timing rests on bounded waits for requests,
 * chunks or closed streams, not on fixed sleeps.
 */
#include "testing/fake_cloud.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "testing/stream_socket.h"

namespace velto::testing {
namespace {

using ::testing::Contains;
using ::testing::Pair;

// What one request gave the client. code tells how the transfer went, status what the server said;
// a connection closed before any reply leaves status at 0.
struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  HeaderList headers;  // names lower-cased
  std::string body;

  // Returns the first match, so a repeated header shows only its first value. name must be in
  // lower case, as on_header stores it. nullopt means the header was absent, which differs from
  // one with an empty value.
  std::optional<std::string> header(const std::string& name) const {
    for (const auto& [k, v] : headers)
      if (k == name) return v;
    return std::nullopt;
  }
};

// libcurl may deliver a body in several pieces, so each is appended. Returning fewer bytes than
// were given would make libcurl abort the transfer with a write error.
std::size_t on_body(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// libcurl calls this once per header line, line end included. The status line and the blank line
// after the headers normally have no colon, so they add nothing to the list.
std::size_t on_header(char* data, std::size_t size, std::size_t n, void* out) {
  std::string line(data, size * n);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    // tolower is undefined for negative values other than EOF, so a non-ASCII char has to pass
    // through unsigned char first.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // For " d-9\r\n" the two erases leave "d-9". For an empty value only the line end may be left:
    // find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string goes.
    value.erase(value.find_last_not_of("\r\n") + 1);
    static_cast<HeaderList*>(out)->emplace_back(name, value);
  }
  return size * n;
}

// One request on a fresh handle, so no connection outlives the call.
Fetched fetch(const std::string& method, const std::string& url, const std::string& body = "",
              const std::vector<std::string>& headers = {}) {
  Fetched f;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // This changes only the method word that is sent, not how libcurl treats the exchange, so HEAD
  // also needs NOBODY; otherwise libcurl would wait for the body that Content-Length announces.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  // Methods that carry a body always send one (Content-Length: 0 when empty), as real clients do.
  if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
    // libcurl keeps this pointer without copying, so body has to live until curl_easy_perform
    // returns. The explicit size lets a body contain zero bytes and gives an empty one the length
    // 0.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  // The list is not copied either, which is why it is freed only after the transfer. With no extra
  // headers it is null, and libcurl sends just its own.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &f.headers);
  // Some tests call fetch on several threads at once, and timeouts based on signals are not
  // thread-safe.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);  // a guard against a hang, never reached
  f.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return f;
}

// Gives each test its own running server, so scripts, step positions and the log do not carry over
// between tests.
class FakeCloudTest : public ::testing::Test {
 protected:
  // Runs before the suite's first test, so global setup is done before client threads call
  // curl_easy_init, whose lazy setup is not thread-safe in every libcurl. Tests outside the
  // fixture make the same call themselves; repeating it is allowed.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  FakeCloud cloud;
};

TEST_F(FakeCloudTest, AnswersScriptedRepliesAndLogsTheRequest) {
  cloud.script("POST", "/v1/orders",
               Reply{.status = 201, .headers = {{"X-Request-Id", "r-1"}}, .body = R"({"id":"o-1"})"});
  // The query holds an escape and an empty value, so a server that decoded or rebuilt it would
  // fail the exact comparison below.
  auto f = fetch("POST", cloud.base_url() + "/v1/orders?branch=b%201&x=", R"({"total":5})",
                 {"Authorization: Bearer t0k", "X-Device: d-9"});
  ASSERT_EQ(f.code, CURLE_OK) << curl_easy_strerror(f.code);
  EXPECT_EQ(f.status, 201);
  EXPECT_EQ(f.body, R"({"id":"o-1"})");
  EXPECT_EQ(f.header("x-request-id"), "r-1");
  // The script named no content type, so this is the server's default for a reply.
  EXPECT_EQ(f.header("content-type"), "application/json");

  auto log = cloud.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, "/v1/orders");
  EXPECT_EQ(log[0].query, "branch=b%201&x=");
  EXPECT_EQ(log[0].body, R"({"total":5})");
  // The lookup ignores case although names are stored in lower case, as the "x-device" pair below
  // shows.
  EXPECT_EQ(log[0].header("AUTHORIZATION"), "Bearer t0k");
  EXPECT_THAT(log[0].headers, Contains(Pair("x-device", "d-9")));
  EXPECT_FALSE(log[0].header("remote_addr"));  // the library's own additions are left out
  EXPECT_TRUE(std::is_sorted(log[0].headers.begin(), log[0].headers.end()));

  // Paths are matched and logged as sent, percent-encoding included.
  cloud.script("GET", "/v1/items/a%2Fb", Reply{.body = "[]"});
  // An escaped slash stays distinct from a real one: the script for a%2Fb answers this request,
  // while a/b finds no script and gets 404.
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/v1/items/a%2Fb").status, 200);
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/v1/items/a/b").status, 404);
  // Index 0 is the POST from the first half of the test.
  EXPECT_EQ(cloud.requests()[1].path, "/v1/items/a%2Fb");
}

// A server that keeps no requests (one that runs for hours) still counts them, and answers
// what no script matches from its fallback.
TEST(FakeCloudLifetimeTest, AServerThatKeepsNoRequestsCountsThemAndItsFallbackAnswers) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // The fallback returns its own status and the path it was given, so 202 with "/any/thing" shows
  // that it ran and not the built-in 404.
  FakeCloud cloud(FakeCloudOptions{.fallback = [](const Request& r) { return Reply{.status = 202, .body = r.path}; },
                                   .keep_requests = false});
  cloud.script("GET", "/health", Reply{.body = "{}"});
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/health").status, 200);
  const Fetched other = fetch("POST", cloud.base_url() + "/any/thing", "{}");
  EXPECT_EQ(other.status, 202);
  EXPECT_EQ(other.body, "/any/thing");
  // Counting does not depend on the stored log: the count reaches 2 while requests() stays empty.
  EXPECT_TRUE(cloud.wait_for_requests(2, std::chrono::seconds(5)));
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(FakeCloudTest, BodiesGoAsScriptedWhateverTheClientAccepts) {
  cloud.script("GET", "/v1/menu", Reply{.body = std::string(2000, 'm')});
  // This text is not gzip, so a step that unpacked or repacked it on the way would fail or change
  // it. fetch leaves libcurl's own decoding off, since Accept-Encoding is only added as a plain
  // header.
  cloud.script("GET", "/v1/packed", Reply{.headers = {{"Content-Encoding", "gzip"}}, .body = "not really gzip"});
  const std::vector<std::string> accepts = {"Accept-Encoding: gzip, deflate, br, zstd"};

  auto plain = fetch("GET", cloud.base_url() + "/v1/menu", "", accepts);
  ASSERT_EQ(plain.code, CURLE_OK);
  EXPECT_EQ(plain.body, std::string(2000, 'm'));
  EXPECT_EQ(plain.header("content-encoding"), std::nullopt);
  EXPECT_EQ(plain.header("content-length"), "2000");

  auto packed = fetch("GET", cloud.base_url() + "/v1/packed", "", accepts);
  ASSERT_EQ(packed.code, CURLE_OK);
  EXPECT_EQ(packed.body, "not really gzip");
  // header() shows just the first match, so the count is what catches a server that adds the
  // header a second time.
  EXPECT_EQ(std::count_if(packed.headers.begin(), packed.headers.end(),
                          [](const auto& h) { return h.first == "content-encoding"; }),
            1);
  EXPECT_EQ(packed.header("content-encoding"), "gzip");
}

TEST_F(FakeCloudTest, EachRequestTakesTheNextStepAndTheLastRepeats) {
  cloud.script("GET", "/v1/pull", Reply{.status = 503, .body = R"({"error":"busy"})"});
  cloud.script("GET", "/v1/pull", Reply{.status = 204});
  cloud.script("GET", "/v1/pull", Reply{.status = 200, .headers = {{"Content-Type", "text/plain"}}, .body = "x"});
  std::vector<long> statuses;
  // The changing query does not start a new script: matching goes by method and path, so the five
  // requests walk the same three steps and stay on the last.
  for (int i = 0; i < 5; ++i) statuses.push_back(fetch("GET", cloud.base_url() + "/v1/pull?i=" + std::to_string(i)).status);
  EXPECT_EQ(statuses, (std::vector<long>{503, 204, 200, 200, 200}));
  auto last = fetch("GET", cloud.base_url() + "/v1/pull");
  EXPECT_EQ(last.header("content-type"), "text/plain");
  EXPECT_EQ(last.body, "x");
}

TEST_F(FakeCloudTest, SetReplyReplacesTheStepsEvenWhileRequestsArrive) {
  cloud.script("GET", "/v1/state", Reply{.status = 503});
  cloud.script("GET", "/v1/state", Reply{.status = 204});
  // Drops both queued steps, so the next answer is "0" and neither the 503 nor the 204.
  cloud.set_reply("GET", "/v1/state", Reply{.body = "0"});
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/v1/state").body, "0");
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/v1/state").body, "0");

  // Changed from this thread while another keeps asking: each answer is a reply set no earlier
  // than the one before it.
  std::atomic<bool> stop{false};
  // Written only by the asker and read only after join(), so it needs no lock.
  std::vector<int> seen;
  std::thread asker([&] {
    while (!stop) seen.push_back(std::stoi(fetch("GET", cloud.base_url() + "/v1/state").body));
  });
  bool paced = true;  // the asker sent a request after each change
  for (int i = 1; i <= 50; ++i) {
    cloud.set_reply("GET", "/v1/state", Reply{.body = std::to_string(i)});
    // Two fetches came before the asker started, so change i waits for 2 + i requests in total, at
    // least i of them the asker's: 3 after the first change, 52 after the fiftieth. This keeps the
    // loop from finishing before the asker gets going.
    paced = paced && cloud.wait_for_requests(2 + static_cast<std::size_t>(i), std::chrono::seconds(5));
  }
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/v1/state").body, "50");
  // Stopped and joined before the ASSERT below, which can leave the test early: destroying a
  // std::thread that is still joinable ends the program.
  stop = true;
  asker.join();
  EXPECT_TRUE(paced);
  ASSERT_FALSE(seen.empty());
  // Equal neighbours are fine, as the asker may see one reply many times. A smaller number after a
  // larger one would mean that an old reply came back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(FakeCloudTest, HandlerStepsReplyFromTheRequest) {
  // Atomic because the handler runs on a server thread while this one waits in fetch.
  std::atomic<int> calls{0};
  cloud.script("PUT", "/v1/echo", [&](const Request& r) {
    ++calls;
    return Reply{.status = 200, .body = r.method + " " + r.query + " " + r.body};
  });
  auto f = fetch("PUT", cloud.base_url() + "/v1/echo?q=1", "hello");
  EXPECT_EQ(f.body, "PUT q=1 hello");
  // The empty query leaves two spaces in a row. A handler that is the last step repeats like a
  // fixed reply, so calls reaches 2.
  EXPECT_EQ(fetch("PUT", cloud.base_url() + "/v1/echo", "again").body, "PUT  again");
  EXPECT_EQ(calls, 2);

  cloud.script("GET", "/v1/throws", [](const Request&) -> Reply { throw std::runtime_error("bad script"); });
  auto thrown = fetch("GET", cloud.base_url() + "/v1/throws");
  EXPECT_EQ(thrown.status, 500);
  EXPECT_EQ(thrown.body, R"({"error":"handler_threw","message":"bad script"})");
}

TEST_F(FakeCloudTest, PrefixScriptsAndTheDefault404) {
  // The scripts go in from widest to narrowest, yet each request gets the most specific match:
  // categories falls to the short prefix, items/3 to the longer one and items/7 to the exact path.
  cloud.script("GET", "/v1/menu/*", Reply{.body = "\"menu\""});
  cloud.script("GET", "/v1/menu/items/*", Reply{.body = "\"items\""});
  cloud.script("GET", "/v1/menu/items/7", Reply{.body = "\"seven\""});
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/v1/menu/categories").body, "\"menu\"");
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/v1/menu/items/3?full=1").body, "\"items\"");
  EXPECT_EQ(fetch("GET", cloud.base_url() + "/v1/menu/items/7").body, "\"seven\"");

  // Three ways to miss: /v1/menu lacks the slash that the prefix needs, items/7 is scripted for
  // GET but not POST, and /nowhere has no script. The deduced pairs all hold const char*, so they
  // fit one initializer list.
  for (auto [method, path] : {std::pair{"GET", "/v1/menu"}, std::pair{"POST", "/v1/menu/items/7"},
                              std::pair{"DELETE", "/nowhere"}}) {
    SCOPED_TRACE(path);
    auto f = fetch(method, cloud.base_url() + path);
    ASSERT_EQ(f.code, CURLE_OK);
    EXPECT_EQ(f.status, 404);
    EXPECT_EQ(f.header("content-type"), "application/json");
    EXPECT_EQ(f.body, std::string(R"({"error":"not_found","message":"no scripted reply for )") + method + " " + path +
                          "\"}");
  }
}

TEST_F(FakeCloudTest, DroppedConnectionIsATransportErrorForTheClient) {
  cloud.script("POST", "/v1/sync", Reply{.drop_connection = true});
  cloud.script("POST", "/v1/sync", Reply{.delay = std::chrono::milliseconds(5), .drop_connection = true});
  cloud.script("POST", "/v1/sync", Reply{.status = 202, .delay = std::chrono::milliseconds(5)});
  // The fresh connection matters: libcurl by itself resends a request when a reused connection
  // closes without an answer, which would use up the next step and hide the drop.
  auto dropped = fetch("POST", cloud.base_url() + "/v1/sync", "{}");
  EXPECT_EQ(dropped.code, CURLE_GOT_NOTHING) << curl_easy_strerror(dropped.code);
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(fetch("POST", cloud.base_url() + "/v1/sync", "{}").code, CURLE_GOT_NOTHING);
  auto delayed = fetch("POST", cloud.base_url() + "/v1/sync", "{}");
  EXPECT_EQ(delayed.code, CURLE_OK);
  EXPECT_EQ(delayed.status, 202);
  EXPECT_EQ(cloud.requests().size(), 3u);  // dropped requests are logged too
}

TEST_F(FakeCloudTest, CutBodyPromisesTheWholeLengthAndClosesEarly) {
  const std::string body = R"({"id":"S1","order_number":57})";
  // The body has 29 bytes, so the headers announce 29 but only 14 arrive; libcurl, still owed 15,
  // reports a partial file.
  cloud.script("POST", "/v1/sync", Reply{.body = body, .cut_body = true});
  cloud.script("POST", "/v1/sync", Reply{.body = body});
  auto cut = fetch("POST", cloud.base_url() + "/v1/sync", "{}");
  EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE) << curl_easy_strerror(cut.code);
  EXPECT_EQ(cut.status, 200);
  EXPECT_EQ(cut.header("content-length"), std::to_string(body.size()));
  EXPECT_EQ(cut.body, body.substr(0, body.size() / 2));
  auto whole = fetch("POST", cloud.base_url() + "/v1/sync", "{}");
  EXPECT_EQ(whole.code, CURLE_OK);
  EXPECT_EQ(whole.body, body);
}

TEST_F(FakeCloudTest, RangeRequestsGetTheScriptedStatusAndBodyAsTheyAre) {
  const std::string body = "0123456789";
  struct Case {
    const char* range;
    int status;
    std::string body;
  };
  // In the first row a server that applied bytes=4-7 itself would find nothing at offset 4 of a
  // 4-byte body, so receiving "4567" shows that the slice passed through.
  const Case cases[] = {
      {"bytes=4-7", 206, "4567"},             // the handler's own slice is not cut again
      {"bytes=4-", 200, body},                // a server that ignores Range: the whole body
      {"bytes=8-1048575", 206, "89"},         // a range past the end: what the handler gives
      {"bytes=1048576-2097151", 416, ""},     // wholly past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    cloud.set_reply("GET", "/bundle", Reply{.status = c.status, .body = c.body});
    auto got = fetch("GET", cloud.base_url() + "/bundle", "", {std::string("Range: ") + c.range});
    EXPECT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.body, c.body);
    EXPECT_EQ(got.header("content-length"), std::to_string(c.body.size()));
    EXPECT_FALSE(got.header("content-range"));
  }
}

TEST(FakeCloudLifetimeTest, StoppingCutsADelayedReplyShort) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Declared outside the inner block, like the thread, because the client is still running while
  // the server shuts down.
  Fetched seen;
  std::thread client;
  {
    FakeCloud cloud;
    cloud.script("GET", "/v1/slow", Reply{.delay = std::chrono::hours(1)});
    // The URL is built here and captured by value, so the thread does not touch cloud while it is
    // being destroyed.
    client = std::thread([&, url = cloud.base_url() + "/v1/slow"] { seen = fetch("GET", url); });
    // Without this wait the server could stop before the request came in, and the test would show
    // nothing about a pending delay.
    ASSERT_TRUE(cloud.wait_for_requests(1, std::chrono::seconds(10)));
  }  // must not wait for the hour
  client.join();
  // If the delay were not cut short, fetch's 30-second limit would end the request and give a
  // timeout code instead.
  EXPECT_EQ(seen.code, CURLE_GOT_NOTHING);
}

TEST(FakeCloudLifetimeTest, InstancesListenOnTheirOwnEphemeralPorts) {
  // Both servers are alive at once, so they cannot share a port.
  FakeCloud a, b;
  EXPECT_GT(a.port(), 0);
  EXPECT_GT(b.port(), 0);
  EXPECT_NE(a.port(), b.port());
  EXPECT_EQ(a.base_url(), "http://127.0.0.1:" + std::to_string(a.port()));
  a.script("GET", "/who", Reply{.body = "\"a\""});
  b.script("GET", "/who", Reply{.body = "\"b\""});
  EXPECT_EQ(fetch("GET", a.base_url() + "/who").body, "\"a\"");
  EXPECT_EQ(fetch("GET", b.base_url() + "/who").body, "\"b\"");
  EXPECT_EQ(a.requests().size(), 1u);
  EXPECT_EQ(b.requests().size(), 1u);
}

TEST_F(FakeCloudTest, LogServesConcurrentClientsAndWaiters) {
  cloud.script("POST", "/v1/outbox", Reply{.status = 200, .body = R"({"ok":true})"});
  // Nothing has been sent yet, so the wait has to run out and return false.
  EXPECT_FALSE(cloud.wait_for_requests(1, std::chrono::milliseconds(1)));

  constexpr int kThreads = 6, kEach = 5;
  std::atomic<int> ok{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Gives each request its own body: thread 2's fourth is 203. The numbers stay distinct
        // while kEach is at most 100.
        auto f = fetch("POST", cloud.base_url() + "/v1/outbox", std::to_string(t * 100 + i));
        if (f.code == CURLE_OK && f.status == 200) ++ok;
      }
    });
  }
  // Counts requests that reached the server, which may still be unanswered; ok is final only after
  // the joins.
  EXPECT_TRUE(cloud.wait_for_requests(kThreads * kEach, std::chrono::seconds(20)));
  for (auto& s : senders) s.join();
  EXPECT_EQ(ok, kThreads * kEach);

  auto log = cloud.requests();
  ASSERT_EQ(log.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<std::string> bodies;
  for (const auto& r : log) bodies.push_back(r.body);
  std::sort(bodies.begin(), bodies.end());
  // On a sorted list std::unique returns end() exactly when nothing repeats, so 30 entries with 30
  // different bodies mean that none was lost or logged twice.
  EXPECT_EQ(std::unique(bodies.begin(), bodies.end()), bodies.end());

  cloud.clear_log();
  EXPECT_TRUE(cloud.requests().empty());
}

}  // namespace
}  // namespace velto::testing

namespace velto::testing {
namespace {

// What a streaming client has received so far.
struct Received {
  // Guards body, which curl's thread appends to while the test thread reads it.
  std::mutex mutex;
  std::condition_variable cv;
  std::string body;
  // The body so far must equal text, not just contain it, so a chunk too many makes the wait fail
  // after five seconds. The predicate is checked before sleeping, so a chunk that came before the
  // call is not missed.
  bool wait_for(std::string_view text) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return body == text; });
  }
};

std::size_t on_stream_body(char* data, std::size_t size, std::size_t n, void* out) {
  auto* r = static_cast<Received*>(out);
  {
    std::lock_guard lock(r->mutex);
    r->body.append(data, size * n);
  }
  // Notified after the lock is released, so the woken waiter can take the mutex at once.
  r->cv.notify_all();
  return size * n;
}

TEST(FakeCloudStreamTest, AHeldOpenBodyArrivesChunkByChunkUntilItEnds) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  FakeCloud cloud;
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", streams->handler());
  Received received;
  // The client thread writes headers and code; the test reads them only after client.join().
  HeaderList headers;
  CURLcode code = CURLE_OK;
  std::thread client([&] {
    CURL* curl = curl_easy_init();
    const std::string url = cloud.base_url() + "/realtime/stream?branch_id=b";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // offers gzip and brotli: still sent plain
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_stream_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
    code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
  });
  Request request;
  // Blocks until the request has reached the handler, then hands over its stream and fills in the
  // request for the check below.
  auto s = streams->next(std::chrono::seconds(5), &request);
  ASSERT_TRUE(s);
  EXPECT_EQ(request.query, "branch_id=b");
  s->send("data: a\n\n");
  EXPECT_TRUE(received.wait_for("data: a\n\n"));  // before the body ends
  s->send("data: b\n\n");
  EXPECT_TRUE(received.wait_for("data: a\n\ndata: b\n\n"));
  // Completes the body, which lets curl_easy_perform return CURLE_OK and the join finish.
  s->end();
  client.join();
  EXPECT_EQ(code, CURLE_OK);
  EXPECT_THAT(headers, Contains(Pair("content-type", "text/event-stream")));
  EXPECT_THAT(headers, ::testing::Not(Contains(Pair("content-encoding", ::testing::_))));
  EXPECT_TRUE(s->wait_closed());
  // One request gave one stream, so next() finds nothing more and returns null when its time is
  // up.
  EXPECT_EQ(streams->next(std::chrono::milliseconds(10)), nullptr);
}

}  // namespace
}  // namespace velto::testing

namespace velto::testing {
namespace {

TEST(FakeCloudStreamTest, AClientThatLeavesEndsItsStreamAndFreesItsThread) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  FakeCloud cloud;
  cloud.script("GET", "/health", Reply{.body = R"({"status":"ok"})"});
  auto streams = std::make_shared<StreamReplies>();
  cloud.script("GET", "/realtime/stream", streams->handler());
  // Far more streams, one after the other, than the server has threads: each left behind.
  for (int i = 0; i < 40; ++i) {
    // Declared outside the inner block so the stream can still be asked about after its client
    // socket is gone.
    std::shared_ptr<ReplyStream> s;
    {
      StreamSocket client(cloud.port(), "/realtime/stream");
      s = streams->next();
      ASSERT_TRUE(s) << "connection " << i;
      s->send("data: hi\n\n");
      // Once this chunk has arrived, the client leaves in the middle of a body and not before it
      // began.
      ASSERT_TRUE(client.read_until("data: hi\n\n"));
    }
    EXPECT_TRUE(s->wait_closed()) << "connection " << i << " still held after its client left";
  }
  // Far more clients still reading than the server has threads: they hold none of them, the rest
  // answer at once, and each held body still goes out.
  std::vector<std::unique_ptr<StreamSocket>> clients;
  // held[i] belongs to clients[i], because each stream is taken before the next client connects.
  std::vector<std::shared_ptr<ReplyStream>> held;
  for (int i = 0; i < 50; ++i) {
    clients.push_back(std::make_unique<StreamSocket>(cloud.port(), "/realtime/stream"));
    held.push_back(streams->next());
    ASSERT_TRUE(held.back()) << "stream " << i;
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(fetch("GET", cloud.base_url() + "/health").status, 200);
  for (std::size_t i = 0; i < held.size(); ++i) {
    held[i]->send("data: " + std::to_string(i) + "\n\n");
    EXPECT_TRUE(clients[i]->read_until("data: " + std::to_string(i) + "\n\n")) << "stream " << i;
  }
  EXPECT_FALSE(held[0]->wait_closed(std::chrono::milliseconds(50))) << "a client still reading keeps its stream";
  held[1]->end();
  // The raw socket sees the chunked framing that libcurl would strip: a chunk of size 0 and an
  // empty line end the body.
  EXPECT_TRUE(clients[1]->read_until("0\r\n\r\n")) << "an ended body ends with its last chunk";
  EXPECT_TRUE(held[1]->wait_closed());
}

TEST(FakeCloudBoundsTest, ABodyOverTheLimitIsRefusedWith413AndNeverReachesAScript) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // This list and its mutex come before cloud so that they are destroyed after it: the refused
  // callback holds references to them and runs on the server's threads.
  std::vector<std::pair<std::string, int>> refused;
  std::mutex refused_mutex;
  FakeCloud cloud(FakeCloudOptions{.max_body = 1024, .refused = [&](const Request& r, int status) {
                                     std::lock_guard lock(refused_mutex);
                                     refused.emplace_back(r.method + " " + r.path, status);
                                   }});
  cloud.script("POST", "/sync/replay", Reply{.body = "{}"});
  cloud.script("PUT", "/sync/replay", Reply{.body = "{}"});
  struct Case {
    const char* what;
    std::string method;
    std::size_t size;
    bool chunked;
    long status;
  };
  // The limit is inclusive: 1024 bytes pass and 1025 do not. The chunked rows announce no length,
  // so there the size shows only as the data comes in.
  for (const Case& c : {Case{"at the limit", "POST", 1024, false, 200}, Case{"one byte over", "POST", 1025, false, 413},
                        Case{"far over", "PUT", std::size_t{8} << 20, false, 413},
                        Case{"chunked, over", "POST", 4096, true, 413}, Case{"chunked, under", "POST", 512, true, 200}}) {
    const std::string body(c.size, 'x');
    std::vector<std::string> headers;
    if (c.chunked) headers = {"Transfer-Encoding: chunked"};
    Fetched f;
    if (c.chunked) {
      // Sent through a read callback, so curl cannot give a length.
      struct Source {
        const std::string* body;
        std::size_t at = 0;
      } source{&body};
      CURL* curl = curl_easy_init();
      curl_slist* list = nullptr;
      for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
      const std::string url = cloud.base_url() + "/sync/replay";
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      // POST without POSTFIELDS makes libcurl pull the body from the read callback.
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
      curl_easy_setopt(curl, CURLOPT_READDATA, &source);
      // The plus turns the lambda into a plain function pointer, which a variadic function such as
      // curl_easy_setopt needs.
      curl_easy_setopt(curl, CURLOPT_READFUNCTION, +[](char* out, std::size_t size, std::size_t n, void* data) {
        auto* src = static_cast<Source*>(data);
        // At most 256 bytes a call: 4096 bytes take 16 calls and 512 take two. After that take is
        // 0, which tells libcurl that the body is complete.
        const std::size_t take = std::min(size * n, std::min<std::size_t>(256, src->body->size() - src->at));
        std::copy_n(src->body->data() + src->at, take, out);
        src->at += take;
        return take;
      });
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f.body);
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
      f.code = curl_easy_perform(curl);
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.status);
      curl_slist_free_all(list);
      curl_easy_cleanup(curl);
    } else {
      f = fetch(c.method, cloud.base_url() + "/sync/replay", body);
    }
    // Only the HTTP status is compared, not f.code, so an upload broken off after the refusal
    // still passes if its 413 came through.
    EXPECT_EQ(f.status, c.status) << c.what;
    if (c.status == 413) {
      // The shape of every refusal: its code and its words (what the terminal shows).
      const auto refusal = json::from_json<json::Value>(f.body);
      ASSERT_TRUE(refusal && refusal->is_object()) << c.what << ": " << f.body;
      EXPECT_EQ(json::to_string(*refusal), R"({"code":"PAYLOAD_TOO_LARGE","error":"the body is over 1024 bytes"})") << c.what;
    }
  }
  // Only the bodies within the limit reached the script and the log, whole.
  const auto log = cloud.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].body.size(), 1024u);
  EXPECT_EQ(log[1].body.size(), 512u);
  // The lock stays held through the last fetch. That body is 2 bytes, so the refused callback does
  // not run; an oversized request sent from here would block in it.
  std::lock_guard lock(refused_mutex);
  EXPECT_EQ(refused, (std::vector<std::pair<std::string, int>>{
                         {"POST /sync/replay", 413}, {"PUT /sync/replay", 413}, {"POST /sync/replay", 413}}));
  // The server still answers.
  EXPECT_EQ(fetch("POST", cloud.base_url() + "/sync/replay", "{}").status, 200);
}

}  // namespace
}  // namespace velto::testing
