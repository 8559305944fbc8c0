#include "testing/fake_cloud.h"

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#if defined(__SANITIZE_THREAD__)
// libcpp-httplib is built without ThreadSanitizer: the synchronisation inside it (its thread
// pool, the guards of its static regexes) is invisible, so memcpy/memcmp calls from it are
// reported as races. Any executable that uses FakeCloud links this file and so gets the rule.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif

namespace velto::testing {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string json_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

// The inode of the TCP socket from local_port to remote_port, from the kernel's socket tables.
unsigned long socket_inode(int local_port, int remote_port) {
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
      unsigned long inode = 0;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
        continue;
      auto port = [](const std::string& address) {
        auto colon = address.rfind(':');
        return colon == std::string::npos ? -1L : std::strtol(address.c_str() + colon + 1, nullptr, 16);
      };
      if (inode != 0 && port(local) == local_port && port(remote) == remote_port) return inode;
    }
  }
  return 0;
}

// The descriptor of the server side of the connection from `remote_port` to `local_port`, or -1.
// The library keeps the socket to itself, so it is found through procfs (socket inode by its
// ports, then the descriptor linked to that inode) without touching any other thread's
// descriptors. It stays this connection's while its request is being answered.
int connection_fd(int local_port, int remote_port) {
  const unsigned long inode = socket_inode(local_port, remote_port);
  if (inode == 0) return -1;
  const std::string wanted = "socket:[" + std::to_string(inode) + "]";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code link_ec;
    if (std::filesystem::read_symlink(entry.path(), link_ec).string() == wanted) {
      return std::atoi(entry.path().filename().c_str());
    }
  }
  return -1;
}

// Whether the client of the connection on `fd` has closed its side or the connection broke: a
// client of a held-open body sends nothing more, so a readable end of stream (or a hang-up or
// error) means it went. Bytes it did send are left where they are.
bool client_gone(int fd) {
  pollfd p{.fd = fd, .events = POLLIN | POLLRDHUP, .revents = 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if ((p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  if ((p.revents & POLLIN) != 0) {
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }
  return false;
}

// Closes the server side of the connection from `remote_port` to `local_port` without a
// response. Its descriptor (connection_fd) is shut down (the client sees the connection end) and
// then points at /dev/null, so that whatever the library still writes goes nowhere and it closes
// the descriptor as usual.
bool drop_connection(int local_port, int remote_port) {
  const int fd = connection_fd(local_port, remote_port);
  if (fd < 0) return false;
  ::shutdown(fd, SHUT_RDWR);
  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, fd);
    ::close(null_fd);
  }
  return true;
}

bool is_prefix_pattern(const std::string& path) { return !path.empty() && path.back() == '*'; }

}  // namespace

void ReplyStream::send(std::string chunk) {
  {
    std::lock_guard lock(mutex_);
    chunks_.push_back(std::move(chunk));
    if (heard_) heard_();
  }
  changed_.notify_all();
}

void ReplyStream::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    if (heard_) heard_();
  }
  changed_.notify_all();
}

void ReplyStream::watch(std::function<void()> heard) {
  std::lock_guard lock(mutex_);
  heard_ = std::move(heard);
}

bool ReplyStream::wait_closed(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return closed_; });
}

std::optional<std::string> ReplyStream::take(std::chrono::milliseconds wait, bool* finished) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [&] { return !chunks_.empty() || ended_; });
  *finished = chunks_.empty() && ended_;
  if (chunks_.empty()) return std::nullopt;
  std::string chunk = std::move(chunks_.front());
  chunks_.pop_front();
  return chunk;
}

bool ReplyStream::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

void ReplyStream::mark_closed() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

StreamReplies::StreamReplies(HeaderList headers, int status) : headers_(std::move(headers)), status_(status) {}

ReplyHandler StreamReplies::handler() {
  return [self = shared_from_this()](const Request& r) {
    auto stream = std::make_shared<ReplyStream>();
    {
      std::lock_guard lock(self->mutex_);
      self->opened_.emplace_back(r, stream);
    }
    self->arrived_.notify_all();
    return Reply{.status = self->status_, .headers = self->headers_, .stream = stream};
  };
}

std::shared_ptr<ReplyStream> StreamReplies::next(std::chrono::milliseconds timeout, Request* request) {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, timeout, [&] { return !opened_.empty(); })) return nullptr;
  auto [r, stream] = std::move(opened_.front());
  opened_.pop_front();
  if (request != nullptr) *request = std::move(r);
  return stream;
}

std::optional<std::string> Request::header(std::string_view name) const {
  const std::string wanted = lower(name);
  for (const auto& [k, v] : headers) {
    if (k == wanted) return v;
  }
  return std::nullopt;
}

// The held-open bodies' pump (a named namespace: the Impl below holds one).
namespace held_open {

// The reason phrase of a held-open body's status line.
const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return status < 400 ? "OK" : "Error";
  }
}

// The held-open bodies of plain HTTP, off the server's pool: each connection comes here once its
// head is written (a descriptor of its own, the library's one pointed at /dev/null) and one
// thread writes every body's chunks as they are queued, without blocking on a slow client, until
// the body ends (the last chunk, then the connection closes), the client goes (its side closed or
// broken) or the pump stops (every connection cut). A stream's ReplyStream hears of the end
// through mark_closed either way.
class StreamPump {
 public:
  StreamPump() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_fd_ < 0) {
      std::fprintf(stderr, "FakeCloud: cannot make the stream pump's eventfd\n");
      std::abort();
    }
    thread_ = std::thread([this] { run(); });
  }
  ~StreamPump() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    wake();
    thread_.join();
    ::close(wake_fd_);
  }
  StreamPump(const StreamPump&) = delete;
  StreamPump& operator=(const StreamPump&) = delete;

  // Takes `fd` (the head already on it) and writes `stream` to it from now on.
  void adopt(int fd, std::shared_ptr<ReplyStream> stream) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    stream->watch([this] { wake(); });
    {
      std::lock_guard lock(mu_);
      adopted_.push_back(Live{.fd = fd, .stream = std::move(stream)});
    }
    wake();
  }

 private:
  struct Live {
    int fd = -1;
    std::shared_ptr<ReplyStream> stream;
    std::string out;  // framed bytes not yet written
    bool last_queued = false;
  };

  void wake() {
    const std::uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
  }

  static void release(Live& live) {
    live.stream->watch({});
    ::close(live.fd);
    live.stream->mark_closed();
  }

  // Frames what the stream queued, then writes what the socket takes; false when the exchange is
  // over (the body written whole, or the client gone).
  static bool pump(Live& live) {
    for (;;) {
      bool finished = false;
      auto chunk = live.stream->take(std::chrono::milliseconds(0), &finished);
      if (chunk) {
        if (chunk->empty()) continue;  // an empty chunk would end the body
        char size[24];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk->size());
        live.out += size;
        live.out += *chunk;
        live.out += "\r\n";
        continue;
      }
      if (finished && !live.last_queued) {
        live.out += "0\r\n\r\n";
        live.last_queued = true;
      }
      break;
    }
    while (!live.out.empty()) {
      const ssize_t n = ::send(live.fd, live.out.data(), live.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        live.out.erase(0, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    return !live.last_queued;
  }

  // Whether the client closed its side or the connection broke; what it sent is dropped (a client
  // of a held-open body sends nothing more).
  static bool gone(const Live& live, short revents) {
    if ((revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
    if ((revents & POLLIN) == 0) return false;
    char scratch[512];
    for (;;) {
      const ssize_t n = ::recv(live.fd, scratch, sizeof scratch, MSG_DONTWAIT);
      if (n > 0) continue;
      if (n == 0) return true;
      return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
  }

  void run() {
    std::vector<Live> live;
    std::vector<pollfd> polled;
    for (;;) {
      polled.assign(1, pollfd{.fd = wake_fd_, .events = POLLIN, .revents = 0});
      for (const Live& l : live) {
        const short out = l.out.empty() ? 0 : POLLOUT;
        polled.push_back(pollfd{.fd = l.fd, .events = static_cast<short>(POLLIN | POLLRDHUP | out), .revents = 0});
      }
      if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR) {
        std::fprintf(stderr, "FakeCloud: the stream pump's poll failed\n");
        std::abort();
      }
      std::uint64_t count = 0;
      (void)!::read(wake_fd_, &count, sizeof count);
      {
        std::lock_guard lock(mu_);
        if (stopping_) {
          for (Live& l : adopted_) live.push_back(std::move(l));
          adopted_.clear();
          for (Live& l : live) release(l);
          return;
        }
        for (Live& l : adopted_) live.push_back(std::move(l));
        adopted_.clear();
      }
      // Every stream is looked at on every turn: few are held at once, and a wake names none.
      for (std::size_t i = 0; i < live.size();) {
        const short revents = i + 1 < polled.size() ? polled[i + 1].revents : 0;
        const bool over = gone(live[i], revents) || !pump(live[i]);
        if (!over) {
          ++i;
          continue;
        }
        release(live[i]);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        if (i + 1 < polled.size()) polled.erase(polled.begin() + static_cast<std::ptrdiff_t>(i + 1));
      }
    }
  }

  const int wake_fd_;
  std::mutex mu_;
  std::vector<Live> adopted_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace held_open

using held_open::reason_phrase;
using held_open::StreamPump;

struct FakeCloud::Impl {
  std::unique_ptr<httplib::Server> server;  // an SSLServer when TLS is asked for
  bool tls = false;
  std::thread thread;
  int port = 0;

  mutable std::mutex mu;
  mutable std::condition_variable logged;   // a request was logged
  std::condition_variable stopping_cv;      // the server is stopping
  bool stopping = false;
  std::atomic<bool> stopping_flag{false};  // the same, for held-open streams that poll it
  std::vector<Request> log;
  std::size_t logged_count = 0;  // requests since the last clear, kept or not
  bool keep_requests = true;
  std::size_t max_body = 0;
  std::function<void(const Request&, int)> refused;
  ReplyHandler fallback;
  std::unique_ptr<StreamPump> pump;  // plain HTTP only
  // (method, path or prefix pattern) -> steps; the last one stays.
  std::map<std::pair<std::string, std::string>, std::deque<ReplyHandler>> scripts;

  void add(std::string method, std::string path, ReplyHandler handler, bool replace) {
    std::lock_guard lock(mu);
    auto& steps = scripts[{std::move(method), std::move(path)}];
    if (replace) steps.clear();
    steps.push_back(std::move(handler));
  }

  // Under mu: the next step for this request, or null when nothing is scripted.
  ReplyHandler next_step(const Request& r) {
    auto it = scripts.find({r.method, r.path});
    if (it == scripts.end()) {
      std::size_t best = 0;
      for (auto s = scripts.begin(); s != scripts.end(); ++s) {
        const auto& [method, pattern] = s->first;
        if (method != r.method || !is_prefix_pattern(pattern)) continue;
        std::string_view prefix(pattern.data(), pattern.size() - 1);
        if (std::string_view(r.path).starts_with(prefix) && (it == scripts.end() || prefix.size() >= best)) {
          it = s;
          best = prefix.size();
        }
      }
    }
    if (it == scripts.end() || it->second.empty()) return nullptr;
    ReplyHandler step = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    return step;
  }

  // A request of a method with a body: read here, up to max_body bytes. A longer one (by its
  // Content-Length, or as it arrives) is refused with 413 and its connection closed, never kept
  // whole in memory.
  void handle_with_body(const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& read) {
    const std::string declared = in.get_header_value("Content-Length");
    bool too_large = !declared.empty() && std::strtoull(declared.c_str(), nullptr, 10) > max_body;
    std::string body;
    if (!too_large) {
      const bool whole = read([&](const char* data, std::size_t n) {
        if (body.size() + n > max_body) {
          too_large = true;
          return false;
        }
        body.append(data, n);
        return true;
      });
      if (!whole && !too_large) {
        out.status = 400;
        return;
      }
    }
    if (too_large) return refuse_too_large(in);
    handle(in, out, std::move(body));
  }

  // The 413 goes out on the socket itself, then the connection closes: the rest of the body is
  // read for at most a second and dropped, so the client reads the answer rather than a reset.
  void refuse_too_large(const httplib::Request& in) {
    Request r;
    r.method = in.method;
    r.path = in.target.substr(0, in.target.find('?'));
    if (refused) refused(r, 413);
    const int fd = connection_fd(in.local_port, in.remote_port);
    if (fd < 0) {
      std::fprintf(stderr, "FakeCloud: could not find the connection to refuse\n");
      std::abort();
    }
    if (!tls) {
      // In the shape of every other refusal of the service: its code and its words.
      const std::string body = R"({"code":"PAYLOAD_TOO_LARGE","error":"the body is over )" + std::to_string(max_body) +
                               " bytes\"}";
      const std::string head = "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
      const std::string whole = head + body;
      (void)::send(fd, whole.data(), whole.size(), MSG_NOSIGNAL);
      ::shutdown(fd, SHUT_WR);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      char scratch[65536];
      while (!stopping_flag.load() && std::chrono::steady_clock::now() < until) {
        pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&p, 1, 50) < 0 && errno != EINTR) break;
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
      }
    }
    (void)drop_connection(in.local_port, in.remote_port);
  }

  // A held-open body's connection handed to the pump: a descriptor of its own, the head written
  // on it, then the library's descriptor pointed at /dev/null (what the library writes goes
  // nowhere, its next read ends the connection for it, and it closes only its own descriptor).
  // False when the connection cannot be found: the body is then served on this thread.
  bool hand_to_pump(const httplib::Request& in, const Reply& reply, const std::string& content_type) {
    const int fd = connection_fd(in.local_port, in.remote_port);
    if (fd < 0) return false;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
      const std::string n = lower(name);
      if (n == "content-type" || n == "content-length" || n == "transfer-encoding" || n == "connection") continue;
      head += name + ": " + value + "\r\n";
    }
    head += "Content-Type: " + content_type + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    std::size_t sent = 0;
    while (sent < head.size()) {
      const ssize_t n = ::send(own, head.data() + sent, head.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd >= 0) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
    if (sent < head.size()) {
      ::close(own);
      reply.stream->mark_closed();
      return true;
    }
    pump->adopt(own, reply.stream);
    return true;
  }

  void handle(const httplib::Request& in, httplib::Response& out) { handle(in, out, in.body); }

  void handle(const httplib::Request& in, httplib::Response& out, std::string body) {
    // A scripted reply is sent as scripted: the library would otherwise cut the body to the
    // request's Range once more (after a handler already did) and read past the end of a body
    // shorter than the range. The request is the library's own non-const object.
    const_cast<httplib::Request&>(in).ranges.clear();
    Request r;
    r.method = in.method;
    const auto q = in.target.find('?');
    r.path = in.target.substr(0, q);
    if (q != std::string::npos) r.query = in.target.substr(q + 1);
    for (const auto& [name, value] : in.headers) {
      // The library adds these itself; they were not sent by the client.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      r.headers.emplace_back(lower(name), value);
    }
    std::stable_sort(r.headers.begin(), r.headers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    r.body = std::move(body);

    ReplyHandler step;
    {
      std::lock_guard lock(mu);
      ++logged_count;
      if (keep_requests) log.push_back(r);
      step = next_step(r);
    }
    logged.notify_all();
    if (!step) step = fallback;

    Reply reply;
    if (!step) {
      reply.status = 404;
      reply.body = R"({"error":"not_found","message":"no scripted reply for )" + json_escape(r.method) + " " +
                   json_escape(r.path) + "\"}";
    } else {
      try {
        reply = step(r);
      } catch (const std::exception& e) {
        reply = Reply{.status = 500, .body = R"({"error":"handler_threw","message":")" + json_escape(e.what()) + "\"}"};
      } catch (...) {
        reply = Reply{.status = 500, .body = R"({"error":"handler_threw"})"};
      }
    }

    if (reply.delay.count() > 0) {
      std::unique_lock lock(mu);
      if (stopping_cv.wait_for(lock, reply.delay, [&] { return stopping; })) reply.drop_connection = true;
    }
    if (reply.drop_connection) {
      if (!drop_connection(in.local_port, in.remote_port)) {
        std::fprintf(stderr, "FakeCloud: could not find the connection to drop\n");
        std::abort();
      }
      return;
    }

    out.status = reply.status;
    std::string content_type;
    for (const auto& [name, value] : reply.headers) {
      const std::string n = lower(name);
      if (n == "content-type") {
        content_type = value;
      } else if (n != "content-length") {
        out.headers.emplace(name, value);
      }
    }
    // The server's side of a kept connection, closed once the reply is out (close_after).
    const int close_fd = reply.close_after ? connection_fd(in.local_port, in.remote_port) : -1;
    const auto let_go = [close_fd] {
      if (close_fd >= 0) ::shutdown(close_fd, SHUT_WR);
    };
    if (reply.stream) {
      if (content_type.empty()) content_type = "text/event-stream";
      if (pump && hand_to_pump(in, reply, content_type)) {
        // The library's own reply goes to /dev/null; its connection then reads as ended.
        out.status = reply.status;
        return;
      }
      // The body ends when the test ends it, the server stops or the client goes: a client that
      // left never holds a server thread (a terminal reconnecting all day would take them all).
      const int fd = connection_fd(in.local_port, in.remote_port);
      out.set_chunked_content_provider(
          content_type,
          [this, fd, let_go, stream = reply.stream](std::size_t, httplib::DataSink& sink) {
            for (;;) {
              if (stopping_flag.load()) return false;
              bool finished = false;
              auto chunk = stream->take(std::chrono::milliseconds(20), &finished);
              if (chunk) return sink.write(chunk->data(), chunk->size());
              if (finished) {
                sink.done();
                let_go();
                return true;
              }
              if (fd >= 0 && client_gone(fd)) return false;
            }
          },
          [stream = reply.stream](bool) { stream->mark_closed(); });
      return;
    }
    if (content_type.empty() && !reply.body.empty()) content_type = "application/json";
    if (reply.body.empty()) {
      if (!content_type.empty()) out.set_content("", content_type.c_str());
      return;
    }
    // A body set with set_content is compressed by the library whenever the client accepts it
    // (brotli at its slowest setting: about half a millisecond a reply); a body of known length
    // from a content provider goes out as it is.
    auto shared_body = std::make_shared<const std::string>(std::move(reply.body));
    if (reply.cut_body) {
      // The head promises the whole body; half of it goes, and the provider's failure makes the
      // library close the connection.
      out.set_content_provider(shared_body->size(), content_type,
                               [body = shared_body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 sink.write(body->data(), body->size() / 2);
                                 return false;
                               });
      return;
    }
    out.set_content_provider(shared_body->size(), content_type,
                             [body = shared_body, let_go](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               const bool written = sink.write(body->data() + offset, length);
                               if (written && offset + length == body->size()) let_go();
                               return written;
                             });
  }
};

FakeCloud::FakeCloud() : FakeCloud(FakeCloudOptions{}) {}

FakeCloud::FakeCloud(FakeCloudOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  if (options.tls_cert_file.empty()) {
    impl.server = std::make_unique<httplib::Server>();
  } else {
    auto tls = std::make_unique<httplib::SSLServer>(options.tls_cert_file.c_str(), options.tls_key_file.c_str());
    if (!tls->is_valid()) {
      std::fprintf(stderr, "FakeCloud: cannot load the TLS certificate %s\n", options.tls_cert_file.c_str());
      std::abort();
    }
    impl.server = std::move(tls);
    impl.tls = true;
  }
  impl.max_body = options.max_body;
  impl.refused = std::move(options.refused);
  impl.fallback = std::move(options.fallback);
  impl.keep_requests = options.keep_requests;
  if (!impl.tls) impl.pump = std::make_unique<StreamPump>();
  auto handler = [&impl](const httplib::Request& in, httplib::Response& out) { impl.handle(in, out); };
  auto with_body = [&impl](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& read) {
    impl.handle_with_body(in, out, read);
  };
  impl.server->Get(".*", handler);
  impl.server->Post(".*", with_body);
  impl.server->Put(".*", with_body);
  impl.server->Patch(".*", with_body);
  impl.server->Delete(".*", with_body);
  impl.server->Delete(".*", handler);
  impl.server->Options(".*", handler);
  // A body on a method served without the reader above (a GET's) is bounded by the library.
  impl.server->set_payload_max_length(options.max_body);
  // Keeps teardown short when a client leaves an idle keep-alive connection open.
  impl.server->set_keep_alive_timeout(1);
  // The library writes a reply's head and body separately; with Nagle's algorithm on, the body
  // waits for the client's delayed acknowledgement (tens of milliseconds a request on loopback).
  // Accepted sockets take the option from the listening one.
  impl.server->set_tcp_nodelay(true);
  // The library's default closes a kept connection after five requests; the reconnect that
  // follows cost a sixth of a request on average.
  impl.server->set_keep_alive_max_count(1000);

  if (options.port != 0) {
    // A fixed port that is taken is the caller's to report: port() answers 0 and nothing listens.
    // Without the library's SO_REUSEPORT a second server cannot share the port unnoticed.
    impl.server->set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (!impl.server->bind_to_port("127.0.0.1", options.port)) {
      impl.port = 0;
      return;
    }
    impl.port = options.port;
  } else {
    impl.port = impl.server->bind_to_any_port("127.0.0.1");
  }
  if (impl.port <= 0) {
    std::fprintf(stderr, "FakeCloud: cannot listen on 127.0.0.1\n");
    std::abort();
  }
  impl.thread = std::thread([&impl] { impl.server->listen_after_bind(); });
  // stop() does nothing before the accept loop has started, so wait for it; the socket already
  // queues connections, so this is only about a clean stop.
  while (!impl.server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeCloud::~FakeCloud() {
  {
    std::lock_guard lock(impl_->mu);
    impl_->stopping = true;
  }
  impl_->stopping_flag.store(true);
  impl_->stopping_cv.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  // The held-open bodies last: a handler that was handing one over has returned by now.
  impl_->pump.reset();
}

int FakeCloud::port() const { return impl_->port; }

std::string FakeCloud::base_url() const {
  return (impl_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(impl_->port);
}

void FakeCloud::script(std::string method, std::string path, Reply reply) {
  impl_->add(std::move(method), std::move(path), [reply = std::move(reply)](const Request&) { return reply; }, false);
}

void FakeCloud::script(std::string method, std::string path, ReplyHandler handler) {
  impl_->add(std::move(method), std::move(path), std::move(handler), false);
}

void FakeCloud::set_reply(std::string method, std::string path, Reply reply) {
  impl_->add(std::move(method), std::move(path), [reply = std::move(reply)](const Request&) { return reply; }, true);
}

void FakeCloud::set_reply(std::string method, std::string path, ReplyHandler handler) {
  impl_->add(std::move(method), std::move(path), std::move(handler), true);
}

std::vector<Request> FakeCloud::requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->log;
}

bool FakeCloud::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->logged.wait_for(lock, timeout, [&] { return impl_->logged_count >= n; });
}

void FakeCloud::clear_log() {
  std::lock_guard lock(impl_->mu);
  impl_->log.clear();
  impl_->logged_count = 0;
}

}  // namespace velto::testing
