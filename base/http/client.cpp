#include "base/http/client.h"

#include <curl/curl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>

#include "base/time/clock.h"

namespace velto::http {

namespace {

constexpr std::size_t kMaxIdleHandles = 4;
constexpr std::size_t kMaxHeaderBytes = 256u << 10;
constexpr long kMaxRedirects = 5;

// The one TLS profile of every client (OpenSSL names).
constexpr const char* kTls13Suites = "TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256";
constexpr const char* kTls12Suites =
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-CHACHA20-POLY1305";
constexpr const char* kTlsGroups = "X25519:P-256:P-384";

std::int64_t monotonic_now_ns() { return SystemClock::instance().monotonic_nanos(); }

void ensure_curl_global() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// RFC 9110 token characters (header names, methods).
bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// A value may hold anything but the bytes that end a header line.
bool is_header_value(std::string_view s) {
  for (char c : s) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

bool is_url_text(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

TransportError make_error(TransportErrorKind kind, std::string detail) { return TransportError{kind, std::move(detail)}; }


// What the callbacks of one transfer share.
struct Transfer {
  CURL* easy = nullptr;
  const Request* request = nullptr;
  std::size_t cap = 0;
  std::stop_token stop;
  Response response;
  std::size_t header_bytes = 0;
  std::int64_t last_byte_ns = 0;  // monotonic: when the last byte of the response arrived
  bool too_large = false;
  bool declined = false;  // on_body said stop (or threw)

  bool status_is_2xx() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code >= 200 && code <= 299;
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  if (t->request->idle_timeout.count() > 0) t->last_byte_ns = monotonic_now_ns();
  if (t->request->on_body && t->status_is_2xx()) {
    bool go_on = false;
    try {
      go_on = t->request->on_body(std::string_view(data, len));
    } catch (...) {
      // An exception must not cross libcurl's C frames; it ends the transfer instead.
    }
    if (!go_on) {
      t->declined = true;
      return 0;
    }
    return len;
  }
  if (len > t->cap - t->response.body.size()) {
    t->too_large = true;
    return 0;
  }
  t->response.body.append(data, len);
  return len;
}

std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  if (t->request->idle_timeout.count() > 0) t->last_byte_ns = monotonic_now_ns();
  t->header_bytes += len;
  if (t->header_bytes > kMaxHeaderBytes) {
    t->too_large = true;
    return 0;
  }
  std::string_view line = trim_blanks(std::string_view(data, len));
  if (line.empty()) {
    // The head ends; a 1xx or a followed redirect is not the final one.
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    const bool followed = t->request->follow_redirects && code >= 300 && code <= 399;
    if (t->request->on_head && code >= 200 && !followed) {
      try {
        t->request->on_head(static_cast<int>(code));
      } catch (...) {
        t->declined = true;
        return 0;
      }
    }
    return len;
  }
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a 1xx or a redirect): only the final one's headers count.
    t->response.headers.clear();
    return len;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return len;
  std::string name(line.substr(0, colon));
  for (char& c : name) c = ascii_lower(c);
  t->response.headers.emplace_back(std::move(name), std::string(trim_blanks(line.substr(colon + 1))));
  return len;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

TransportErrorKind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return TransportErrorKind::invalid_request;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TransportErrorKind::dns;
    case CURLE_COULDNT_CONNECT:
      return TransportErrorKind::connect;
    case CURLE_OPERATION_TIMEDOUT:
      return TransportErrorKind::timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return TransportErrorKind::tls;
    case CURLE_FILESIZE_EXCEEDED:
      return TransportErrorKind::too_large;
    case CURLE_ABORTED_BY_CALLBACK:
      return TransportErrorKind::cancelled;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP3:
    case CURLE_QUIC_CONNECT_ERROR:
      return TransportErrorKind::io;
    default:
      return TransportErrorKind::other;
  }
}

// Checks the request before anything is sent; nullopt when it may go.
std::optional<TransportError> check_request(const Request& r) {
  if (!is_token(r.method)) return make_error(TransportErrorKind::invalid_request, "method is not a token");
  if (!is_url_text(r.url)) return make_error(TransportErrorKind::invalid_request, "URL holds blanks or control bytes");
  for (const auto& [name, value] : r.headers) {
    if (!is_token(name)) return make_error(TransportErrorKind::invalid_request, "header name is not a token");
    if (!is_header_value(value)) {
      return make_error(TransportErrorKind::invalid_request, "header value of " + name + " holds a line break");
    }
  }
  return std::nullopt;
}

bool has_header(const HeaderList& headers, std::string_view name) {
  for (const auto& h : headers) {
    if (ascii_iequals(h.first, name)) return true;
  }
  return false;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

bool slist_add(Slist& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (next == nullptr) return false;
  (void)list.release();
  list.reset(next);
  return true;
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (ascii_iequals(k, name)) return v;
  }
  return std::nullopt;
}

bool TransportError::offline() const {
  return kind == TransportErrorKind::dns || kind == TransportErrorKind::connect ||
         kind == TransportErrorKind::timeout || kind == TransportErrorKind::io;
}

VeltoError TransportError::to_velto_error() const {
  if (offline()) return VeltoError::offline(detail);
  if (kind == TransportErrorKind::invalid_request) return VeltoError::internal("http: " + detail);
  return VeltoError::transient(detail);
}

std::string_view transport_error_kind_name(TransportErrorKind kind) {
  switch (kind) {
    case TransportErrorKind::invalid_request: return "invalid_request";
    case TransportErrorKind::dns: return "dns";
    case TransportErrorKind::connect: return "connect";
    case TransportErrorKind::tls: return "tls";
    case TransportErrorKind::timeout: return "timeout";
    case TransportErrorKind::io: return "io";
    case TransportErrorKind::too_large: return "too_large";
    case TransportErrorKind::cancelled: return "cancelled";
    case TransportErrorKind::other: return "other";
  }
  return "other";
}

std::optional<std::string> url_origin(std::string_view url) {
  if (!is_url_text(url)) return std::nullopt;
  ensure_curl_global();
  CURLU* u = curl_url();
  if (u == nullptr) return std::nullopt;
  const std::string text(url);
  std::optional<std::string> origin;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    std::string s = scheme;
    for (char& c : s) c = ascii_lower(c);
    if (s == "http" || s == "https") {
      std::string h = host;
      for (char& c : h) c = ascii_lower(c);
      origin = s + "://" + h + ":" + port;
    }
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(u);
  return origin;
}

std::string form_urlencode(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    }
  }
  return out;
}

// One easy handle with its own multi handle, and the sockets its connections hold (curl opens
// and closes them through the callbacks below), so that an idle handle's connections can be
// watched. Outside the file's anonymous namespace because the client's pool (a member class)
// holds them.
struct CurlHandle {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  // Touched by curl's callbacks on the thread that owns the handle: the sender while it sends,
  // the pool (under its mutex) while the handle is idle.
  std::vector<curl_socket_t> sockets;
  CurlHandle() : easy(curl_easy_init()), multi(curl_multi_init()) {}
  ~CurlHandle() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);  // closes the connections it kept
  }
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;

  // Whether a connection of the handle was closed by the other side (or broke): an idle HTTP
  // connection is never read, so the end of its stream is all there is to see.
  bool hung_up() const {
    for (curl_socket_t s : sockets) {
      pollfd p{.fd = s, .events = POLLRDHUP, .revents = 0};
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
    }
    return false;
  }
};

namespace {

int note_socket(void* user, curl_socket_t socket, curlsocktype) {
  static_cast<CurlHandle*>(user)->sockets.push_back(socket);
  return CURL_SOCKOPT_OK;
}

int close_socket(void* user, curl_socket_t socket) {
  std::erase(static_cast<CurlHandle*>(user)->sockets, socket);
  return ::close(socket);
}

}  // namespace

// The idle handles, and the watcher of their connections: a connection the service closed while
// it sat idle (its keep-alive time ran out, it restarted) is closed here as soon as its end
// arrives, with the handle that kept it, instead of waiting in "close wait" until the handle is
// used again, which an idle handle below the top of the pool may never be. The watcher is one
// thread, started with the first idle handle, asleep in poll() until an idle connection ends or
// the pool changes.
struct Client::Pool {
  std::mutex mutex;
  std::vector<std::unique_ptr<CurlHandle>> idle;
  bool stopping = false;
  int wake_fd = -1;  // an eventfd: the idle set changed, or the pool is going
  std::thread watcher;

  ~Pool() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake();
    if (watcher.joinable()) watcher.join();
    if (wake_fd >= 0) ::close(wake_fd);
  }

  void wake() const {
    if (wake_fd < 0) return;
    const std::uint64_t one = 1;
    (void)!::write(wake_fd, &one, sizeof one);
  }

  // Takes an idle handle back, or drops it when the pool is full; under no lock.
  void put_back(std::unique_ptr<CurlHandle> handle) {
    {
      std::lock_guard lock(mutex);
      if (idle.size() >= kMaxIdleHandles) return;  // `handle` closes its connections on the way out
      if (!watcher.joinable() && !start_watcher()) return;
      idle.push_back(std::move(handle));
    }
    wake();
  }

  // Under `mutex`.
  bool start_watcher() {
    wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd < 0) return false;
    try {
      watcher = std::thread([this] { watch(); });
    } catch (...) {
      ::close(wake_fd);
      wake_fd = -1;
      return false;
    }
    return true;
  }

  void watch() {
    // A thread takes its creator's name: this one is started by whichever sender first gave a
    // handle back, and is not that sender's.
    pthread_setname_np(pthread_self(), "velto-http-idle");
    std::vector<pollfd> fds;
    for (;;) {
      fds.assign(1, pollfd{.fd = wake_fd, .events = POLLIN, .revents = 0});
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        for (const auto& handle : idle) {
          for (curl_socket_t s : handle->sockets) fds.push_back(pollfd{.fd = s, .events = POLLRDHUP, .revents = 0});
        }
      }
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
      std::uint64_t count = 0;
      (void)!::read(wake_fd, &count, sizeof count);
      std::vector<std::unique_ptr<CurlHandle>> ended;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        // The handles are looked at again under the lock: one a sender took meanwhile is its own.
        for (auto it = idle.begin(); it != idle.end();) {
          if ((*it)->hung_up()) {
            ended.push_back(std::move(*it));
            it = idle.erase(it);
          } else {
            ++it;
          }
        }
      }
      ended.clear();  // each closes its connections
    }
  }
};

Client::Client(ClientOptions options) : options_(std::move(options)), pool_(std::make_unique<Pool>()) {
  ensure_curl_global();
}

Client::~Client() = default;

HttpResult<Response> Client::send(const Request& request, std::stop_token caller_stop) const {
  // The caller's stop or the client's cut, whichever comes first.
  std::stop_source either;
  const std::stop_callback by_caller(caller_stop, [&either] { either.request_stop(); });
  const std::stop_callback by_cut(cut_.get_token(), [&either] { either.request_stop(); });
  const std::stop_token stop = either.get_token();
  std::optional<std::string> target;
  if (!request.follow_redirects) return send_once(request, stop, target);

  // Redirects are followed here, not by libcurl, which would send every header the caller set
  // (a device identity, an approval) to whatever host a Location names. The caller's headers go
  // only to the caller's origin.
  const std::optional<std::string> origin = url_origin(request.url);
  const auto start = std::chrono::steady_clock::now();
  std::optional<Request> hop;
  for (long followed = 0;; ++followed) {
    const Request& current = hop ? *hop : request;
    target.reset();
    auto response = send_once(current, stop, target);
    if (!response || !target || response->status == 304) return response;
    if (followed == kMaxRedirects) {
      return std::unexpected(
          make_error(TransportErrorKind::other, "more than " + std::to_string(kMaxRedirects) + " redirects"));
    }
    Request next = current;
    next.url = std::move(*target);
    const int status = response->status;
    if ((status == 303 && next.method != "HEAD") || ((status == 301 || status == 302) && next.method == "POST")) {
      next.method = "GET";
      next.body.clear();
    }
    const std::optional<std::string> next_origin = url_origin(next.url);
    if (origin && next_origin && *origin == *next_origin) next.headers = request.headers;
    else next.headers.clear();
    if (request.total_timeout.count() > 0) {
      const auto left = request.total_timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - start);
      if (left.count() <= 0) {
        return std::unexpected(make_error(TransportErrorKind::timeout, "time-out while following redirects"));
      }
      next.total_timeout = left;
    }
    hop = std::move(next);
  }
}

namespace {

// The request's headers as curl sends them; false when memory ran out.
bool request_headers(const Request& request, bool sends_body, Slist& headers) {
  bool ok = true;
  for (const auto& [name, value] : request.headers) {
    // "Name;" is curl's form for a header sent with an empty value ("Name:" would remove it).
    ok = ok && slist_add(headers, value.empty() ? name + ";" : name + ": " + value);
  }
  // No 100-continue round trip, and no form content type that the caller did not choose.
  if (!has_header(request.headers, "Expect")) ok = ok && slist_add(headers, "Expect:");
  if (sends_body && !has_header(request.headers, "Content-Type")) ok = ok && slist_add(headers, "Content-Type:");
  return ok;
}

// Every option of one exchange: the address, TLS as the client allows it, the limits, the callbacks
// into `t` and `handle`, and the method with its body.
void set_options(CURL* e, const Request& request, const ClientOptions& options, bool sends_body, const Slist& headers,
                 Transfer& t, CurlHandle& handle, char* errbuf) {
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
  curl_easy_setopt(e, CURLOPT_TLS13_CIPHERS, kTls13Suites);
  curl_easy_setopt(e, CURLOPT_SSL_CIPHER_LIST, kTls12Suites);
  curl_easy_setopt(e, CURLOPT_SSL_EC_CURVES, kTlsGroups);
  curl_easy_setopt(e, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Requests are small and wait for their reply: nothing is gained by holding back a partial write.
  curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, options.keep_connections ? 0L : 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, request.connect_timeout.count())));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(0, request.total_timeout.count())));
  if (!request.on_body) {
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap));
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, note_socket);
  curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, &handle);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, close_socket);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &handle);
  if (request.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (request.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    if (sends_body) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    }
    if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
}

// How a transfer's loop ended.
struct Ran {
  CURLcode result = CURLE_OK;
  bool finished = false;
  bool idle_expired = false;
};

// The transfer driven until it is done, stopped, or idle past the request's limit.
Ran run_transfer(CURLM* m, CURL* e, Transfer& t, const Request& request, const std::stop_token& stop) {
  Ran ran;
  const std::int64_t idle_ns = request.idle_timeout.count() * 1'000'000;
  t.last_byte_ns = monotonic_now_ns();
  // A stop request wakes the wait at once; the loop then sees the token.
  std::stop_callback wake(stop, [m] { curl_multi_wakeup(m); });
  for (;;) {
    int running = 0;
    if (curl_multi_perform(m, &running) != CURLM_OK) break;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
        ran.result = msg->data.result;
        ran.finished = true;
      }
    }
    if (ran.finished || running == 0) break;
    if (stop.stop_requested()) break;
    int wait_ms = 1000;
    if (idle_ns > 0) {
      const std::int64_t left = t.last_byte_ns + idle_ns - monotonic_now_ns();
      if (left <= 0) {
        ran.idle_expired = true;
        break;
      }
      wait_ms = static_cast<int>(std::min<std::int64_t>(wait_ms, left / 1'000'000 + 1));
    }
    if (curl_multi_poll(m, nullptr, 0, wait_ms, nullptr) != CURLM_OK) break;
  }
  return ran;
}

}  // namespace

HttpResult<Response> Client::send_once(const Request& request, std::stop_token stop,
                                       std::optional<std::string>& redirect_target) const {
  if (auto bad = check_request(request)) return std::unexpected(std::move(*bad));
  if (stop.stop_requested()) return std::unexpected(make_error(TransportErrorKind::cancelled, "cancelled"));

  std::unique_ptr<CurlHandle> handle;
  {
    std::lock_guard lock(pool_->mutex);
    if (!pool_->idle.empty()) {
      handle = std::move(pool_->idle.back());
      pool_->idle.pop_back();
    }
  }
  if (!handle) handle = std::make_unique<CurlHandle>();
  if (handle->easy == nullptr || handle->multi == nullptr) {
    return std::unexpected(make_error(TransportErrorKind::other, "cannot create a transfer"));
  }
  CURL* e = handle->easy;
  curl_easy_reset(e);

  Transfer t;
  t.easy = e;
  t.request = &request;
  t.cap = request.max_response_bytes.value_or(options_.max_response_bytes);
  t.stop = stop;

  const bool get_like = request.method == "GET" || request.method == "HEAD";
  const bool sends_body =
      !get_like && (!request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH");
  Slist headers;
  if (!request_headers(request, sends_body, headers)) {
    return std::unexpected(make_error(TransportErrorKind::other, "out of memory"));
  }
  char errbuf[CURL_ERROR_SIZE] = {};
  set_options(e, request, options_, sends_body, headers, t, *handle, errbuf);

  CURLM* m = handle->multi;
  if (curl_multi_add_handle(m, e) != CURLM_OK) {
    return std::unexpected(make_error(TransportErrorKind::other, "cannot start the transfer"));
  }
  const Ran ran = run_transfer(m, e, t, request, stop);
  curl_multi_remove_handle(m, e);

  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 300 && status <= 399) {
    char* target = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target != nullptr) {
      if (request.follow_redirects) redirect_target = std::string(target);
      else t.response.redirect_url = std::string(target);
    }
  }
  // The handle no longer points at this call's data.
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);
  const std::string detail = errbuf[0] != '\0' ? std::string(errbuf) : std::string(curl_easy_strerror(ran.result));
  if (options_.keep_connections) pool_->put_back(std::move(handle));
  handle.reset();

  if (t.too_large) return std::unexpected(make_error(TransportErrorKind::too_large, "response over the size cap"));
  if (t.declined) return std::unexpected(make_error(TransportErrorKind::cancelled, "stopped by the body consumer"));
  if (ran.idle_expired) {
    return std::unexpected(make_error(TransportErrorKind::timeout, "no data received for " +
                                                                       std::to_string(request.idle_timeout.count()) + " ms"));
  }
  if (stop.stop_requested() && (!ran.finished || ran.result != CURLE_OK)) {
    return std::unexpected(make_error(TransportErrorKind::cancelled, "cancelled"));
  }
  if (!ran.finished) return std::unexpected(make_error(TransportErrorKind::other, "transfer did not finish"));
  if (ran.result != CURLE_OK) return std::unexpected(make_error(kind_of(ran.result), detail));
  t.response.status = static_cast<int>(status);
  return std::move(t.response);
}

}  // namespace velto::http
