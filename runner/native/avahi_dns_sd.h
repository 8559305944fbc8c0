// DNS-SD of the Linux host through the terminal's Avahi daemon (libavahi-client), driven by the Qt
// event loop: Avahi's poll interface is served by socket notifiers and timers of the GUI thread,
// so every Avahi callback, and every signal of the service, runs there.
//
// Guarantees:
//   - Construction throws std::runtime_error with Avahi's reason when the daemon cannot be reached;
//     the host then names the service on standard error and the app gets the do-nothing version.
//   - One published service at a time; `advertise` replaces it. One browse at a time.
//   - A service seen on several interfaces or protocols is found once and lost once (when its last
//     instance goes); `resolve` keeps a resolver open on each instance, so `serviceResolved`
//     follows again on every change, with the addresses of every instance resolved so far.
//   - Not yet: a name collision is not renamed; `advertise` then returns false.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

#include "frame/native_services.h"

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiServiceBrowser;
struct AvahiServiceResolver;

namespace velto::runner::native {

struct QtAvahiPoll;

class AvahiDnsSd final : public ui::frame::DnsSd {
 public:
  AvahiDnsSd();
  ~AvahiDnsSd() override;

  bool advertise(const QString& type, const QString& name, int port, const QVariantMap& attributes) override;
  void stopAdvertising() override;
  bool browse(const QString& type) override;
  void resolve(const QString& name) override;
  void stopBrowsing() override;

  // The Avahi callbacks' way back in (public for them only).
  struct Instance {
    int interface = -1;
    int protocol = -1;
    QByteArray type, domain;
    AvahiServiceResolver* resolver = nullptr;
    QString address;
  };
  void on_browse(int interface, int protocol, int event, const char* name, const char* type, const char* domain);
  void on_resolved(AvahiServiceResolver* resolver, const char* name, const QString& address, int port,
                   const QVariantMap& attributes);

 private:
  void drop_instances();

  std::unique_ptr<QtAvahiPoll> poll_;
  AvahiClient* client_ = nullptr;
  AvahiEntryGroup* group_ = nullptr;
  AvahiServiceBrowser* browser_ = nullptr;
  QHash<QString, std::vector<Instance>> found_;  // by service name
};

}  // namespace velto::runner::native
