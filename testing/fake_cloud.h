// FakeCloud: an in-process HTTP/1.1 stand-in for the cloud service, for tests.
//
// Listens on 127.0.0.1 at an ephemeral port from construction to destruction, answering on
// background threads. Replies are scripted per (method, path):
// - script() appends a step to the queue of that (method, path). Each request takes the next
//   step; the last step stays and answers every later request.
// - A step is a fixed Reply or a handler that makes one from the Request.
// - `path` is matched against the request path as sent (percent-encoding kept, query ignored).
//   A path ending in '*' matches every path that starts with what comes before it; an exact
//   script wins over a prefix one, and a longer prefix over a shorter one.
// - set_reply() replaces whatever is scripted for (method, path) with one fixed Reply: the way
//   to change a reply between requests. A handler runs on a server thread, so state it shares
//   with the test must be locked; a request still on its way may find the old reply or the new.
// - A request nothing matches goes to FakeCloudOptions::fallback, else gets 404 with a small
//   JSON body.
// A request body over FakeCloudOptions::max_body (16 MiB) is answered 413 and its connection
// closed, without reaching a script or the log.
// A Reply can wait (`delay`, real time; cut short when the server stops), can close the
// connection without any response (`drop_connection`), and can cut its body short (`cut_body`:
// the head with the full Content-Length, the first half of the body, then the connection closes),
// and can close the server's side of a kept connection once its reply is out (`close_after`). Every request is logged before it is
// answered. A request's Range header is left to the handler: the status and body go as scripted.
// All members are thread-safe.
//
// Held-open bodies (server-sent events): a Reply with a `stream` sends its head at once and then
// a chunked body that the test writes while the client reads (ReplyStream::send, one chunk each)
// until it ends it (ReplyStream::end), the client goes (its side of the connection closed), or the
// server stops. Over plain HTTP a stream costs no server thread while it waits: once its head is
// out, its connection leaves the server's pool for one thread that writes every held-open body
// (any number of them); over TLS a stream holds a server thread for its life, freed within 20 ms
// of its client going. StreamReplies hands out a fresh stream for every request it answers, in
// arrival order:
//
//   auto streams = std::make_shared<StreamReplies>();
//   cloud.script("GET", "/realtime/stream", streams->handler());
//   auto s = streams->next();           // the next connection's stream (null after 5 s)
//   s->send("data: a\n\n");
//   s->end();
// Stream bodies go out as written: use a content type the server does not compress
// (text/event-stream, the default, is never compressed).
//
// Replies leave at loopback speed: no-delay is on for every connection (the head and the body
// are two writes), a connection serves up to 1,000 requests, and bodies are never compressed,
// whatever the client accepts. bench/fake_cloud_bench measures a request.
//
// Destroy HTTP clients that keep idle connections open before the FakeCloud: teardown waits up
// to a second for such a connection to close.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;  // as sent: "GET", "POST", ...
  std::string path;    // as sent, without the query
  std::string query;   // after '?', as sent; empty when there is none
  HeaderList headers;  // names lower-cased, sorted by name
  std::string body;

  // The first value of the header `name` (any case).
  std::optional<std::string> header(std::string_view name) const;
};

// The body of one held-open reply. Thread-safe.
class ReplyStream {
 public:
  // Queues `chunk` to go out as one chunk of the body.
  void send(std::string chunk);
  // Ends the body after the chunks queued before.
  void end();
  // Waits until the exchange is over (ended, the client went, or the server stopped).
  bool wait_closed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Whether the exchange is over.
  bool closed();

  // For FakeCloud: the next chunk, waiting up to `wait`; none with `*finished` false when
  // nothing came yet, none with `*finished` true when the body has ended.
  std::optional<std::string> take(std::chrono::milliseconds wait, bool* finished);
  void mark_closed();
  // For FakeCloud: `heard` runs (under the stream's lock: it must not block or call back) after
  // every send and end from now on; an empty function stops it.
  void watch(std::function<void()> heard);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> chunks_;
  bool ended_ = false;
  bool closed_ = false;
  std::function<void()> heard_;
};

struct Reply {
  int status = 200;
  // Sent as given, byte for byte. Without a Content-Type, a non-empty body is sent as application/json.
  // Content-Length is always computed.
  HeaderList headers;
  std::string body;
  std::chrono::milliseconds delay{0};
  bool drop_connection = false;
  bool cut_body = false;  // the body must not be empty
  // The body sent (or the stream ended), the server's side of the connection closes without a
  // "Connection: close" in the head: a kept connection the service let go, as after its idle
  // time or a restart. The body (or the stream) must not be empty.
  bool close_after = false;
  // Set: the body is this stream, sent chunked and held open (`body` is not sent).
  std::shared_ptr<ReplyStream> stream;
};

using ReplyHandler = std::function<Reply(const Request&)>;

struct FakeCloudOptions {
  // Both set: serve HTTPS with this certificate chain and key (PEM files), e.g. the test
  // authority's 127.0.0.1 certificate in testing/testdata/tls/ (scripts/gen-test-certs.sh).
  std::string tls_cert_file;
  std::string tls_key_file;
  // Not 0: listen on this port of 127.0.0.1 instead of an ephemeral one. When it is taken,
  // nothing listens and port() answers 0 (a program names the port to the person who asked).
  int port = 0;
  // A request body longer than this is refused with 413 (before it is read whole) and its
  // connection closed; `refused` then hears of it (method and path; it reaches no script).
  std::size_t max_body = std::size_t{16} << 20;
  std::function<void(const Request&, int status)> refused;
  // Set: answers every request no script matches (in place of the 404), from the first
  // connection on: a server whose routes are all here never answers one of them unscripted.
  ReplyHandler fallback;
  // False: the requests are counted but not kept (a server that runs for hours, whose memory
  // must not grow with its traffic); requests() is then empty.
  bool keep_requests = true;
};

// A fresh ReplyStream for every request a script step answers, taken by the test in order.
class StreamReplies : public std::enable_shared_from_this<StreamReplies> {
 public:
  explicit StreamReplies(HeaderList headers = {{"Content-Type", "text/event-stream"}}, int status = 200);

  // The script step; it holds these StreamReplies.
  ReplyHandler handler();
  // The stream of the next request answered, and that request; null when none came in `timeout`.
  std::shared_ptr<ReplyStream> next(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                    Request* request = nullptr);

 private:
  const HeaderList headers_;
  const int status_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::pair<Request, std::shared_ptr<ReplyStream>>> opened_;
};

class FakeCloud {
 public:
  FakeCloud();
  explicit FakeCloud(FakeCloudOptions options);
  ~FakeCloud();
  FakeCloud(const FakeCloud&) = delete;
  FakeCloud& operator=(const FakeCloud&) = delete;

  int port() const;
  std::string base_url() const;  // "http://127.0.0.1:PORT" ("https://" with TLS)

  void script(std::string method, std::string path, Reply reply);
  void script(std::string method, std::string path, ReplyHandler handler);
  // Every later request to (method, path) gets `reply`; the steps scripted before are dropped.
  void set_reply(std::string method, std::string path, Reply reply);
  void set_reply(std::string method, std::string path, ReplyHandler handler);

  // Every request since construction or clear_log(), in arrival order (none when they are not
  // kept).
  std::vector<Request> requests() const;
  // Waits until at least n requests came (since construction or clear_log()); false when the
  // timeout passes first.
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const;
  void clear_log();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto::testing
