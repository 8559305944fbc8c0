// The error-reporting service's data source name (DSN) and what the upload builds from it.
//
// Form: scheme://public[:secret]@host[:port]/[path/]project, scheme http or https. Keys and the
// project are plain unreserved characters (letters, digits, "-._~"); the host is a name or a
// bracketed IPv6 address; no query, fragment, blank or control byte anywhere. Anything else does
// not parse, so no text from the environment can reach a header or the URL unchecked.
// The public key (and a secret) are credentials: nothing here or in its callers logs them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto::obs {

struct Dsn {
  std::string scheme;  // "http" or "https", lower case
  std::string public_key;
  std::optional<std::string> secret_key;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;  // begins and ends with "/"
  std::string project_id;
};

std::optional<Dsn> parse_dsn(std::string_view text);

// scheme://host[:port]{path}api/{project}/envelope/; the port only when it is not the scheme's
// default (443 for https, 80 for http).
std::string report_endpoint_url(const Dsn& dsn);

// "Sentry sentry_key=<public>, sentry_version=7, sentry_timestamp=<unix seconds>,
// sentry_client=velto-core/0.1.0" and, when the DSN has one, ", sentry_secret=<secret>".
std::string report_auth_header(const Dsn& dsn, std::int64_t unix_seconds);

}  // namespace velto::obs
