// The core's streams to the UI: the change stream of watchTables (lists of the views that
// changed) and the realtime session's two streams (the service's events and connection changes;
// alert commands).
//
// Each stream is a QObject over a reply port of its own that stays open for many messages. Its
// number, as decimal text, is the sink argument of the call that feeds it; the port opens the
// first time the stream is encoded. A stream has one listener: it connects to the signals, then
// calls listen(), and gets first, in order, whatever came before. Messages on the port:
// | Byte  | The stream                                                         |
// |-------|--------------------------------------------------------------------|
// | 0     | one item, emitted as the stream's signal                           |
// | 1     | ends with the core's text (end kind error)                         |
// | 2     | ends (done)                                                        |
// | 3     | ends with the core's text (panic)                                  |
// | other | ends (fault: unsupported action); so does an item that does not read|
// Once ended (or cancelled, or destroyed) the port is closed: the core hears so at its next
// post, and what it posts later is dropped. An end on one stream leaves the others as they are.
//
// watchTables mends what a fire-and-forget call would lose: its call's own failure reply ends the
// change stream with that VeltoError (end kind failed), even when the core's end of the stream
// arrives first, so the app frame sees it and can arm a new one.
//
//   auto* changes = watch_tables(VeltoCore::current(), this);
//   connect(changes, &ChangeStream::changed, this, &Frame::reread);
//   connect(changes, &CoreStream::ended, this, &Frame::rearm);
//   changes->listen();
//
// GUI thread only.
#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/core_bridge.h"
#include "core_bridge/reply.h"
#include "core_bridge/velto_error.h"
#include "core_bridge/wire.h"

namespace velto::ui::core_bridge {

class PendingReply;

class CoreStream : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  // False while the stream is open; true once it has ended or been cancelled (a cancel reads as "done").
  Q_PROPERTY(bool done READ done NOTIFY ended)
  // How it ended: "done", "error", "panic", "failed" (its call failed) or "fault"; "" while open.
  Q_PROPERTY(QString endKind READ end_kind_name NOTIFY ended)
  // The core's or the bridge's words on an end other than "done", for the log; "" otherwise.
  Q_PROPERTY(QString errorText READ error_text NOTIFY ended)
  // The VeltoError of the feeding call when it failed ("failed"); undefined otherwise.
  Q_PROPERTY(QVariant veltoError READ velto_error NOTIFY ended)

 public:
  enum class EndKind { open, done, error, panic, failed, fault };

  ~CoreStream() override;

  // The sink argument: the port's number as decimal text, the port opened on the first use.
  // Empty once the stream has ended (it cannot be fed again).
  QString sink_text();
  // The one listener begins: what arrived before is handed over first, in order. False for a
  // second listener.
  Q_INVOKABLE bool listen();
  // The listener goes: the port closes and later messages are lost. Does not emit ended.
  Q_INVOKABLE void cancel();

  bool done() const { return kind_ != EndKind::open; }
  EndKind end_kind() const { return kind_; }
  QString end_kind_name() const;
  QString error_text() const { return text_; }
  const std::optional<VeltoError>& error() const { return error_; }
  QVariant velto_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

  // The call that feeds this stream is in flight: an end that comes first waits for its outcome.
  void expect_call_outcome();
  // That call's reply: a failure ends the stream with it (the core's own end, if it came, is
  // then not reported as done).
  void note_call_outcome(const Reply<Unit>& reply);

 Q_SIGNALS:
  // Once, after the last item.
  void ended();

 protected:
  explicit CoreStream(QObject* parent) : QObject(parent) {}
  // Reads one item at `r` and emits it; false when it does not read.
  virtual bool emit_item(WireReader& r) = 0;

 private:
  struct Pending {
    QByteArray message;
    std::optional<Reply<Unit>> outcome;  // a call outcome in place of a message
  };
  void arrive(Pending p);
  void handle(const Pending& p);
  void finish(EndKind kind, QString text = {}, std::optional<VeltoError> error = std::nullopt);
  void close_port();

  std::int64_t port_ = 0;
  bool listening_ = false;
  bool awaiting_call_ = false;
  bool end_held_ = false;  // the core's end came while the call's outcome was awaited
  QList<Pending> pending_;
  EndKind kind_ = EndKind::open;
  QString text_;
  std::optional<VeltoError> error_;
};

// The view-change stream: each item the names of the views that changed, "*" for all of them.
class ChangeStream : public CoreStream {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  explicit ChangeStream(QObject* parent = nullptr) : CoreStream(parent) {}
  // Core.watchTables in QML: a stream on the current core that QML owns.
  static ChangeStream* watch_for_qml();

 Q_SIGNALS:
  void changed(const QStringList& views);

 protected:
  bool emit_item(WireReader& r) override;
};

class RealtimeMessageStream : public CoreStream {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  explicit RealtimeMessageStream(QObject* parent = nullptr) : CoreStream(parent) {}

 Q_SIGNALS:
  void realtimeEvent(const QString& eventType, const QString& data);
  void connectionChanged(bool connected);

 protected:
  bool emit_item(WireReader& r) override;
};

class AlertStream : public CoreStream {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  explicit AlertStream(QObject* parent = nullptr) : CoreStream(parent) {}

 Q_SIGNALS:
  void ping();
  void notify(const QString& title, const QString& body, const QString& tag);
  void haptic();

 protected:
  bool emit_item(WireReader& r) override;
};

// The sink argument of a stream (its port's number as text).
void put(WireWriter& w, CoreStream* stream);

// Starts the change stream on `core` (API 322) and returns it at once; the call's failure ends it
// with that error. The stream is `parent`'s child, or the caller's to delete.
ChangeStream* watch_tables(const CoreHandle& core, QObject* parent = nullptr);

// A running realtime subscription: the core it was started on and its two streams (children of
// the session). Whoever listens to a stream cancels its own subscription; the session never does.
class RealtimeSession : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  // The session's stream of service events and connection changes; fixed for its life.
  Q_PROPERTY(velto::ui::core_bridge::RealtimeMessageStream* messages READ messages CONSTANT)
  // The session's stream of alert commands (ping, notify, haptic); fixed for its life.
  Q_PROPERTY(velto::ui::core_bridge::AlertStream* alerts READ alerts CONSTANT)
 public:
  // Makes both streams, calls start_realtime (API 282) with them and, on success, hands them over
  // in a session; a failure is the call's VeltoError (or fault), and no session is made.
  static QFuture<Reply<std::shared_ptr<RealtimeSession>>> start(const CoreHandle& core);
  // Core.startRealtime in QML: a reply whose value is a session QML owns.
  static PendingReply* start_for_qml();

  RealtimeMessageStream* messages() const { return messages_; }
  AlertStream* alerts() const { return alerts_; }
  // Asks the core to stop its realtime task (unsubscribe_realtime, API 312); every call asks
  // again. The streams are left as they are.
  Q_INVOKABLE void stop();

 private:
  RealtimeSession(CoreHandle core, RealtimeMessageStream* messages, AlertStream* alerts);
  // The session as a plain object, the caller's to delete.
  static QFuture<Reply<RealtimeSession*>> start_plain(const CoreHandle& core);
  CoreHandle core_;
  RealtimeMessageStream* messages_;
  AlertStream* alerts_;
};

}  // namespace velto::ui::core_bridge
