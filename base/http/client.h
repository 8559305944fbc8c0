// http::Client: Velto's HTTP/1.1 and HTTP/2 client over libcurl.
//
// send() runs one request to its end on the calling thread and gives either the response, whatever
// its status (a 500 is a Response, not an error), or a TransportError that says why no response
// came: the request was refused before sending, DNS, connection, TLS, time-out, broken transfer,
// a body over the cap, or cancellation. Callers map these kinds to offline / transient.
//
// Guarantees: only http and https URLs, also across redirects; redirects are not followed unless
// the request asks (an unfollowed redirect's absolute target is in Response::redirect_url), and
// a followed hop to another origin carries none of the request's headers;
// TLS 1.2 or 1.3 only, with peer and host verification always on against the system's public
// roots (ClientOptions::ca_file), the TLS 1.3 suites AES-256-GCM, AES-128-GCM and
// ChaCha20-Poly1305, the TLS 1.2 ECDHE suites with the same ciphers (ECDSA before RSA), the key
// exchange groups X25519, P-256 and P-384, and no client certificate; response bodies
// are bounded (the client's cap or the request's) before they are stored, and a Content-Length
// above the cap fails before the body is read; header names and values with line breaks are
// refused, so a caller's text can never add a header. gzip, brotli and zstd bodies are decoded
// (the cap applies to the decoded bytes).
//
// Cancellation: a std::stop_token passed to send() ends the transfer within milliseconds,
// whatever state it is in (the wait is woken, and curl's progress callback checks the token).
// cut_all() does the same to every transfer of the client in flight, and every later send() fails
// at once as cancelled: the end of a program whose service does not answer.
//
// Streaming: with Request::on_body set, the chunks of a 2xx body go to that callback as they
// arrive instead of into Response::body (no cap: the consumer bounds what it keeps); returning
// false ends the transfer as cancelled. The body of any other status is collected as usual.
// Request::on_head learns the final status as soon as the head is in. Both run on the thread
// that called send(); an exception they throw ends the transfer, never crosses libcurl.
//
// Thread-safe: any number of threads may call send() on one Client. Each call takes an idle
// handle from the client's small pool (connections stay open for reuse unless keep_connections
// is off) or makes one. A kept connection that the server closes while it sits idle is closed
// here as soon as its end arrives (one watcher thread per client, asleep until then), so no
// socket waits in "close wait" for a request that may never take its handle. libcurl is
// initialised once per process on first use.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace velto::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method = "GET";  // GET, POST, PUT, PATCH, DELETE, HEAD or another token
  std::string url;
  HeaderList headers;  // sent as given, in order
  std::string body;    // sent for every method but GET and HEAD when not empty, always for POST/PUT/PATCH
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds total_timeout{20000};  // zero: no limit on the whole transfer
  // Zero: none. Otherwise the transfer ends as a time-out when this long passes without a byte
  // of the response (counted from the start, so it also bounds the wait for the response head).
  std::chrono::milliseconds idle_timeout{0};
  bool follow_redirects = false;                   // at most 5, http and https only
  std::optional<std::size_t> max_response_bytes;   // this request's cap instead of the client's
  // Takes the chunks of a 2xx body; false stops the transfer (TransportErrorKind::cancelled).
  std::function<bool(std::string_view chunk)> on_body;
  // Told the status once the head of the final response is complete, before any of its body
  // (a stream that stays silent is still known to be answered).
  std::function<void(int status)> on_head;
};

struct Response {
  int status = 0;
  HeaderList headers;  // of the final response; names lower-cased, values without surrounding blanks
  std::string body;
  // For a 3xx that was not followed: the absolute URL its Location names (resolved against the
  // request URL); none otherwise.
  std::optional<std::string> redirect_url;

  // The first value of header `name` (any case).
  std::optional<std::string> header(std::string_view name) const;
};

enum class TransportErrorKind : std::uint8_t {
  invalid_request,  // refused before sending: URL scheme, malformed URL, header text, method
  dns,              // the host name did not resolve
  connect,          // no connection (refused, unreachable)
  tls,              // handshake or certificate failure
  timeout,          // connect or total time-out
  io,               // the connection broke or the reply was not HTTP
  too_large,        // the body (or the headers) went over the cap
  cancelled,        // the stop token, or on_body said stop
  other,
};

struct TransportError {
  TransportErrorKind kind = TransportErrorKind::other;
  std::string detail;  // curl's text; never holds credentials of the request

  // Whether the failure means "the service cannot be reached now": dns, connect, timeout, io.
  bool offline() const;
  // offline(detail) for the offline kinds, internal for invalid_request, transient otherwise.
  VeltoError to_velto_error() const;
};

std::string_view transport_error_kind_name(TransportErrorKind kind);

// "scheme://host:port" of an http or https URL, lower-cased, with the scheme's default port
// filled in; none for anything else or a URL that does not parse. Two URLs share an origin when
// these texts are equal.
std::optional<std::string> url_origin(std::string_view url);

// application/x-www-form-urlencoded bytes of `text`: ASCII letters, digits and "*-._" stay,
// a space becomes "+", every other byte "%XX" (upper-case hexadecimal).
std::string form_urlencode(std::string_view text);

template <class T>
using HttpResult = std::expected<T, TransportError>;

struct ClientOptions {
  std::string user_agent = "velto-core/0.1.0";
  std::size_t max_response_bytes = 16u << 20;
  bool keep_connections = true;  // off: every request opens and closes its own connection
  // The trusted roots: the system's bundle of public roots (Debian's ca-certificates) unless a
  // test trusts its own authority.
  std::string ca_file = "/etc/ssl/certs/ca-certificates.crt";
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  [[nodiscard]] HttpResult<Response> send(const Request& request, std::stop_token stop = {}) const;
  // Ends every transfer in flight as cancelled, and refuses every later one the same way.
  void cut_all() const { cut_.request_stop(); }

  const ClientOptions& options() const { return options_; }

 private:
  struct Pool;
  // One exchange, no redirect followed; a 3xx's resolved Location goes to `redirect_target`.
  HttpResult<Response> send_once(const Request& request, std::stop_token stop,
                                 std::optional<std::string>& redirect_target) const;

  ClientOptions options_;
  std::unique_ptr<Pool> pool_;
  mutable std::stop_source cut_;  // thread-safe; stopped by cut_all
};

}  // namespace velto::http
