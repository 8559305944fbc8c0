/*
 * Publishes and browses DNS-SD services through an Avahi client that runs on its own event-loop
 * thread. make_avahi_responder builds the loop, connects the client and only then starts the
 * thread; from then on register_service and browse take the loop's lock before they touch the
 * client. Found services flow from on_browse to a resolver, then through on_resolve to the
 * resolved callback. A client or browser failure goes to end_stream, which passes on the first one
 * only.
 */
#include "core/lan/lan_dns_sd_avahi.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <mutex>
#include <string>
#include <string_view>

namespace velto::lan {
namespace {

// Avahi names a type without the domain: "_velto._tcp.local." is "_velto._tcp" in "local".
std::string avahi_type(std::string_view type) {
  // The longer suffix is tried first: "_velto._tcp.local." loses ".local." and then no longer
  // matches ".local". A type without either suffix is returned as it came.
  for (std::string_view suffix : {".local.", ".local"}) {
    if (type.ends_with(suffix)) type.remove_suffix(suffix.size());
  }
  return std::string(type);
}

class AvahiResponder final : public DnsSdResponder {
 public:
  explicit AvahiResponder(AvahiThreadedPoll* poll) : poll_(poll) {}
  ~AvahiResponder() override { shut_down(); }

  // The client comes after the responder, so its callback (first run inside avahi_client_new)
  // always has one to call; the stream ends only once a browse has begun.
  bool connect(int& error) {
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), static_cast<AvahiClientFlags>(0),
                               &AvahiResponder::on_client, this, &error);
    return client_ != nullptr;
  }
  static void on_client(AvahiClient*, AvahiClientState state, void* self) {
    if (state == AVAHI_CLIENT_FAILURE) static_cast<AvahiResponder*>(self)->end_stream();
  }

  Result<void> register_service(const DnsSdService& service) override {
    // The client belongs to the event-loop thread once that runs, and Avahi requires this lock for
    // calls from other threads. The lock must not be taken from inside an Avahi callback, which
    // already runs with it held.
    avahi_threaded_poll_lock(poll_);
    const int rc = add_service(service);
    avahi_threaded_poll_unlock(poll_);
    if (rc < 0) return fail(VeltoError::internal(avahi_strerror(rc)));
    return {};
  }

  Result<void> browse(std::string_view type, std::function<void(const DnsSdResolved&)> resolved,
                      std::function<void()> ended) override {
    avahi_threaded_poll_lock(poll_);
    // Both callbacks are stored before the browser exists and under the same lock, so the first
    // browse event finds them in place.
    resolved_ = std::move(resolved);
    ended_ = std::move(ended);
    browser_ = avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, avahi_type(type).c_str(),
                                         nullptr, static_cast<AvahiLookupFlags>(0), &AvahiResponder::on_browse, this);
    // The error is read while the lock is still held, before another client call can replace it.
    const int error = browser_ == nullptr ? avahi_client_errno(client_) : 0;
    avahi_threaded_poll_unlock(poll_);
    if (error != 0) return fail(VeltoError::internal(avahi_strerror(error)));
    return {};
  }

  void shut_down() override {
    // The order matters: stopping joins the thread, so no callback can be using the client when it
    // is freed, and the client goes before the loop it was built on. Call this neither from an
    // Avahi callback, as the thread cannot join itself, nor with the poll lock held. A second call
    // finds poll_ null and returns.
    std::lock_guard lock(shut_mutex_);
    if (poll_ == nullptr) return;
    avahi_threaded_poll_stop(poll_);
    if (client_ != nullptr) avahi_client_free(client_);  // frees the browser, resolvers and group with it
    avahi_threaded_poll_free(poll_);
    poll_ = nullptr;
    client_ = nullptr;
  }

 private:
  int add_service(const DnsSdService& service) {
    if (group_ == nullptr) {
      // A refused or colliding name is not reported: DNS-SD only adds to the beacon.
      group_ = avahi_entry_group_new(client_, [](AvahiEntryGroup*, AvahiEntryGroupState, void*) {}, nullptr);
      if (group_ == nullptr) return avahi_client_errno(client_);
    }
    // Each add returns the new head of the list, so the result must be kept. The list stays ours:
    // it is freed below whether or not the service was added.
    AvahiStringList* txt = nullptr;
    for (const auto& [key, value] : service.txt) txt = avahi_string_list_add_pair(txt, key.c_str(), value.c_str());
    int rc = avahi_entry_group_add_service_strlst(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                  static_cast<AvahiPublishFlags>(0), service.instance.c_str(),
                                                  avahi_type(service.service_type).c_str(), nullptr, nullptr,
                                                  service.port, txt);
    avahi_string_list_free(txt);
    // Nothing is published until the group is committed; a failed add skips this and its negative
    // code goes back to register_service.
    if (rc >= 0) rc = avahi_entry_group_commit(group_);
    return rc;
  }

  static void on_browse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* p) {
    auto* self = static_cast<AvahiResponder*>(p);
    if (event == AVAHI_BROWSER_FAILURE) {
      self->end_stream();
      return;
    }
    // Removals and the browser's progress events are ignored, so a service that goes away is not
    // reported. A service seen on two interfaces arrives as two new events and is resolved once
    // for each.
    if (event != AVAHI_BROWSER_NEW) return;
    // Freed by its own callback, or with the client.
    (void)avahi_service_resolver_new(self->client_, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                     static_cast<AvahiLookupFlags>(0), &AvahiResponder::on_resolve, self);
  }

  static void on_resolve(AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                         const char*, const char*, const char*, const AvahiAddress* address, uint16_t port,
                         AvahiStringList* txt, AvahiLookupResultFlags, void* p) {
    auto* self = static_cast<AvahiResponder*>(p);
    if (event == AVAHI_RESOLVER_FOUND && address != nullptr && address->proto == AVAHI_PROTO_INET && self->resolved_) {
      DnsSdResolved found;
      char text[AVAHI_ADDRESS_STR_MAX];
      found.ipv4.emplace_back(avahi_address_snprint(text, sizeof text, address));
      found.port = port;
      for (AvahiStringList* item = txt; item != nullptr; item = avahi_string_list_get_next(item)) {
        char* key = nullptr;
        char* value = nullptr;
        if (avahi_string_list_get_pair(item, &key, &value, nullptr) == 0) {
          // An entry without "=" has a key and a null value, stored as empty text. When a key
          // comes twice, emplace keeps the first value met.
          found.txt.emplace(key, value != nullptr ? value : "");
          avahi_free(key);
          avahi_free(value);
        }
      }
      self->resolved_(found);
    }
    // Reached on success and failure alike, as the resolver is freed only here or with the client.
    // It comes last because address and txt are valid only during the callback.
    avahi_service_resolver_free(r);
  }

  void end_stream() {
    // Before a browse there is no callback to call, and returning early leaves the one call
    // unspent. Later, a browser failure followed by a client failure still gives a single call.
    if (ended_once_ || !ended_) return;
    ended_once_ = true;
    ended_();
  }

  std::mutex shut_mutex_;
  AvahiThreadedPoll* poll_;  // null once shut down
  AvahiClient* client_ = nullptr;
  // Below: touched on Avahi's thread, or under its poll lock.
  AvahiEntryGroup* group_ = nullptr;
  AvahiServiceBrowser* browser_ = nullptr;
  std::function<void(const DnsSdResolved&)> resolved_;
  std::function<void()> ended_;
  bool ended_once_ = false;
};

}  // namespace

Result<std::unique_ptr<DnsSdResponder>> make_avahi_responder() {
  AvahiThreadedPoll* poll = avahi_threaded_poll_new();
  if (poll == nullptr) return fail(VeltoError::internal("avahi: no event loop"));
  auto responder = std::make_unique<AvahiResponder>(poll);  // frees the poll (and client) when it goes
  int error = 0;
  // The loop's thread is not running yet, so connecting needs no lock. On this and the next
  // failure the responder's destructor releases what was made.
  if (!responder->connect(error)) return fail(VeltoError::internal(avahi_strerror(error)));
  if (avahi_threaded_poll_start(poll) < 0) return fail(VeltoError::internal("avahi: event loop did not start"));
  return std::unique_ptr<DnsSdResponder>(std::move(responder));
}

}  // namespace velto::lan
