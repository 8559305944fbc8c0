// The product's DNS-SD responder: the Avahi client (the terminal's avahi-daemon over D-Bus) behind
// DnsSdResponder. Creating it fails, with Avahi's text for the cause, when no daemon answers; the
// node then runs without DNS-SD ("lan.mdns_daemon").
//
// - register_service publishes the instance with its TXT entries on every interface, IPv4 and
//   IPv6, in the default domain. The daemon publishes addresses automatically only for the
//   machine's own host name, so the service's record points there rather than at the
//   description's host_name (which would need address records of its own to resolve).
// - browse resolves every instance found, IPv4 addresses only, and hands each resolution on
//   (one address each); the daemon going away, or the browse failing, ends the stream once.
// - shut_down stops Avahi's thread first, so no callback runs after it, then withdraws the
//   service and frees everything. The destructor shuts down when that was not done.
//
// Callbacks run on Avahi's own thread.
#pragma once

#include <memory>

#include "base/error.h"
#include "core/lan/lan_dns_sd.h"

namespace velto::lan {

Result<std::unique_ptr<DnsSdResponder>> make_avahi_responder();

}  // namespace velto::lan
