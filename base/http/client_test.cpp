#include "base/http/client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "testing/fake_cloud.h"
#include "testing/process_sockets.h"

namespace velto::http {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using testing::FakeCloud;
using testing::Reply;

// GoogleTest builds a new fixture for each TEST_F, so the log starts empty and the exact request
// counts below hold. Members are destroyed in reverse order of declaration, which is why the order
// of these two matters.
class HttpClientTest : public ::testing::Test {
 protected:
  FakeCloud cloud;
  Client client;  // after the FakeCloud: goes first, with its idle connections

  // Joins by plain concatenation, so `path` has to begin with a slash.
  std::string url(std::string_view path) const { return cloud.base_url() + std::string(path); }
};

TEST_F(HttpClientTest, SendsTheRequestAndReadsStatusHeadersAndBody) {
  cloud.script("POST", "/v1/things", [](const testing::Request& r) {
    // The reply is computed from the received body, so the echo checked below proves that the
    // upload arrived. The blanks around "abc" are there to be trimmed by the client.
    return Reply{.status = 201,
                 .headers = {{"X-Trace", "  abc  "}, {"Content-Type", "application/json"}},
                 .body = "{\"got\":\"" + r.body + "\"}"};
  });
  // Designated initialisers have to follow the order of the fields in Request; what is left out
  // keeps its default, here the 5 s connect and 20 s total limits.
  Request req{.method = "POST",
              .url = url("/v1/things?x=1"),
              .headers = {{"Content-Type", "application/json"}, {"X-Velto-Device", "dev-1"}},
              .body = "hello"};
  auto r = client.send(req);
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->status, 201);
  EXPECT_EQ(r->header("x-trace"), "abc");
  EXPECT_EQ(r->header("X-TRACE"), "abc");
  EXPECT_EQ(r->header("content-type"), "application/json");
  // Lookup ignores case, so it cannot show how names are stored; this loop looks at the raw list
  // for any capital left over.
  for (const auto& h : r->headers) {
    EXPECT_EQ(h.first.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << h.first;
  }
  EXPECT_EQ(r->body, "{\"got\":\"hello\"}");

  const auto log = cloud.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].path, "/v1/things");
  EXPECT_EQ(log[0].query, "x=1");
  EXPECT_EQ(log[0].header("x-velto-device"), "dev-1");
  EXPECT_EQ(log[0].header("user-agent"), "velto-core/0.1.0");
  // libcurl can add an Expect header to an upload by itself; none may reach the service.
  EXPECT_EQ(log[0].header("expect"), std::nullopt);
}

TEST_F(HttpClientTest, AnErrorStatusIsAResponseAndMethodsGoAsAsked) {
  cloud.script("GET", "/boom", Reply{.status = 503, .headers = {{"Retry-After", "7"}}, .body = "down"});
  cloud.script("DELETE", "/things/1", Reply{.status = 204});
  cloud.script("POST", "/empty", Reply{.status = 200});

  auto r = client.send({.url = url("/boom")});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 503);
  EXPECT_EQ(r->header("retry-after"), "7");
  EXPECT_EQ(r->body, "down");

  r = client.send({.method = "DELETE", .url = url("/things/1")});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 204);

  // A POST without a body or a content type sends neither a body nor a form type.
  r = client.send({.method = "POST", .url = url("/empty")});
  ASSERT_TRUE(r);
  const auto log = cloud.requests();
  // The three calls ran one after another on this thread, so the log index is the order of
  // sending: 0 the GET, 1 the DELETE, 2 the POST.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].method, "DELETE");
  // The explicit zero length tells the server that no body follows. libcurl labels a POST as a
  // form by default, so the missing type shows that this default is suppressed.
  EXPECT_EQ(log[2].header("content-length"), "0");
  EXPECT_EQ(log[2].header("content-type"), std::nullopt);
}

TEST_F(HttpClientTest, TransportFailuresAreErrorsOfTheirKind) {
  cloud.script("GET", "/drop", Reply{.drop_connection = true});
  auto dropped = client.send({.url = url("/drop")});
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().kind, TransportErrorKind::io) << dropped.error().detail;
  EXPECT_TRUE(dropped.error().offline());
  EXPECT_EQ(dropped.error().to_velto_error().kind, ErrorKind::offline);

  int closed_port = 0;
  {
    FakeCloud gone;
    // Takes the number of a port that was just in use; once `gone` is destroyed at the end of the
    // block nothing listens there, and a connection attempt is refused instead of timing out.
    closed_port = gone.port();
  }
  auto refused = client.send({.url = "http://127.0.0.1:" + std::to_string(closed_port) + "/x"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, TransportErrorKind::connect) << refused.error().detail;
  EXPECT_TRUE(refused.error().offline());
}

TEST_F(HttpClientTest, TimesOutOnTheTotalTimeout) {
  cloud.script("GET", "/slow", Reply{.status = 200, .body = "late", .delay = 10s});
  const auto start = std::chrono::steady_clock::now();
  // 150 ms runs out long before the 10 s answer. The 5 s bound below lies between the two, so it
  // fails if the client waits for the reply.
  auto r = client.send({.url = url("/slow"), .total_timeout = 150ms});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransportErrorKind::timeout) << r.error().detail;
  EXPECT_TRUE(r.error().offline());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(HttpClientTest, AnIdleLimitEndsASilentExchangeAsATimeOut) {
  cloud.script("GET", "/silent", Reply{.status = 200, .body = "late", .delay = 10s});
  cloud.script("GET", "/quick", Reply{.status = 200, .body = "now"});
  const auto start = std::chrono::steady_clock::now();
  // A total limit of zero means none, which leaves the idle limit as the one that can end this
  // wait for a response head.
  auto r = client.send({.url = url("/silent"), .total_timeout = 0ms, .idle_timeout = 150ms});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransportErrorKind::timeout) << r.error().detail;
  // Connect, total and idle limits share the kind `timeout`; the text is what shows that the idle
  // limit fired.
  EXPECT_EQ(r.error().detail, "no data received for 150 ms");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  // The same limits let a prompt answer through, and the time-out just before leaves nothing
  // behind that would end the next exchange.
  r = client.send({.url = url("/quick"), .total_timeout = 0ms, .idle_timeout = 150ms});
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->body, "now");
}

TEST_F(HttpClientTest, AStopRequestCancelsAWaitingRequestAtOnce) {
  cloud.script("GET", "/slow", Reply{.status = 200, .delay = 10s});
  std::stop_source stop;
  // Starts as an error of kind `other`: a default-constructed result would count as a success, and
  // this way the check for `cancelled` passes only if send() really assigned it.
  HttpResult<Response> result = std::unexpected(TransportError{});
  std::thread caller([&] { result = client.send({.url = url("/slow"), .total_timeout = 0ms}, stop.get_token()); });
  // Holds the stop back until the server has the request, so it hits a transfer in flight and not
  // the early refusal tested at the end.
  ASSERT_TRUE(cloud.wait_for_requests(1, 5s));
  const auto start = std::chrono::steady_clock::now();
  stop.request_stop();
  // The join also makes `result` safe to read here, since the caller thread writes it.
  caller.join();
  // Far below the answer's 10 s, with room for a loaded machine: a bound near the cancel itself
  // would time the scheduler.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, TransportErrorKind::cancelled);
  EXPECT_FALSE(result.error().offline());

  // Already stopped: nothing is sent.
  auto r = client.send({.url = url("/slow")}, stop.get_token());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransportErrorKind::cancelled);
  // Still the one request from the first call: a token that is already stopped fails before
  // anything reaches the wire.
  EXPECT_EQ(cloud.requests().size(), 1u);
}

// The program's end: cut_all ends every transfer in flight, whoever sent it and whatever stop it
// was given, and every later one fails before anything is sent.
TEST_F(HttpClientTest, CuttingAllEndsEveryTransferInFlightAndRefusesTheNext) {
  cloud.script("GET", "/slow", Reply{.status = 200, .delay = 10s});
  std::stop_source own;  // one caller's own stop, never requested
  HttpResult<Response> results[2] = {std::unexpected(TransportError{}), std::unexpected(TransportError{})};
  // One sender passes no token and the other a token nobody stops, so neither can end through its
  // own stop; with no total limit either, the cut is what ends them.
  std::thread a([&] { results[0] = client.send({.url = url("/slow"), .total_timeout = 0ms}); });
  std::thread b([&] { results[1] = client.send({.url = url("/slow"), .total_timeout = 0ms}, own.get_token()); });
  // Both requests have to be at the server first, or the cut could meet a send() that has not
  // started and test the refusal instead.
  ASSERT_TRUE(cloud.wait_for_requests(2, 5s));
  const auto start = std::chrono::steady_clock::now();
  client.cut_all();
  a.join();
  b.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "far below the answers' 10 s";
  for (const auto& result : results) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TransportErrorKind::cancelled);
  }
  // This call has no token of its own, so its failure comes from the client's stop source, which
  // stays stopped once requested.
  auto later = client.send({.url = url("/slow")});
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().kind, TransportErrorKind::cancelled);
  EXPECT_EQ(cloud.requests().size(), 2u) << "nothing sent after the cut";
}

TEST_F(HttpClientTest, BodiesAreCappedBeforeTheyAreKept) {
  cloud.script("GET", "/big", Reply{.status = 200, .body = std::string(1000, 'x')});
  // The cap is inclusive: 1000 bytes pass under a cap of 1000 and fail under 999.
  auto at_cap = client.send({.url = url("/big"), .max_response_bytes = 1000});
  ASSERT_TRUE(at_cap);
  EXPECT_EQ(at_cap->body.size(), 1000u);
  auto over = client.send({.url = url("/big"), .max_response_bytes = 999});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, TransportErrorKind::too_large);

  // The request sets no cap here, so the client's 10 bytes apply.
  Client small({.max_response_bytes = 10});
  auto r = small.send({.url = url("/big")});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransportErrorKind::too_large);
}

TEST_F(HttpClientTest, EncodedBodiesAreDecodedAndCappedAfterDecoding) {
  // 1,000 'x' bytes, encoded once by gzip -9n, zstd -19 and the brotli encoder at quality 11.
  const std::pair<std::string, std::string_view> encoded[] = {
      {"gzip", "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\xa8\x18\x05\xa3\x60\x14\x0c\x77\x00\x00\xe6\xc9\x41"
               "\x3b\xe8\x03\x00\x00"sv},
      {"zstd", "\x28\xb5\x2f\xfd\x04\x68\x45\x00\x00\x08\x78\x01\x00\xe4\x2b\x20\x04\xe1\x00\xb7\x9c"sv},
      {"br", "\x1b\xe7\x03\xf8\x25\xf0\xa2\xb1\x40\x20\x34"sv},
  };
  for (const auto& [coding, bytes] : encoded) {
    SCOPED_TRACE(coding);
    // The string is built from the view's stored length; building it from a plain character
    // pointer would stop at the first zero byte in the encoded data.
    cloud.script("GET", "/" + coding,
                 Reply{.headers = {{"Content-Encoding", coding}, {"Content-Type", "text/plain"}}, .body = std::string(bytes)});
    // The encoded bodies are a few dozen bytes at most, far below both caps. That 1000 passes and
    // 999 fails therefore shows the cap counting decoded bytes.
    auto r = client.send({.url = url("/" + coding), .max_response_bytes = 1000});
    ASSERT_TRUE(r) << r.error().detail;
    EXPECT_EQ(r->body, std::string(1000, 'x'));
    auto over = client.send({.url = url("/" + coding), .max_response_bytes = 999});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind, TransportErrorKind::too_large);
  }
}

TEST_F(HttpClientTest, StreamsA2xxBodyToItsConsumer) {
  cloud.script("GET", "/stream", Reply{.status = 200, .body = std::string(100'000, 'e')});
  cloud.script("GET", "/refused", Reply{.status = 401, .body = "no"});
  std::string got;
  Request req{.url = url("/stream"), .max_response_bytes = 10};  // the cap is for kept bodies only
  req.on_body = [&](std::string_view chunk) {
    // A body may come in several pieces, so the chunks are joined and the total is compared, not
    // the number of calls.
    got.append(chunk);
    return true;
  };
  auto r = client.send(req);
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(got.size(), 100'000u);
  // Streamed bytes are handed over and not kept a second time in the response.
  EXPECT_TRUE(r->body.empty());

  // The consumer can stop the stream.
  req.on_body = [](std::string_view) { return false; };
  r = client.send(req);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransportErrorKind::cancelled);

  // Any other status keeps its body for the caller.
  req.url = url("/refused");
  // `on_body` still returns false from the step above, so a success here proves that it was not
  // called for the 401. The two-byte body is kept and fits the cap of 10.
  r = client.send(req);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
  EXPECT_EQ(r->body, "no");
}

TEST_F(HttpClientTest, TheHeadIsToldBeforeTheBody) {
  auto streams = std::make_shared<testing::StreamReplies>();
  cloud.script("GET", "/events", streams->handler());
  cloud.script("GET", "/gone", Reply{.status = 404, .body = "no"});
  // Atomic because `on_head` runs on the reader thread while this thread polls the value.
  std::atomic<int> head{0};
  Request req{.url = url("/events"), .total_timeout = 0ms};
  req.on_head = [&](int status) { head = status; };
  req.on_body = [](std::string_view) { return true; };
  // The thread uses `req` by reference, so the request may be changed only after the join below.
  std::thread reader([&] { (void)client.send(req); });
  auto s = streams->next();
  ASSERT_TRUE(s);
  // Polls for up to 500 x 10 ms = 5 s; the zero it waits to see replaced means that no head has
  // been reported.
  for (int i = 0; i < 500 && head.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(head.load(), 200);  // while the body has not begun
  // Ends the reply so that send() returns; there is no total limit, and without this the join
  // would wait on an open stream.
  s->end();
  reader.join();

  req.url = url("/gone");
  auto r = client.send(req);
  ASSERT_TRUE(r);
  // The 404 replaces the earlier 200: `on_head` is told any final status, while `on_body` gets
  // only 2xx bodies.
  EXPECT_EQ(head.load(), 404);
  EXPECT_EQ(r->body, "no");
}

TEST_F(HttpClientTest, RedirectsOnlyWhenAskedAndOnlyToHttp) {
  cloud.script("GET", "/old", Reply{.status = 302, .headers = {{"Location", "/new"}}});
  cloud.script("GET", "/new", Reply{.status = 200, .body = "moved"});
  cloud.script("GET", "/to-file", Reply{.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});

  auto r = client.send({.url = url("/old")});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->header("location"), "/new");
  // The header keeps the relative text the server sent; the resolved form is given separately, so
  // a caller need not join URLs itself.
  EXPECT_EQ(r->redirect_url, url("/new"));  // resolved against the request URL

  r = client.send({.url = url("/old"), .follow_redirects = true});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "moved");
  EXPECT_EQ(r->header("location"), std::nullopt);  // the final response's headers only
  EXPECT_EQ(r->redirect_url, std::nullopt);

  r = client.send({.url = url("/to-file"), .follow_redirects = true});
  ASSERT_FALSE(r);
  // The first hop is an ordinary http exchange; the failure comes from the scheme of its target,
  // which gets the same kind as a file URL given directly.
  EXPECT_EQ(r.error().kind, TransportErrorKind::invalid_request) << r.error().detail;
}

TEST_F(HttpClientTest, AFollowedHopToAnotherOriginCarriesNoCallerHeader) {
  FakeCloud other;  // another port of 127.0.0.1: another origin
  cloud.script("GET", "/same", Reply{.status = 302, .headers = {{"Location", "/here"}}});
  cloud.script("GET", "/here", Reply{.status = 200, .body = "here"});
  cloud.script("GET", "/away", Reply{.status = 302, .headers = {{"Location", other.base_url() + "/there"}}});
  // Sends the client back to the first origin, which shows that the headers are decided anew for
  // each hop and not dropped for good after the first foreign one.
  other.script("GET", "/there", Reply{.status = 307, .headers = {{"Location", url("/home")}}});
  cloud.script("GET", "/home", Reply{.status = 200, .body = "home"});
  cloud.script("POST", "/form", Reply{.status = 303, .headers = {{"Location", other.base_url() + "/done"}}});
  other.script("GET", "/done", Reply{.status = 200, .body = "done"});

  const HeaderList caller = {{"Authorization", "Bearer t"}, {"X-Velto-Device", "dev-1"}, {"Cookie", "c=1"}};
  auto r = client.send({.url = url("/same"), .headers = caller, .follow_redirects = true});
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->body, "here");
  // Away and back: the other origin sees none of them, the caller's origin all of them again.
  r = client.send({.url = url("/away"), .headers = caller, .follow_redirects = true});
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->body, "home");
  // /done is scripted for GET only, and the 303 asks for exactly that change of method.
  r = client.send({.method = "POST", .url = url("/form"), .headers = caller, .body = "x=1", .follow_redirects = true});
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->body, "done");

  const auto mine = cloud.requests();
  // Five at the caller's origin: /same, /here, /away, /home and /form. The other origin gets the
  // remaining two, /there and /done.
  ASSERT_EQ(mine.size(), 5u);
  for (const auto& q : mine) {
    for (const auto& [name, value] : caller) EXPECT_EQ(q.header(name), value) << q.path << " " << name;
  }
  const auto theirs = other.requests();
  ASSERT_EQ(theirs.size(), 2u);
  for (const auto& q : theirs) {
    for (const auto& [name, value] : caller) EXPECT_EQ(q.header(name), std::nullopt) << q.path << " " << name;
    // The user agent belongs to the client's options and not to the request's headers, so it goes
    // to every origin.
    EXPECT_EQ(q.header("user-agent"), "velto-core/0.1.0") << q.path;
  }
  EXPECT_EQ(theirs[1].method, "GET");  // a 303 after a POST fetches the result
  EXPECT_EQ(theirs[1].body, "");
}

TEST_F(HttpClientTest, FollowsAtMostFiveRedirects) {
  // Builds a chain in which /r0 to /r6 each point to the next number and /r7, scripted below, ends
  // it.
  for (int i = 0; i < 7; ++i) {
    cloud.script("GET", "/r" + std::to_string(i),
                 Reply{.status = 301, .headers = {{"Location", "/r" + std::to_string(i + 1)}}});
  }
  cloud.script("GET", "/r7", Reply{.status = 200});
  cloud.script("GET", "/four", Reply{.status = 301, .headers = {{"Location", "/r3"}}});
  auto r = client.send({.url = url("/four"), .follow_redirects = true});  // /four, r3..r6: 5 hops to r7
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->status, 200);
  // From /r0 the five allowed hops end at /r5, which redirects again. The sixth hop is refused,
  // and the call fails instead of returning that last 301.
  r = client.send({.url = url("/r0"), .follow_redirects = true});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, TransportErrorKind::other) << r.error().detail;
}

TEST_F(HttpClientTest, RefusesWhatCouldBreakOutOfTheRequest) {
  struct Case {
    Request request;
    const char* why;
  };
  // Each row has one defect and is otherwise sendable, so a row that gets through names the
  // missing check by its `why` text.
  const Case cases[] = {
      {{.url = "file:///etc/passwd"}, "scheme"},
      {{.url = "ftp://127.0.0.1/x"}, "scheme"},
      {{.url = "gopher://127.0.0.1/x"}, "scheme"},
      {{.url = ""}, "empty URL"},
      {{.url = url("/a b")}, "blank in URL"},
      {{.url = url("/a\r\nX-Injected: 1")}, "line break in URL"},
      {{.url = url("/a"), .headers = {{"X-A", "1\r\nX-Injected: 1"}}}, "line break in a value"},
      {{.url = url("/a"), .headers = {{"X A", "1"}}}, "blank in a name"},
      {{.url = url("/a"), .headers = {{"", "1"}}}, "empty name"},
      {{.method = "GET /x HTTP/1.1\r\n", .url = url("/a")}, "method"},
  };
  for (const auto& c : cases) {
    auto r = client.send(c.request);
    ASSERT_FALSE(r) << c.why;
    EXPECT_EQ(r.error().kind, TransportErrorKind::invalid_request) << c.why << ": " << r.error().detail;
    // A refused request is the caller's mistake, so it maps to `internal`; mapped to `offline` it
    // would look like a service that cannot be reached.
    EXPECT_EQ(r.error().to_velto_error().kind, ErrorKind::internal);
  }
  // An error alone could also come after sending; the empty log shows that each row was stopped
  // before that.
  EXPECT_TRUE(cloud.requests().empty());
}

// Uses its own server, since the fixture's speaks plain http. The same server and URL are tried
// with two sets of roots, so trust is the only thing that differs.
TEST(HttpTlsTest, TheServerIsCheckedAgainstTheTrustedRoots) {
  const char* root = std::getenv("VELTO_TEST_DATA");
  // Without the environment variable the certificates are looked up relative to the working
  // directory.
  const std::string dir = std::string(root != nullptr ? root : ".") + "/testing/testdata/tls/";
  FakeCloud cloud({.tls_cert_file = dir + "server.pem", .tls_key_file = dir + "server.key"});
  cloud.script("GET", "/x", Reply{.body = "secure"});
  {
    // The handshake goes through with the client's suites and groups.
    Client trusting({.ca_file = dir + "ca.pem"});
    auto r = trusting.send({.url = cloud.base_url() + "/x"});
    ASSERT_TRUE(r) << r.error().detail;
    EXPECT_EQ(r->body, "secure");
  }
  {
    Client system;  // the public roots do not know the test authority
    auto r = system.send({.url = cloud.base_url() + "/x"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, TransportErrorKind::tls) << r.error().detail;
  }
  // Just the trusting client's request: the other handshake fails before any HTTP is sent, so the
  // unverified server never sees the path or the headers.
  EXPECT_EQ(cloud.requests().size(), 1u);
}

TEST(HttpUrl, OriginsAreComparableTexts) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"https://API.Example.test/v1/x?y=1", "https://api.example.test:443"},
      {"https://api.example.test:443/", "https://api.example.test:443"},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080"},
      {"http://127.0.0.1/a", "http://127.0.0.1:80"},
      {"HTTP://user:pw@Host:81/p", "http://host:81"},
      {"ftp://host/x", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  // The first two rows give the same text although one names port 443 and the other leaves it out;
  // that is what makes plain string comparison enough. User name and password are dropped, so they
  // cannot make one origin look like two.
  for (const auto& [url, origin] : cases) EXPECT_EQ(url_origin(url), origin) << url;
}

TEST(HttpUrl, FormEncodingKeepsOnlyTheSafeBytes) {
  EXPECT_EQ(form_urlencode("tickets,kitchen"), "tickets%2Ckitchen");
  EXPECT_EQ(form_urlencode("a b/c"), "a+b%2Fc");
  // The tilde is escaped here although general URL encoding leaves it alone: the form rules keep
  // only these four marks.
  EXPECT_EQ(form_urlencode("*-._~"), "*-._%7E");
  // Works on bytes, not characters: one accented letter in UTF-8 becomes two escapes.
  EXPECT_EQ(form_urlencode("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(form_urlencode(""), "");
}

TEST_F(HttpClientTest, OneClientServesManyThreads) {
  cloud.script("POST", "/echo", [](const testing::Request& r) { return Reply{.status = 200, .body = r.body}; });
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] {
      for (int k = 0; k < 5; ++k) {
        // The text differs for each request, such as "3:2" for the third call of thread 3, so an
        // answer handed to the wrong caller is not counted.
        const std::string body = std::to_string(i) + ":" + std::to_string(k);
        auto r = client.send({.method = "POST", .url = url("/echo"), .body = body});
        if (r && r->status == 200 && r->body == body) ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  // 6 threads x 5 requests; a failed, mixed-up or lost exchange leaves the count below 30.
  EXPECT_EQ(good.load(), 30);
}

// A kept connection the service lets go (its idle time ran out, it restarted) is closed here as
// soon as its end arrives, also on a handle deep in the pool that no request takes next: fifty
// rounds of four requests at once leave no connection in "close wait" and no socket open.
TEST_F(HttpClientTest, ConnectionsTheServiceLetsGoAreClosedAtOnce) {
  std::mutex mutex;
  std::condition_variable arrived;
  // Counts arrivals over all rounds and is never set back; the handler changes it only under the
  // mutex.
  int waiting = 0;
  // Each round's four requests are answered together, so that four handles are in use and then idle.
  cloud.script("GET", "/x", [&](const testing::Request&) {
    std::unique_lock lock(mutex);
    ++waiting;
    arrived.notify_all();
    // The first three of a round sleep until the fourth makes the count a multiple of four, for
    // example 12 in round three. The 5 s limit keeps a missing request from blocking the server
    // for good.
    arrived.wait_for(lock, 5s, [&] { return waiting % 4 == 0; });
    return Reply{.body = "ok", .close_after = true};
  });
  const int port = cloud.port();
  for (int round = 0; round < 50; ++round) {
    std::vector<std::thread> senders;
    std::atomic<int> answered{0};
    for (int i = 0; i < 4; ++i) {
      senders.emplace_back([&] {
        auto r = client.send({.url = url("/x")});
        if (r && r->status == 200) ++answered;
      });
    }
    // The next round may start only when all four have their answers; an early arrival would raise
    // the count past the multiple that a waiting handler has yet to see.
    for (auto& t : senders) t.join();
    ASSERT_EQ(answered.load(), 4) << "round " << round;
    // The server's close can arrive after the answer has been returned, so this waits for the
    // state to clear. It checks in each round, before new requests could take the idle handles and
    // hide a connection left behind.
    ASSERT_TRUE(testing::wait_until_no_connection_to(port, testing::TcpState::close_wait))
        << "round " << round << ": " << testing::connections_to(port, testing::TcpState::close_wait)
        << " connections the service closed are still open";
  }
  EXPECT_EQ(testing::connections_to(port), 0u);

  // A connection the service keeps stays for the next request.
  cloud.script("GET", "/kept", Reply{.body = "ok"});
  ASSERT_TRUE(client.send({.url = url("/kept")}));
  ASSERT_TRUE(client.send({.url = url("/kept")}));
  // One open connection after two requests means that the second reused the first's; closing
  // everything early would pass the rounds above but fail here.
  EXPECT_EQ(testing::connections_to(port, testing::TcpState::established), 1u);
}

}  // namespace
}  // namespace velto::http

