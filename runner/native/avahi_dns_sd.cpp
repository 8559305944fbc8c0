/*
 * Runs Avahi's client library on the Qt event loop and turns its answers into the service's
 * signals. The functions in avahi_poll give Avahi file watches and timeouts made of socket
 * notifiers and timers, and the AvahiDnsSd constructor hands their table to the client. Browse
 * answers come through browse_changed into on_browse, which keeps found_; resolve opens resolvers
 * on the instances kept there, and their answers come through resolved into on_resolved.
 * Resolvers, browser and entry group all hang on client_, so they are freed before it.
 */
#include "avahi_dns_sd.h"

#include <QSocketNotifier>
#include <QTimer>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>

#include <stdexcept>
#include <string>

// Avahi calls these by its own names: the poll interface's watch and timeout records.
struct AvahiWatch {
  AvahiWatchCallback callback = nullptr;
  void* userdata = nullptr;
  int fd = -1;
  // Kept for watch_get_events, which Avahi may ask during the callback.
  AvahiWatchEvent happened = AvahiWatchEvent(0);
  // Each is made when its direction is first wanted, so either may be null.
  std::unique_ptr<QSocketNotifier> in, out;
};

struct AvahiTimeout {
  AvahiTimeoutCallback callback = nullptr;
  void* userdata = nullptr;
  std::unique_ptr<QTimer> timer = std::make_unique<QTimer>();
};

namespace velto::runner::native {

namespace avahi_poll {

// The callback comes last because it may free w, which must not be touched afterwards.
void fire(AvahiWatch* w, AvahiWatchEvent event) {
  w->happened = event;
  w->callback(w, w->fd, event, w->userdata);
}

// Also makes the notifiers of a new watch. A notifier once made is kept and only switched on or
// off: going from IN to IN and OUT makes out and leaves in enabled, and 0 disables both.
void update_watch(AvahiWatch* w, AvahiWatchEvent events) {
  const bool want_in = (events & AVAHI_WATCH_IN) != 0;
  const bool want_out = (events & AVAHI_WATCH_OUT) != 0;
  if (want_in && !w->in) {
    w->in = std::make_unique<QSocketNotifier>(w->fd, QSocketNotifier::Read);
    QObject::connect(w->in.get(), &QSocketNotifier::activated, w->in.get(), [w] { fire(w, AVAHI_WATCH_IN); });
  }
  if (want_out && !w->out) {
    w->out = std::make_unique<QSocketNotifier>(w->fd, QSocketNotifier::Write);
    QObject::connect(w->out.get(), &QSocketNotifier::activated, w->out.get(), [w] { fire(w, AVAHI_WATCH_OUT); });
  }
  if (w->in) w->in->setEnabled(want_in);
  if (w->out) w->out->setEnabled(want_out);
}

AvahiWatch* watch_new(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata) {
  auto* w = new AvahiWatch;
  w->callback = callback;
  w->userdata = userdata;
  w->fd = fd;
  update_watch(w, events);
  return w;
}

AvahiWatchEvent watch_get_events(AvahiWatch* w) { return w->happened; }

// Avahi may free a watch from inside its own callback: the notifiers go once the loop is back.
void watch_free(AvahiWatch* w) {
  // deleteLater keeps a notifier alive while its own activated signal is still running; left in w,
  // it would be destroyed by the delete below. The disconnect is needed as well, since the lambda
  // holds w.
  for (auto* notifier : {&w->in, &w->out}) {
    if (!*notifier) continue;
    (*notifier)->setEnabled(false);
    (*notifier)->disconnect();
    notifier->release()->deleteLater();
  }
  delete w;
}

// Sets or moves the deadline, or switches the timeout off when tv is null; stopping first drops
// the earlier deadline in each case.
void arm(AvahiTimeout* t, const struct timeval* tv) {
  t->timer->stop();
  if (tv == nullptr) return;
  const AvahiUsec age = avahi_age(tv);  // negative while tv lies ahead
  // Microseconds become milliseconds: a deadline 2.5 s ahead gives an age of -2500000 and a timer
  // of 2500 ms. One already past fires as soon as the loop runs again.
  t->timer->start(age >= 0 ? 0 : int(-age / 1000));
}

AvahiTimeout* timeout_new(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata) {
  auto* t = new AvahiTimeout;
  t->callback = callback;
  t->userdata = userdata;
  // One shot for one deadline: Avahi arms the timeout again through timeout_update when it wants
  // another.
  t->timer->setSingleShot(true);
  QObject::connect(t->timer.get(), &QTimer::timeout, t->timer.get(), [t] { t->callback(t, t->userdata); });
  arm(t, tv);
  return t;
}

// Also called from inside the timeout's own callback: the timer goes once the loop is back.
void timeout_free(AvahiTimeout* t) {
  t->timer->stop();
  t->timer->disconnect();
  t->timer.release()->deleteLater();
  delete t;
}

void client_changed(AvahiClient*, AvahiClientState, void*) {}

void browse_changed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                    const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* self) {
  static_cast<AvahiDnsSd*>(self)->on_browse(interface, protocol, event, name, type, domain);
}

void resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char* name,
              const char*, const char*, const char*, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
              AvahiLookupResultFlags, void* self) {
  // Failures end here, so a service that cannot be resolved gives no signal.
  if (event != AVAHI_RESOLVER_FOUND || address == nullptr) return;
  char text[AVAHI_ADDRESS_STR_MAX];
  avahi_address_snprint(text, sizeof text, address);
  QVariantMap attributes;
  for (AvahiStringList* item = txt; item != nullptr; item = avahi_string_list_get_next(item)) {
    char* key = nullptr;
    char* value = nullptr;
    if (avahi_string_list_get_pair(item, &key, &value, nullptr) != 0) continue;
    // A key without a value is kept with an empty string; when a key comes twice, the later entry
    // in the list wins.
    attributes.insert(QString::fromUtf8(key), value != nullptr ? QString::fromUtf8(value) : QString());
    avahi_free(key);
    avahi_free(value);
  }
  static_cast<AvahiDnsSd*>(self)->on_resolved(resolver, name, QString::fromLatin1(text), port, attributes);
}

}  // namespace avahi_poll

// Avahi keeps the address of api, so this must stay in place and outlast client_: poll_ is
// destroyed only after the destructor's body has freed the client.
struct QtAvahiPoll {
  AvahiPoll api{};
};

AvahiDnsSd::AvahiDnsSd() : poll_(std::make_unique<QtAvahiPoll>()) {
  poll_->api.userdata = this;
  poll_->api.watch_new = avahi_poll::watch_new;
  poll_->api.watch_update = avahi_poll::update_watch;
  poll_->api.watch_get_events = avahi_poll::watch_get_events;
  poll_->api.watch_free = avahi_poll::watch_free;
  poll_->api.timeout_new = avahi_poll::timeout_new;
  poll_->api.timeout_update = avahi_poll::arm;
  poll_->api.timeout_free = avahi_poll::timeout_free;
  int error = 0;
  client_ = avahi_client_new(&poll_->api, AvahiClientFlags(0), avahi_poll::client_changed, this, &error);
  // A throw here skips the destructor; poll_ is still released, being a finished member.
  if (client_ == nullptr) throw std::runtime_error(std::string("Avahi: ") + avahi_strerror(error));
}

// avahi_client_free also frees whatever still hangs on the client, so freeing the browser,
// resolvers or group after it would free them twice.
AvahiDnsSd::~AvahiDnsSd() {
  stopBrowsing();
  stopAdvertising();
  if (client_ != nullptr) avahi_client_free(client_);
}

bool AvahiDnsSd::advertise(const QString& type, const QString& name, int port, const QVariantMap& attributes) {
  // This comes before the checks, so a call with a bad port or an empty name also withdraws the
  // service published earlier.
  stopAdvertising();
  // The range keeps the cast to uint16_t below exact: 65536 would become 0.
  if (port < 1 || port > 65535 || name.isEmpty() || type.isEmpty()) return false;
  group_ = avahi_entry_group_new(client_, nullptr, nullptr);
  if (group_ == nullptr) return false;
  AvahiStringList* txt = nullptr;
  for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
    txt = avahi_string_list_add_pair(txt, it.key().toUtf8().constData(), it.value().toString().toUtf8().constData());
  // The unspecified interface and protocol publish on all of them; the null domain and host leave
  // both to the daemon.
  const int added = avahi_entry_group_add_service_strlst(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                         name.toUtf8().constData(), type.toUtf8().constData(), nullptr,
                                                         nullptr, uint16_t(port), txt);
  // Adding the service only reads the list, so it is freed here on success and failure alike.
  avahi_string_list_free(txt);
  if (added < 0 || avahi_entry_group_commit(group_) < 0) {
    stopAdvertising();
    return false;
  }
  return true;
}

void AvahiDnsSd::stopAdvertising() {
  if (group_ == nullptr) return;
  avahi_entry_group_free(group_);
  group_ = nullptr;
}

// The instances of the former browse are forgotten without a serviceLost for them.
bool AvahiDnsSd::browse(const QString& type) {
  stopBrowsing();
  browser_ = avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.toUtf8().constData(), nullptr,
                                       AvahiLookupFlags(0), avahi_poll::browse_changed, this);
  return browser_ != nullptr;
}

void AvahiDnsSd::resolve(const QString& name) {
  auto found = found_.find(name);
  if (found == found_.end()) return;
  for (Instance& instance : *found) {
    // A repeated call opens resolvers only where none is open: on instances that joined since, or
    // whose resolver could not be made before.
    if (instance.resolver != nullptr) continue;
    instance.resolver = avahi_service_resolver_new(client_, instance.interface, instance.protocol,
                                                   name.toUtf8().constData(), instance.type.constData(),
                                                   instance.domain.constData(), AVAHI_PROTO_UNSPEC,
                                                   AvahiLookupFlags(0), avahi_poll::resolved, this);
  }
}

void AvahiDnsSd::stopBrowsing() {
  drop_instances();
  if (browser_ == nullptr) return;
  avahi_service_browser_free(browser_);
  browser_ = nullptr;
}

// The records hold the only pointers to the resolvers, so these are freed before the records are
// cleared.
void AvahiDnsSd::drop_instances() {
  for (std::vector<Instance>& instances : found_)
    for (Instance& instance : instances)
      if (instance.resolver != nullptr) avahi_service_resolver_free(instance.resolver);
  found_.clear();
}

void AvahiDnsSd::on_browse(int interface, int protocol, int event, const char* name, const char* type,
                           const char* domain) {
  const QString key = QString::fromUtf8(name != nullptr ? name : "");
  if (event == AVAHI_BROWSER_NEW) {
    std::vector<Instance>& instances = found_[key];
    const bool first = instances.empty();
    // The QByteArrays copy type and domain, because Avahi's strings last only for the callback and
    // resolve needs them later.
    instances.push_back(Instance{interface, protocol, QByteArray(type), QByteArray(domain), nullptr, {}});
    // The instance is stored by now, so a slot can call resolve at once. Nothing uses the
    // reference after the signal, since a slot may change found_.
    if (first) emit serviceFound(key);
    return;
  }
  // Other events, such as the end of the cached answers, change nothing; they can come without a
  // name, hence the null check above.
  if (event != AVAHI_BROWSER_REMOVE) return;
  auto found = found_.find(key);
  if (found == found_.end()) return;
  std::erase_if(*found, [&](Instance& instance) {
    const bool gone = instance.interface == interface && instance.protocol == protocol;
    if (gone && instance.resolver != nullptr) avahi_service_resolver_free(instance.resolver);
    return gone;
  });
  // Found over IPv4 and IPv6, a service has two instances: the first removal stops here, the
  // second goes on to serviceLost.
  if (!found->empty()) return;
  found_.erase(found);
  emit serviceLost(key);
}

void AvahiDnsSd::on_resolved(AvahiServiceResolver* resolver, const char* name, const QString& address, int port,
                             const QVariantMap& attributes) {
  const QString key = QString::fromUtf8(name != nullptr ? name : "");
  auto found = found_.find(key);
  if (found == found_.end()) return;
  QStringList addresses;
  for (Instance& instance : *found) {
    if (instance.resolver == resolver) instance.address = address;
    if (!instance.address.isEmpty() && !addresses.contains(instance.address)) addresses.append(instance.address);
  }
  // Port and attributes are those of the resolver that just answered, the addresses those of all
  // instances: with two at different addresses, the first answer sends one address and the second
  // sends both.
  emit serviceResolved(key, addresses, port, attributes);
}

}  // namespace velto::runner::native
