// The native services the host program registers for the app: the order chime, DNS-SD, network
// connectivity changes, permissions, Bluetooth printing, link opening and desktop notifications.
//
// Each service is a QObject class here whose own methods do nothing (a chime that stays silent, a
// browse that finds nothing, a permission never given, no paired printer, no link opened). A host
// derives from it for its platform and registers the object on the QML engine before the app's root
// exists (`set_native_service`); the app asks for a service with `native_service<T>(engine)` and gets
// the registered one, or that do-nothing version when the host registered none (a test host, a
// platform without the service, a service that failed to start).
//
// The host and the app are separate binaries (the app is a QML plugin loaded at run time), so the
// hand-over goes through a dynamic property of the engine holding a plain QObject pointer and a check
// of the class by name, never through a symbol the two would have to share.
//
// Guarantees:
//   - `native_service<T>` never returns a dangling or mistyped object: the registered one is owned by
//     the engine (a child of it) and checked by its class name; the do-nothing one is made on the
//     first ask, also a child of the engine, and returned from then on.
//   - GUI thread only, like the engine.
//
//   // host, before the root:   set_native_service<Chime>(engine, std::make_unique<SoundEffectChime>());
//   // app:                     native_service<Chime>(*qmlEngine(this)).play(sound);
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace velto::ui::frame {

// The order chime: plays one of the program's sounds.
class Chime : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kName = "audio playback";
  static constexpr const char* kKey = "velto.native.chime";
  using QObject::QObject;
  // Plays `sound` (a file or qrc address) from its start; a chime still playing starts over.
  Q_INVOKABLE virtual void play(const QUrl& sound) { (void)sound; }
};

// DNS-SD: publishes one service of this terminal and browses for one service type.
class DnsSd : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kName = "DNS-SD";
  static constexpr const char* kKey = "velto.native.dns_sd";
  using QObject::QObject;
  // Publishes the service `name` of `type` ("_velto._tcp") on `port` with text attributes (values
  // are texts), replacing the one published before. False when it could not be published.
  Q_INVOKABLE virtual bool advertise(const QString& type, const QString& name, int port, const QVariantMap& attributes) {
    (void)type, (void)name, (void)port, (void)attributes;
    return false;
  }
  Q_INVOKABLE virtual void stopAdvertising() {}
  // Browses for `type`, replacing a browse under way: `serviceFound` and `serviceLost` follow. False
  // when the browse could not start.
  Q_INVOKABLE virtual bool browse(const QString& type) {
    (void)type;
    return false;
  }
  // Resolves a found service; `serviceResolved` follows when it resolves (again on every update).
  Q_INVOKABLE virtual void resolve(const QString& name) { (void)name; }
  Q_INVOKABLE virtual void stopBrowsing() {}

 signals:
  void serviceFound(const QString& name);
  // `addresses` as texts (IPv4 and IPv6), `attributes` with text values.
  void serviceResolved(const QString& name, const QStringList& addresses, int port, const QVariantMap& attributes);
  void serviceLost(const QString& name);
};

// Network connectivity: a signal on every change the system reports. The app counts the changes and
// asks the core; it never reads the system's view of the network.
class Connectivity : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kName = "connectivity";
  static constexpr const char* kKey = "velto.native.connectivity";
  using QObject::QObject;

 signals:
  void changed();
};

// Permissions the platform may ask the user for.
class Permissions : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kName = "permissions";
  static constexpr const char* kKey = "velto.native.permissions";
  using QObject::QObject;
  // Whether the app may use Bluetooth (asking the user where the platform asks).
  Q_INVOKABLE virtual bool ensureBluetooth() { return false; }
};

// Bluetooth thermal printing: the paired devices and one connection, held here from the first
// connect until `disconnectPrinter`.
class BluetoothPrinting : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kName = "Bluetooth printing";
  static constexpr const char* kKey = "velto.native.bluetooth_printing";
  using QObject::QObject;
  // Whether Bluetooth is on.
  Q_INVOKABLE virtual bool isEnabled() { return false; }
  // The paired devices in the system's order, each a map of "name" and "address" (texts).
  Q_INVOKABLE virtual QVariantList pairedDevices() { return {}; }
  Q_INVOKABLE virtual bool isConnected() { return false; }
  // Connects to the device at `address`; true once connected.
  virtual QFuture<bool> connectTo(const QString& address) {
    (void)address;
    return QtFuture::makeReadyFuture(false);
  }
  // Writes `bytes` on the connection; true once the system took all of them.
  virtual QFuture<bool> write(const QByteArray& bytes) {
    (void)bytes;
    return QtFuture::makeReadyFuture(false);
  }
  Q_INVOKABLE virtual void disconnectPrinter() {}
};

// Opens a link in the system's browser or mail program.
class LinkOpener : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kName = "link opening";
  static constexpr const char* kKey = "velto.native.link_opening";
  using QObject::QObject;
  // False when nothing could open it.
  Q_INVOKABLE virtual bool open(const QUrl& url) {
    (void)url;
    return false;
  }
};

// Desktop notifications of the app, all in one channel (a named group where the platform has
// channels).
class Notifications : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kName = "desktop notifications";
  static constexpr const char* kKey = "velto.native.notifications";
  using QObject::QObject;
  // Prepares posting under `channel`, asking for permission where the platform asks. False when
  // nothing can be posted.
  Q_INVOKABLE virtual bool initialize(const QString& channel) {
    (void)channel;
    return false;
  }
  // Shows `body` as the notification `id` (a later post with that id replaces it); a tap on it
  // emits `tapped` with `payload`. False when it could not be shown.
  Q_INVOKABLE virtual bool post(quint32 id, const QString& body, const QString& payload) {
    (void)id, (void)body, (void)payload;
    return false;
  }
  Q_INVOKABLE virtual void renameChannel(const QString& channel) { (void)channel; }
  // The payload of the notification the program was started from; empty when none.
  Q_INVOKABLE virtual QString launchPayload() { return {}; }

 signals:
  void tapped(const QString& payload);
};

// Registers `service` as the engine's T, owned by the engine from now on. Registering a T again
// replaces (and deletes) the one before.
template <class T>
void set_native_service(QQmlEngine& engine, std::unique_ptr<T> service) {
  QObject* before = engine.property(T::kKey).template value<QObject*>();
  T* raw = service.release();
  raw->setParent(&engine);
  engine.setProperty(T::kKey, QVariant::fromValue<QObject*>(raw));
  if (before != nullptr && before != raw) delete before;
}

// The engine's T: the registered one, else the do-nothing version.
template <class T>
T& native_service(QQmlEngine& engine) {
  QObject* found = engine.property(T::kKey).template value<QObject*>();
  if (found != nullptr && found->inherits(T::staticMetaObject.className())) return *static_cast<T*>(found);
  auto fallback = std::make_unique<T>();
  T& ref = *fallback;
  set_native_service<T>(engine, std::move(fallback));
  return ref;
}

}  // namespace velto::ui::frame
