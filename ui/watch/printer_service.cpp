/*
 * Turns a block of printer bytes into a future outcome, one job at a time for each queue key. A
 * job enters through print_through, waits in the deque of its transport's key, and run_next sends
 * the front job and calls itself again when that send ends. The transports report a missing error
 * as success; the service reduces their result to printed or failed. Callbacks hold shared
 * promises and guarded pointers, so a send that outlives the service still settles its own future.
 */
#include "watch/printer_service.h"

#include <initializer_list>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::watch {

namespace api = core_bridge::api;

namespace {

constexpr quint16 kDefaultPort = 9100;

// Matched as substrings against a lower-cased name, so an entry with a capital letter would never
// match. "XP-58 Printer" becomes "xp-58 printer" and is found through "print" as well as "xp-".
const char* const kPrinterNameFragments[] = {
    "print", "pos",   "receipt", "thermal",  "xprinter", "xp-",    "p300",  "p323", "rpp", "mpt",    "mtp",
    "ppt",   "spp-r", "bixolon", "gprinter", "goojprt",  "zjiang", "sunmi", "btp",  "znt", "escpos", "esc/pos",
};

// One sliced write in progress. The callback of the pending write holds a shared pointer to it,
// which keeps it alive between slices.
struct SliceWriter : std::enable_shared_from_this<SliceWriter> {
  QPointer<frame::BluetoothPrinting> bluetooth;
  QByteArray bytes;
  int chunk = BluetoothPrinterTransport::kChunk;
  qsizetype at = 0;
  QPromise<bool> promise;

  void finish(bool ok) {
    promise.addResult(ok);
    promise.finish();
  }
  void next() {
    // Tested before the service pointer: with nothing left to write the result is true even if the
    // service is gone by now.
    if (at >= bytes.size()) return finish(true);
    if (bluetooth == nullptr) return finish(false);
    auto self = shared_from_this();
    frame::when_or(bluetooth->write(bytes.mid(at, chunk)), false, [self](bool written) {
      if (!written) return self->finish(false);
      // Advances by the full chunk even after a short last slice, so `at` may pass the end. For
      // 10000 bytes and chunk 4096 it goes 4096, 8192, 12288, and the third slice held 1808 bytes.
      self->at += self->chunk;
      self->next();
    });
  }
};

}  // namespace

QFuture<PrinterSendResult> TcpPrinterTransport::send(const QByteArray& bytes) {
  // Built before the call so that the callback captures no `this`; the reply may arrive after the
  // transport is gone.
  const QString prefix = QStringLiteral("TCP send to %1:%2 failed: ").arg(host_).arg(port_);
  auto promise = std::make_shared<QPromise<PrinterSendResult>>();
  promise->start();
  QFuture<PrinterSendResult> out = promise->future();
  auto finish = [promise](PrinterSendResult r) {
    promise->addResult(std::move(r));
    promise->finish();
  };
  using Reply = core_bridge::Reply<core_bridge::Unit>;
  frame::when(api::send_to_printer(core_, host_, port_, bytes), [finish, prefix](const Reply& reply) {
    if (reply.ok()) return finish(std::nullopt);
    const QString cause = reply.error() ? reply.error()->text_form() : reply.fault()->message;
    finish(PrinterTransportError{prefix + cause});
  });
  return out;
}

// The host is lower-cased, so "Printer.local" and "printer.local" on port 9101 share the key
// "tcp:printer.local:9101" and cannot print at the same time.
QString TcpPrinterTransport::queue_key() const { return QStringLiteral("tcp:%1:%2").arg(host_.toLower()).arg(port_); }

QFuture<PrinterSendResult> BluetoothPrinterTransport::send(const QByteArray& bytes) {
  static const QString kConnect =
      QStringLiteral("Could not connect to the Bluetooth printer. Is it powered on and in range?");
  static const QString kRejected =
      QStringLiteral("Bluetooth write rejected \u2014 printer off, out of range, or out of paper.");
  auto promise = std::make_shared<QPromise<PrinterSendResult>>();
  promise->start();
  QFuture<PrinterSendResult> out = promise->future();
  auto finish = [promise](PrinterSendResult r) {
    promise->addResult(std::move(r));
    promise->finish();
  };
  if (bluetooth_ == nullptr) {
    finish(PrinterTransportError{kConnect});
    return out;
  }
  // The write step captures this guarded copy instead of `this`, because it may run after the
  // connect, when the transport or the service no longer exists.
  QPointer<frame::BluetoothPrinting> bluetooth = bluetooth_;
  auto write = [bluetooth, bytes, finish] {
    // The service vanished between the connect and the write; this ends with the write message,
    // while a service missing at the start gives the connect message.
    if (bluetooth == nullptr) return finish(PrinterTransportError{kRejected});
    frame::when_or(write_in_slices(*bluetooth, bytes), false, [finish](bool written) {
      finish(written ? PrinterSendResult{} : PrinterSendResult{PrinterTransportError{kRejected}});
    });
  };
  if (bluetooth_->isConnected()) {
    write();
  } else {
    frame::when_or(bluetooth_->connectTo(address_), false, [write, finish](bool connected) {
      if (!connected) return finish(PrinterTransportError{kConnect});
      write();
    });
  }
  return out;
}

QFuture<bool> write_in_slices(frame::BluetoothPrinting& bluetooth, const QByteArray& bytes, int chunk) {
  auto writer = std::make_shared<SliceWriter>();
  writer->bluetooth = &bluetooth;
  writer->bytes = bytes;
  // A chunk of 0 would never advance `at`, and a negative one would move it backwards, so both
  // fall back to the default.
  writer->chunk = chunk > 0 ? chunk : BluetoothPrinterTransport::kChunk;
  writer->promise.start();
  // Taken before next(), which for empty bytes finishes the promise at once.
  QFuture<bool> out = writer->promise.future();
  writer->next();
  return out;
}

std::vector<BtDevice> paired_printers(const QVariantList& devices) {
  std::vector<BtDevice> all;
  std::vector<BtDevice> printers;
  for (const QVariant& entry : devices) {
    const QVariantMap map = entry.toMap();
    const QString name = map.value(QStringLiteral("name")).toString();
    const QString address = map.value(QStringLiteral("address")).toString();
    BtDevice device{name.isEmpty() ? address : name, address};
    // Lowered from the name alone, not from the address shown in its place, so a nameless device
    // never counts as a printer.
    const QString lower = name.toLower();
    bool looks = false;
    for (const char* fragment : kPrinterNameFragments) looks = looks || lower.contains(QLatin1String(fragment));
    if (looks) printers.push_back(device);
    all.push_back(std::move(device));
  }
  return printers.empty() ? all : printers;
}

PrinterService::PrinterService(core_bridge::CoreHandle core, frame::BluetoothPrinting& bluetooth, QObject* parent)
    : QObject(parent), core_(std::move(core)), bluetooth_(&bluetooth) {}

PrinterService::~PrinterService() {
  for (auto& queue : queues_) {
    // Starts at 1 because the front job is already with its transport: the send callback holds a
    // copy of it and finishes that promise itself.
    for (std::size_t i = 1; i < queue.size(); ++i) {
      queue[i].promise->addResult(PrintOutcome::failed);
      queue[i].promise->finish();
    }
  }
}

std::unique_ptr<PrinterTransport> PrinterService::active_transport() const {
  auto config = api::device_config(core_);
  // Unreadable settings give no transport, which print_bytes reports as no_printer, not as failed.
  if (!config.ok()) return nullptr;
  const core_bridge::DeviceConfigView& c = config.value();
  if (c.printer_transport.value_or(QStringLiteral("lan")) == QLatin1String("bluetooth")) {
    const QString address = c.printer_bt_address.value_or(QString()).trimmed();
    if (address.isEmpty() || bluetooth_ == nullptr) return nullptr;
    return std::make_unique<BluetoothPrinterTransport>(*bluetooth_, address);
  }
  const QString host = c.printer_host.value_or(QString()).trimmed();
  if (host.isEmpty()) return nullptr;
  return std::make_unique<TcpPrinterTransport>(core_, host, c.printer_port.value_or(kDefaultPort));
}

QFuture<PrintOutcome> PrinterService::print_bytes(const QByteArray& bytes) {
  return print_through(active_transport(), bytes);
}

QFuture<PrintOutcome> PrinterService::print_through(std::shared_ptr<PrinterTransport> transport,
                                                    const QByteArray& bytes) {
  if (transport == nullptr) return QtFuture::makeReadyFuture(PrintOutcome::no_printer);
  auto promise = std::make_shared<QPromise<PrintOutcome>>();
  promise->start();
  QFuture<PrintOutcome> out = promise->future();
  // Read before the transport is moved into the job below; afterwards the pointer is null.
  const QString key = transport->queue_key();
  auto& queue = queues_[key];
  queue.push_back(Job{std::move(transport), bytes, std::move(promise)});
  // A size of 1 means nothing was running for this key. With 2 or more, the completion of the job
  // in front starts the next one.
  if (queue.size() == 1) run_next(key);
  return out;
}

void PrinterService::run_next(const QString& key) {
  auto it = queues_.find(key);
  if (it == queues_.end() || it->empty()) {
    // Drops the drained queue, so the map holds no entries for printers without work.
    if (it != queues_.end()) queues_.erase(it);
    return;
  }
  // A copy, while the original stays at the front to mark the queue as busy. The callback captures
  // the copy, which keeps transport and promise alive if the queue goes away.
  Job job = it->front();
  QPointer<PrinterService> self(this);
  frame::when_or(job.transport->send(job.bytes),
            PrinterSendResult{PrinterTransportError{QStringLiteral("the printer job was dropped")}},
            [self, key, job](const PrinterSendResult& result) {
              // The result holds an error when set, so a set value means failed.
              job.promise->addResult(result ? PrintOutcome::failed : PrintOutcome::printed);
              job.promise->finish();
              // Checked after the promise is finished: the caller gets its outcome even when the
              // service was destroyed during the send.
              if (!self) return;
              // Looked up again, since the map may have changed during the send. The job is
              // removed only now, so a job added by a reaction to the finished promise sees a busy
              // queue and waits for run_next below.
              auto queue = self->queues_.find(key);
              if (queue != self->queues_.end() && !queue->empty()) queue->pop_front();
              self->run_next(key);
            });
}

std::vector<BtDevice> PrinterService::list_paired_devices() const {
  if (!ensure_bluetooth_permission() || bluetooth_ == nullptr || !bluetooth_->isEnabled()) return {};
  return paired_printers(bluetooth_->pairedDevices());
}

void PrinterService::disconnect_bluetooth() {
  if (bluetooth_ != nullptr && bluetooth_->isConnected()) bluetooth_->disconnectPrinter();
}

}  // namespace velto::ui::watch
