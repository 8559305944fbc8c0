#include "core/obs/dsn.h"

#include "base/false_alarms.h"

namespace velto::obs {

namespace {

bool is_unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool all_unreserved(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_unreserved(c)) return false;
  }
  return true;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::uint16_t> parse_port(std::string_view s) {
  if (s.empty() || s.size() > 5) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v == 0 || v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

std::uint16_t default_port(std::string_view scheme) { return scheme == "https" ? 443 : 80; }

}  // namespace

std::optional<Dsn> parse_dsn(std::string_view text) {
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7f || c == '?' || c == '#') return std::nullopt;
  }
  Dsn d;
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  d.scheme = lower(text.substr(0, scheme_end));
  if (d.scheme != "http" && d.scheme != "https") return std::nullopt;
  std::string_view rest = text.substr(scheme_end + 3);

  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view authority = rest.substr(0, slash);
  const std::string_view path = rest.substr(slash);

  const auto at = authority.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view keys = authority.substr(0, at);
  std::string_view host_port = authority.substr(at + 1);
  const auto colon = keys.find(':');
  d.public_key = std::string(keys.substr(0, colon));
  if (!all_unreserved(d.public_key)) return std::nullopt;
  if (colon != std::string_view::npos) {
    const std::string_view secret = keys.substr(colon + 1);
    if (!all_unreserved(secret)) return std::nullopt;
    d.secret_key = std::string(secret);
  }

  std::string_view port_text;
  if (host_port.starts_with('[')) {
    const auto close = host_port.find(']');
    if (close == std::string_view::npos || close < 2) return std::nullopt;
    for (char c : host_port.substr(1, close - 1)) {
      if (!is_hex(c) && c != ':' && c != '.') return std::nullopt;
    }
    d.host = std::string(host_port.substr(0, close + 1));
    const std::string_view after = host_port.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port_text = after.substr(1);
      if (port_text.empty()) return std::nullopt;
    }
  } else {
    const auto port_colon = host_port.find(':');
    d.host = lower(host_port.substr(0, port_colon));
    if (!all_unreserved(d.host)) return std::nullopt;
    if (port_colon != std::string_view::npos) {
      port_text = host_port.substr(port_colon + 1);
      if (port_text.empty()) return std::nullopt;
    }
  }
  if (!port_text.empty()) {
    d.port = parse_port(port_text);
    if (!d.port) return std::nullopt;
    if (*d.port == default_port(d.scheme)) d.port.reset();
  }

  const auto last = path.rfind('/');
  d.path = std::string(path.substr(0, last + 1));
  d.project_id = std::string(path.substr(last + 1));
  if (!all_unreserved(d.project_id)) return std::nullopt;
  if (d.path.find("//") != std::string::npos) return std::nullopt;
  return d;
}

VELTO_JOINS_STRINGS_BEGIN
std::string report_endpoint_url(const Dsn& dsn) {
  std::string url = dsn.scheme + "://" + dsn.host;
  if (dsn.port && *dsn.port != default_port(dsn.scheme)) url += ":" + std::to_string(*dsn.port);
  url += dsn.path;
  url += "api/";
  url += dsn.project_id;
  url += "/envelope/";
  return url;
}
VELTO_JOINS_STRINGS_END

std::string report_auth_header(const Dsn& dsn, std::int64_t unix_seconds) {
  std::string v = "Sentry sentry_key=" + dsn.public_key + ", sentry_version=7, sentry_timestamp=" +
                  std::to_string(unix_seconds) + ", sentry_client=velto-core/0.1.0";
  if (dsn.secret_key) v += ", sentry_secret=" + *dsn.secret_key;
  return v;
}

}  // namespace velto::obs
