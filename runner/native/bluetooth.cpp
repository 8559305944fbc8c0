/*
 * Lists paired devices from BlueZ and talks to one printer over an RFCOMM socket. connectTo and
 * write return their futures without waiting; a shared Pending is connected to the socket's
 * signals and turns the first that matters into the answer. Destroying the socket answers false
 * too, so disconnectPrinter, which connectTo calls before making a new socket, settles whatever
 * still waits.
 */
#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QPromise>

#include <memory>

#include "linux_services.h"

using BluezInterfaces = QMap<QString, QVariantMap>;
using BluezObjects = QMap<QDBusObjectPath, BluezInterfaces>;
Q_DECLARE_METATYPE(BluezInterfaces)
Q_DECLARE_METATYPE(BluezObjects)

namespace velto::runner::native {

namespace bluetooth {

// One pending answer: the promise and the connections that feed it, gone once it is answered.
struct Pending {
  QPromise<bool> promise;
  // The receiver of the socket's connections. Their lambdas share ownership of this Pending, so
  // deleting the context is what drops them and lets the Pending go.
  std::unique_ptr<QObject> context = std::make_unique<QObject>();
  bool answered = false;
  void answer(bool value) {
    // The first answer wins: an error followed by destroyed must not finish the promise twice or
    // use the context already released.
    if (answered) return;
    answered = true;
    promise.addResult(value);
    promise.finish();
    context.release()->deleteLater();  // the answer may come from inside one of its own connections
  }
};

}  // namespace bluetooth

bool RfcommPrinting::isEnabled() {
  QBluetoothLocalDevice local;
  return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

// BlueZ keeps the paired devices; Qt Bluetooth lists only connected ones on Linux.
QVariantList RfcommPrinting::pairedDevices() {
  // Qt D-Bus must know both map types before it can read the nested reply into them.
  qDBusRegisterMetaType<BluezInterfaces>();
  qDBusRegisterMetaType<BluezObjects>();
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                     QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                     QStringLiteral("GetManagedObjects"));
  // Blocks the caller for up to 3 seconds; when BlueZ does not answer, the reply is invalid and
  // the list empty.
  const QDBusReply<BluezObjects> reply = QDBusConnection::systemBus().call(call, QDBus::Block, 3000);
  QVariantList out;
  if (!reply.isValid()) return out;
  for (const BluezInterfaces& interfaces : reply.value()) {
    const auto device = interfaces.constFind(QStringLiteral("org.bluez.Device1"));
    // A device without a Paired property reads as false and is left out.
    if (device == interfaces.constEnd() || !device->value(QStringLiteral("Paired")).toBool()) continue;
    const QString address = device->value(QStringLiteral("Address")).toString();
    if (address.isEmpty()) continue;
    out.append(QVariantMap{{QStringLiteral("name"), device->value(QStringLiteral("Name")).toString()},
                           {QStringLiteral("address"), address}});
  }
  return out;
}

bool RfcommPrinting::isConnected() {
  return socket_ != nullptr && socket_->state() == QBluetoothSocket::SocketState::ConnectedState;
}

QFuture<bool> RfcommPrinting::connectTo(const QString& address) {
  const QBluetoothAddress target(address);
  // Text that is no Bluetooth address is refused before the present connection is dropped.
  if (target.isNull()) return QtFuture::makeReadyFuture(false);
  disconnectPrinter();
  socket_ = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
  auto pending = std::make_shared<bluetooth::Pending>();
  pending->promise.start();
  QFuture<bool> future = pending->promise.future();
  // The connections are made before connectToService, so no signal it raises is missed.
  QObject::connect(socket_.get(), &QBluetoothSocket::connected, pending->context.get(),
                   [pending] { pending->answer(true); });
  QObject::connect(socket_.get(), &QBluetoothSocket::errorOccurred, pending->context.get(),
                   [pending](QBluetoothSocket::SocketError) { pending->answer(false); });
  QObject::connect(socket_.get(), &QObject::destroyed, pending->context.get(), [pending] { pending->answer(false); });
  socket_->connectToService(target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
  return future;
}

QFuture<bool> RfcommPrinting::write(const QByteArray& bytes) {
  if (!isConnected()) return QtFuture::makeReadyFuture(false);
  if (bytes.isEmpty()) return QtFuture::makeReadyFuture(true);
  auto pending = std::make_shared<bluetooth::Pending>();
  pending->promise.start();
  QFuture<bool> future = pending->promise.future();
  // Shared, so the count lasts from one signal to the next: 5000 bytes reported as 2000 and then
  // 3000 leave 3000, then 0, and the second report answers true.
  auto left = std::make_shared<qint64>(bytes.size());
  QObject::connect(socket_.get(), &QBluetoothSocket::bytesWritten, pending->context.get(),
                   [pending, left](qint64 written) {
                     *left -= written;
                     if (*left <= 0) pending->answer(true);
                   });
  QObject::connect(socket_.get(), &QBluetoothSocket::errorOccurred, pending->context.get(),
                   [pending](QBluetoothSocket::SocketError) { pending->answer(false); });
  QObject::connect(socket_.get(), &QBluetoothSocket::disconnected, pending->context.get(),
                   [pending] { pending->answer(false); });
  QObject::connect(socket_.get(), &QObject::destroyed, pending->context.get(), [pending] { pending->answer(false); });
  // A socket that takes fewer bytes than given counts as a failure; if a signal has answered
  // already, this changes nothing.
  if (socket_->write(bytes) != bytes.size()) pending->answer(false);
  return future;
}

void RfcommPrinting::disconnectPrinter() {
  if (socket_ == nullptr) return;
  // socket_ is emptied before the abort, so a slot run by its signals already sees isConnected as
  // false. The socket is destroyed on return, which answers futures still pending with false.
  std::unique_ptr<QBluetoothSocket> gone = std::move(socket_);
  gone->abort();
}

}  // namespace velto::runner::native
