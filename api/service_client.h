// ServiceClient: the terminal's road to the cloud service over one shared http::Client.
//
// It carries the terminal's identity headers (X-Velto-Device, X-Staff-Device, X-Velto-Client)
// and the time limits of one kind of exchange (the API's, or the realtime stream's), and sends
// requests with them. The identity headers and a bearer token are credentials: they go only to
// the origin (scheme, host, port) of the service's base URL. A request for any other origin (an
// image on a CDN, a redirect target) goes out with the User-Agent alone, and a client never
// follows a redirect itself, so nothing can carry a credential elsewhere. Response bodies are
// capped by the http::Client (16 MiB).
//
// A ServiceClient never changes once built: a new credential means a new ServiceClient (over the
// same http::Client, whose connections stay). Thread-safe; share it by shared_ptr.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/http/client.h"

namespace velto::api {

// The time limits of one kind of exchange; zero means none.
struct ServiceLimits {
  std::chrono::milliseconds connect{4000};
  std::chrono::milliseconds total{20000};  // from connecting until the body is read
  std::chrono::milliseconds idle{0};       // between two reads of the response
};

class ServiceClient {
 public:
  // `base_url` names the service's origin; `identity` holds only valid header values.
  ServiceClient(std::shared_ptr<const http::Client> http, std::string_view base_url, http::HeaderList identity,
                ServiceLimits limits);

  // Whether `url` has the service's origin (false for any URL whose origin cannot be read).
  bool same_origin(std::string_view url) const;

  // Sends `request` under this client's time limits, never following a redirect. For the
  // service's origin the identity headers go first (but for one the request names itself), then
  // "Authorization: Bearer <token>" when a token is given, then the request's own headers; for
  // another origin only the request's own.
  [[nodiscard]] http::HttpResult<http::Response> send(http::Request request,
                                                      const std::optional<std::string>& bearer_token = std::nullopt,
                                                      std::stop_token stop = {}) const;

  const http::HeaderList& identity_headers() const { return identity_; }
  const ServiceLimits& limits() const { return limits_; }
  const std::shared_ptr<const http::Client>& http() const { return http_; }

 private:
  const std::shared_ptr<const http::Client> http_;
  const std::string base_url_;
  const std::optional<std::string> origin_;  // none: the base URL is no http(s) URL, nothing is trusted
  const http::HeaderList identity_;
  const ServiceLimits limits_;
};

}  // namespace velto::api
