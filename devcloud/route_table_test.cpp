// The stand-in's server as a terminal meets it: every request the core's client can send has a
// route (the requests read from the core's own sources), a request that comes while the stand-in
// starts is answered as any other, and held-open event streams leave the rest answering.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/store/names.h"
#include "devcloud/dev_cloud.h"
#include "devcloud/standin_test_support.h"
#include "testing/stream_socket.h"

namespace velto::devcloud {
namespace {

// ---- the requests the core's client sends, read from its sources ----

// One request the sources build: its method and its path, each segment made of something other
// than text ("/tills/" + urlencode(id) + "/report") written "{}"; where it is built.
struct Sent {
  std::string method;
  std::string path;
  std::string where;
};

// The text with its comments blanked out (strings, raw strings and characters kept as they are),
// so that positions stay those of the file.
std::string without_comments(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      const std::size_t end = out.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
      for (; i < stop; ++i)
        if (out[i] != '\n') out[i] = ' ';
      --i;
    } else if (out[i] == 'R' && i + 1 < out.size() && out[i + 1] == '"') {
      const std::size_t open = out.find('(', i);
      const std::string close = ")" + out.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = out.find(close, open);
      i = end == std::string::npos ? out.size() : end + close.size() - 1;
    } else if (out[i] == '"' || out[i] == '\'') {
      const char quote = out[i];
      for (++i; i < out.size() && out[i] != quote; ++i)
        if (out[i] == '\\') ++i;
    }
  }
  return out;
}

// The string literal at `at` (a '"'), decoded of its simple escapes, and the place after it.
std::pair<std::string, std::size_t> literal_at(const std::string& text, std::size_t at) {
  std::string value;
  std::size_t i = at + 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return {value, i + 1};
}

std::size_t skip_blanks(const std::string& text, std::size_t i) {
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// The operand of a '+' starting at `i`: up to the next '+', ',', ';' or closing bracket at its own
// depth; the place after it.
std::size_t operand_end(const std::string& text, std::size_t i) {
  int depth = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      i = literal_at(text, i).second - 1;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    } else if (depth == 0 && (c == '+' || c == ',' || c == ';')) {
      break;
    }
  }
  return i;
}

// The path a literal starts: it and what is added to it ('+' operands), cut at a query; the
// place after its last operand.
std::pair<std::string, std::size_t> path_from(const std::string& text, std::size_t at) {
  auto [path, i] = literal_at(text, at);
  while (path.find('?') == std::string::npos) {
    const std::size_t plus = skip_blanks(text, i);
    if (plus >= text.size() || text[plus] != '+' || (plus + 1 < text.size() && text[plus + 1] == '=')) break;
    const std::size_t next = skip_blanks(text, plus + 1);
    if (next < text.size() && text[next] == '"') {
      auto [more, after] = literal_at(text, next);
      path += more;
      i = after;
    } else {
      path += "{}";
      i = operand_end(text, next);
    }
  }
  return {path.substr(0, path.find('?')), i};
}

// The statement around a place: from the last ';' or '}' before it to the next ';'.
std::string statement_at(const std::string& text, std::size_t at) {
  const std::size_t from = text.find_last_of(";}", at);
  const std::size_t to = text.find(';', at);
  return text.substr(from == std::string::npos ? 0 : from + 1, (to == std::string::npos ? text.size() : to) - from);
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `text` holds `word` at `at` as a whole identifier.
bool word_at(const std::string& text, std::size_t at, std::string_view word) {
  return text.compare(at, word.size(), word) == 0 && (at == 0 || !word_char(text[at - 1])) &&
         (at + word.size() >= text.size() || !word_char(text[at + word.size()]));
}

// The methods a statement sends with: a method word given as text (".method = "POST"",
// send_json(net, "PUT", ...)); a post_ call is a POST. None when it names none.
std::set<std::string> methods_of(const std::string& statement) {
  std::set<std::string> out;
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    if (statement.find('"' + std::string(method) + '"') != std::string::npos) out.insert(method);
  }
  for (std::size_t at = statement.find("post_"); out.empty() && at != std::string::npos; at = statement.find("post_", at + 1)) {
    std::size_t end = at;
    while (end < statement.size() && word_char(statement[end])) ++end;
    if ((at == 0 || !word_char(statement[at - 1])) && skip_blanks(statement, end) < statement.size() &&
        statement[skip_blanks(statement, end)] == '(') {
      out.insert("POST");
    }
  }
  return out;
}

// The identifier that ends just before `end` (blanks skipped), or empty.
std::string identifier_before(const std::string& text, std::size_t end) {
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::size_t from = end;
  while (from > 0 && word_char(text[from - 1])) --from;
  return text.substr(from, end - from);
}

// One source file, its comments blanked, with the function each of its bodies belongs to.
struct Source {
  std::filesystem::path path;
  std::string text;
  std::vector<std::pair<std::size_t, std::string>> bodies;  // the '{' of a function body, its name

  // The function whose body holds `at` (the innermost), or empty.
  std::string function_at(std::size_t at) const {
    std::string name;
    std::vector<std::pair<std::size_t, std::string>> open;
    int depth = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
      if (text[i] == '"') {
        i = literal_at(text, i).second - 1;
      } else if (text[i] == '{') {
        ++depth;
        while (next < bodies.size() && bodies[next].first < i) ++next;
        if (next < bodies.size() && bodies[next].first == i) open.emplace_back(depth, bodies[next].second);
      } else if (text[i] == '}') {
        while (!open.empty() && open.back().first >= static_cast<std::size_t>(depth)) open.pop_back();
        --depth;
      }
    }
    return open.empty() ? std::string() : open.back().second;
  }
};

// The bodies of named functions: a '{' after a parameter list (and a const), whose name is no
// keyword.
std::vector<std::pair<std::size_t, std::string>> function_bodies(const std::string& text) {
  std::vector<std::pair<std::size_t, std::string>> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      i = literal_at(text, i).second - 1;
      continue;
    }
    if (text[i] != '{') continue;
    std::size_t end = i;
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (end >= 5 && text.compare(end - 5, 5, "const") == 0) {
      end -= 5;
      while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    }
    if (end == 0 || text[end - 1] != ')') continue;
    int depth = 0;
    std::size_t open = end - 1;
    for (; open > 0; --open) {
      if (text[open] == ')') ++depth;
      if (text[open] == '(' && --depth == 0) break;
    }
    const std::string name = identifier_before(text, open);
    if (name.empty() || name == "if" || name == "for" || name == "while" || name == "switch" || name == "catch") continue;
    out.emplace_back(i, name);
  }
  return out;
}

// The name a literal is bound to in its statement ("constexpr std::string_view kPath = ...";
// "path" and "url" left out: they name the request being built), else the function it is built
// in; empty for neither.
std::string bound_name(const Source& source, std::size_t at) {
  const std::string& text = source.text;
  std::size_t end = at;
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (end > 0 && (text[end - 1] == '=' || text[end - 1] == '{')) {
    const std::string name = identifier_before(text, end - 1);
    if (!name.empty() && name != "path" && name != "url") return name;
  }
  return source.function_at(at);
}

// Every request the sources of `root`'s api/ and core/ build (tests left out, and the crash
// reports, which go to the report service's own address).
std::vector<Sent> core_requests(const std::filesystem::path& root) {
  std::vector<Source> files;
  for (const char* dir : {"api", "core"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / dir)) {
      const std::string name = entry.path().filename().string();
      const bool source = name.ends_with(".cpp") || name.ends_with(".h");
      if (!entry.is_regular_file() || !source || name.find("_test") != std::string::npos) continue;
      if (entry.path().parent_path().filename() == "obs") continue;
      std::ifstream in(entry.path());
      std::ostringstream text;
      text << in.rdbuf();
      Source file{entry.path(), without_comments(text.str()), {}};
      if (file.text.find("\"/") == std::string::npos && file.text.find("post_") == std::string::npos &&
          file.text.find("\"POST\"") == std::string::npos && file.text.find("\"PUT\"") == std::string::npos &&
          file.text.find("\"DELETE\"") == std::string::npos) {
        file.text.clear();  // nothing here builds or sends a request
      }
      files.push_back(std::move(file));
    }
  }
  // The methods of the statements that use a name (its binding left out), in every file.
  const auto uses_of = [&](const std::string& name, std::size_t bound_at, const Source& bound_in) {
    std::set<std::string> methods;
    for (const Source& file : files) {
      for (std::size_t at = file.text.find(name); at != std::string::npos; at = file.text.find(name, at + 1)) {
        if (!word_at(file.text, at, name)) continue;
        if (&file == &bound_in && file.text.find_last_of(";}", at) == file.text.find_last_of(";}", bound_at)) continue;
        for (const std::string& m : methods_of(statement_at(file.text, at))) methods.insert(m);
      }
    }
    return methods;
  };
  std::vector<Sent> out;
  for (Source& file : files) file.bodies = function_bodies(file.text);
  for (const Source& file : files) {
    const std::string& text = file.text;
    for (std::size_t i = text.find('"'); i != std::string::npos; i = text.find('"', i)) {
      const auto [value, after] = literal_at(text, i);
      const bool looks_like_path = value.size() > 1 && value[0] == '/' && std::islower(static_cast<unsigned char>(value[1]));
      // A path the code compares with (== "/x", starts_with("/x")) is not one it sends.
      const std::size_t before = i == 0 ? std::string::npos : text.find_last_not_of(" \t\n", i - 1);
      const bool compared = before != std::string::npos && before > 0 &&
                            (text.compare(before - 1, 2, "==") == 0 || text.compare(before - 1, 2, "!=") == 0 ||
                             (before >= 4 && text.compare(before - 4, 5, "with(") == 0));
      if (!looks_like_path || compared) {
        i = after;
        continue;
      }
      std::set<std::string> methods = methods_of(statement_at(text, i));
      if (methods.empty()) {
        if (const std::string name = bound_name(file, i); !name.empty()) methods = uses_of(name, i, file);
      }
      if (methods.empty()) methods.insert("GET");
      const std::string where = std::filesystem::relative(file.path, root).string();
      const auto [path, end] = path_from(text, i);
      for (const std::string& m : methods) out.push_back({m, path, where});
      i = end;
    }
  }
  return out;
}

// Whether a route's pattern serves a path the sources build: each fixed segment the same, a
// "{}" of the path only where the pattern takes any segment.
bool serves(std::string_view pattern, std::string_view path) {
  const auto segments = [](std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t at = 1; at <= s.size();) {
      const std::size_t next = std::min(s.find('/', at), s.size());
      out.push_back(s.substr(at, next - at));
      at = next + 1;
    }
    return out;
  };
  const auto want = segments(pattern);
  const auto got = segments(path);
  if (want.size() != got.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const bool any = want[i].starts_with('{');
    if (!any && want[i] != got[i]) return false;
  }
  return true;
}

TEST(DevCloudRoutes, EveryRequestTheCoreSendsHasARoute) {
  const std::vector<Sent> sent = core_requests(VELTO_SOURCE_ROOT);
  std::set<std::string> listed;
  for (const Sent& s : sent) listed.insert(s.method + " " + s.path);
  // The reading finds the requests of every kind of call: a REST operation, a path bound to a
  // name and sent with two methods, a path built in a function of its own, a realtime URL.
  for (const char* known : {"GET /tills/{}/report", "POST /tills/{}/force-close", "PUT /kitchen/routing-mode",
                            "PUT /push/token", "DELETE /push/token", "POST /sync/pull", "POST /sync/replay",
                            "POST /auth/activate-device", "GET /realtime/stream", "POST /staff/attendance/till-punch",
                            "GET /orgs/{}/offline-auth-bundle", "GET /floor/transfers", "POST /sync/assets"}) {
    EXPECT_TRUE(listed.contains(known)) << known << " was not read from the sources";
  }
  const std::vector<DevCloud::RouteName> routes = DevCloud::routes();
  for (const Sent& s : sent) {
    const bool served = std::ranges::any_of(routes, [&](const auto& r) { return r.method == s.method && serves(r.pattern, s.path); });
    EXPECT_TRUE(served) << s.method << " " << s.path << " (" << s.where << ") has no route";
  }
}

// ---- starting ----

// The status of the first answer to GET /health on 127.0.0.1:`port`, asked the moment the port
// takes a connection; 0 when nothing answered within a generous guard.
int first_status(int port) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < guard) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      std::this_thread::yield();
      continue;
    }
    timeval wait{.tv_sec = 30, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const std::string ask = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
    char head[16] = {};
    const ssize_t n = ::recv(fd, head, sizeof head - 1, MSG_WAITALL);
    ::close(fd);
    return n >= 12 ? std::atoi(head + 9) : 0;
  }
  return 0;
}

// A terminal asks the moment the stand-in's port takes connections again: its first request is
// answered by its route, never by a server still without its routes (a replay's 404 is final for
// the terminal, so a sale would be lost).
TEST(DevCloudStart, ARequestThatComesWhileTheStandInStartsIsAnsweredByItsRoute) {
  Running running;
  running.keep_port();
  for (int start = 0; start < 100; ++start) {
    running.cloud.reset();
    int status = -1;
    std::thread terminal([&] { status = first_status(running.port); });
    running.restart();
    terminal.join();
    ASSERT_EQ(status, 200) << "start " << start;
  }
  const std::vector<std::string> log = running.log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "GET /health 200 -"), 100);
  EXPECT_TRUE(std::ranges::none_of(log, [](const std::string& line) { return line.find(" 404 ") != std::string::npos; }));
}

// ---- held-open streams ----

// Fifty terminals hold their event streams open (far more than the server has threads): each has
// its head, and meanwhile /health and a replay are answered; the streams are still open after.
TEST(DevCloudStreams, FiftyHeldStreamsLeaveHealthAndTheReplayAnswering) {
  Running running;
  const std::string base = running.cloud->base_url();
  const http::HeaderList bearer = bearer_of(base, "1234");
  const json::Value org = seed_value("org.json");
  const std::string path = "/realtime/stream?branch_id=" + text_of(*org.find("branch"), "id");
  std::vector<std::unique_ptr<testing::StreamSocket>> streams;
  for (int i = 0; i < 50; ++i) {
    streams.push_back(std::make_unique<testing::StreamSocket>(running.cloud->port(), path,
                                                              "Authorization: " + bearer.front().second + "\r\n"));
    ASSERT_TRUE(streams.back()->read_until("\r\n\r\n")) << "stream " << i << " got no head";
    EXPECT_TRUE(streams.back()->received.starts_with("HTTP/1.1 200")) << streams.back()->received;
  }
  EXPECT_EQ(send("GET", base + "/health").status, 200);
  const json::Value till = seed_value("till.json");
  const std::string sale = R"({"op":")" + std::string(store::op::create_order) + R"(","idempotency_key":"sale-while-held","request":{"branch_id":")" +
                           text_of(*org.find("branch"), "id") +
                           R"(","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":1,"unit_price":4500}],)"
                           R"("payment_method":"cash","subtotal":4500,"tax_amount":0,"till_id":")" +
                           text_of(till, "id") + R"(","total_amount":4500}})";
  EXPECT_EQ(send("POST", base + "/sync/replay", sale, bearer).status, 200);
  EXPECT_EQ(running.cloud->applied_commands(), 1);
  // Still held: a closed stream would read as ended now.
  for (const auto& s : streams) {
    pollfd p{.fd = s->fd, .events = POLLIN | POLLRDHUP, .revents = 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "a stream ended while it was held";
  }
}

}  // namespace
}  // namespace velto::devcloud
