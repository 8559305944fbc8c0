// PrinterService: moves the core's printer bytes to the terminal's printer. The transport is
// chosen anew from the device settings (device_config) for every job:
//
// | printerTransport      | Transport                                                   |
// |-----------------------|-------------------------------------------------------------|
// | "bluetooth"           | Bluetooth to printerBtAddress (trimmed); none when empty     |
// | anything else, absent | TCP through the core (send_to_printer) to printerHost        |
// |                       | (trimmed) on printerPort, 9100 when absent; none when empty  |
//
// Failures of a transport, each a PrinterTransportError whose text form is
// "PrinterTransportException: " + message:
//   "TCP send to <host>:<port> failed: <the core's error, text form>"
//   "Could not connect to the Bluetooth printer. Is it powered on and in range?"
//   "Bluetooth write rejected — printer off, out of range, or out of paper."
//
// Guarantees:
//   - `print_bytes` gives no_printer (nothing sent) without a transport, printed once the bytes
//     were handed over, failed on a transport error; it never reports printed for bytes not sent.
//   - Jobs to one transport run one after the other in call order, so two jobs never interleave
//     their bytes: one queue for each network printer (host and port), one for Bluetooth (the
//     platform holds one Bluetooth connection, whatever the address); other queues run beside.
//   - Bluetooth bytes go in slices of at most 4096 bytes, each awaited before the next; the first
//     slice refused stops the job.
//   - No time limit of its own: callers put theirs around a job.
// GUI thread only. The Bluetooth connection lives in the platform's service, not here.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QVariantList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core_bridge/core_bridge.h"
#include "frame/native_services.h"

namespace velto::ui::watch {

enum class PrintOutcome { printed, no_printer, failed };

struct PrinterTransportError {
  QString message;
  QString text_form() const { return QStringLiteral("PrinterTransportException: ") + message; }
};
// None: the bytes were handed over.
using PrinterSendResult = std::optional<PrinterTransportError>;

class PrinterTransport {
 public:
  virtual ~PrinterTransport() = default;
  virtual QFuture<PrinterSendResult> send(const QByteArray& bytes) = 0;
  // The printer this transport reaches: jobs with one key share one queue.
  virtual QString queue_key() const = 0;
};

class TcpPrinterTransport final : public PrinterTransport {
 public:
  TcpPrinterTransport(core_bridge::CoreHandle core, QString host, quint16 port)
      : core_(std::move(core)), host_(std::move(host)), port_(port) {}
  QFuture<PrinterSendResult> send(const QByteArray& bytes) override;
  QString queue_key() const override;
  const QString& host() const { return host_; }
  quint16 port() const { return port_; }

 private:
  core_bridge::CoreHandle core_;
  QString host_;
  quint16 port_;
};

class BluetoothPrinterTransport final : public PrinterTransport {
 public:
  static constexpr int kChunk = 4096;
  BluetoothPrinterTransport(frame::BluetoothPrinting& bluetooth, QString address)
      : bluetooth_(&bluetooth), address_(std::move(address)) {}
  QFuture<PrinterSendResult> send(const QByteArray& bytes) override;
  QString queue_key() const override { return QStringLiteral("bluetooth"); }
  const QString& address() const { return address_; }

 private:
  QPointer<frame::BluetoothPrinting> bluetooth_;
  QString address_;
};

// Writes `bytes` through the service in consecutive slices of at most `chunk` bytes, each awaited;
// false at the first slice refused (the rest are not written), true when all were written (also
// for no bytes).
QFuture<bool> write_in_slices(frame::BluetoothPrinting& bluetooth, const QByteArray& bytes,
                              int chunk = BluetoothPrinterTransport::kChunk);

struct BtDevice {
  QString name;
  QString address;
  bool operator==(const BtDevice&) const = default;
};
// The paired devices ({name, address} maps) whose lower-cased name looks like a printer's; all of
// them when none does. A device without a name is listed under its address; the order is kept.
std::vector<BtDevice> paired_printers(const QVariantList& devices);

class PrinterService : public QObject {
  Q_OBJECT
 public:
  PrinterService(core_bridge::CoreHandle core, frame::BluetoothPrinting& bluetooth, QObject* parent = nullptr);
  // Jobs still waiting for their turn end as failed (nothing of them was sent); a running job
  // ends as its transport says.
  ~PrinterService() override;

  std::unique_ptr<PrinterTransport> active_transport() const;
  QFuture<PrintOutcome> print_bytes(const QByteArray& bytes);
  // The bytes through `transport` (one `active_transport` gave earlier) in its queue: two jobs to
  // one transport keep their order even when the device settings changed between them.
  QFuture<PrintOutcome> print_through(std::shared_ptr<PrinterTransport> transport, const QByteArray& bytes);
  // Empty while Bluetooth is off (the paired devices are not asked for then).
  std::vector<BtDevice> list_paired_devices() const;
  bool ensure_bluetooth_permission() const { return true; }
  void disconnect_bluetooth();

 private:
  struct Job {
    std::shared_ptr<PrinterTransport> transport;
    QByteArray bytes;
    std::shared_ptr<QPromise<PrintOutcome>> promise;
  };
  void run_next(const QString& key);

  const core_bridge::CoreHandle core_;
  QPointer<frame::BluetoothPrinting> bluetooth_;
  QMap<QString, std::deque<Job>> queues_;  // the running job first
};

}  // namespace velto::ui::watch
