#include "api/service_client.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace velto::api {

ServiceClient::ServiceClient(std::shared_ptr<const http::Client> http, std::string_view base_url,
                             http::HeaderList identity, ServiceLimits limits)
    : http_(std::move(http)),
      base_url_(base_url),
      origin_(http::url_origin(base_url)),
      identity_(std::move(identity)),
      limits_(limits) {}

bool ServiceClient::same_origin(std::string_view url) const {
  if (!origin_) return false;
  // The base URL itself, or a path, query or fragment below it, needs no parsing.
  if (url.starts_with(base_url_) &&
      (url.size() == base_url_.size() || std::string_view("/?#").find(url[base_url_.size()]) != std::string_view::npos)) {
    return true;
  }
  const auto origin = http::url_origin(url);
  return origin && *origin == *origin_;
}

http::HttpResult<http::Response> ServiceClient::send(http::Request request,
                                                     const std::optional<std::string>& bearer_token,
                                                     std::stop_token stop) const {
  request.connect_timeout = limits_.connect;
  request.total_timeout = limits_.total;
  request.idle_timeout = limits_.idle;
  request.follow_redirects = false;
  if (same_origin(request.url)) {
    // A header the request names itself replaces the identity header of that name.
    const auto named_by_request = [&](std::string_view name) {
      return std::any_of(request.headers.begin(), request.headers.end(), [&](const auto& h) {
        return h.first.size() == name.size() &&
               std::equal(name.begin(), name.end(), h.first.begin(), [](char a, char b) {
                 return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
      });
    };
    http::HeaderList headers;
    headers.reserve(identity_.size() + 1 + request.headers.size());
    for (const auto& h : identity_) {
      if (!named_by_request(h.first)) headers.push_back(h);
    }
    if (bearer_token) headers.emplace_back("Authorization", "Bearer " + *bearer_token);
    headers.insert(headers.end(), std::make_move_iterator(request.headers.begin()),
                   std::make_move_iterator(request.headers.end()));
    request.headers = std::move(headers);
  }
  return http_->send(request, stop);
}

}  // namespace velto::api
