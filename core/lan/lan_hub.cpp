/*
 * Splits a hub setting into host and port without ever failing: whatever does not read as a port
 * falls back to the default one.
 */
#include "core/lan/lan_hub.h"

#include <algorithm>

namespace velto::lan {
namespace {

std::uint16_t port_or_default(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 5) return kLanTcpPort;
  std::uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kLanTcpPort;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n > 65535 ? kLanTcpPort : static_cast<std::uint16_t>(n);
}

}  // namespace

HubAddress parse_lan_hub_address(std::string_view text) {
  if (text.starts_with('[')) {
    const auto close = text.find(']');
    if (close != std::string_view::npos) {
      // For "[fe80::1]:47700" the bracket closes at index 8, so the host is the 7 characters
      // "fe80::1" and the rest is ":47700". A bracket that is never closed falls through to the
      // rules for plain text.
      const std::string_view host = text.substr(1, close - 1);
      const std::string_view rest = text.substr(close + 1);
      if (rest.starts_with(':')) return {std::string(host), port_or_default(rest.substr(1))};
      return {std::string(host), kLanTcpPort};
    }
  }
  if (std::count(text.begin(), text.end(), ':') > 1) return {std::string(text), kLanTcpPort};
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return {std::string(text), kLanTcpPort};
  // At most one colon is left here; "hub:" gives an empty port text and so the default.
  return {std::string(text.substr(0, colon)), port_or_default(text.substr(colon + 1))};
}

}  // namespace velto::lan
