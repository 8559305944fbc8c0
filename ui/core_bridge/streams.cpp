/*
 * Carries messages from a core port to Qt signals. Encoding a stream as a call's sink argument
 * opens its port; messages, and the feeding call's outcome where it is reported, then go through
 * arrive(), which queues them until listen() and hands them to handle() afterwards. handle()
 * either has the subclass emit an item or calls finish(), which records the end and signals it.
 * The functions further down start the feeding calls and settle who owns the streams.
 */
#include "core_bridge/streams.h"

#include <QJSEngine>
#include <QPointer>

#include "core_bridge/gen/records.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/qml_replies.h"
#include "core_bridge/velto_core_start.h"

namespace velto::ui::core_bridge {

CoreStream::~CoreStream() { close_port(); }

QString CoreStream::sink_text() {
  if (port_ == 0 && kind_ == EndKind::open) {
    QPointer<CoreStream> guard(this);
    // The handler can outlive the stream, so it holds a QPointer and drops a message that finds
    // the stream destroyed.
    port_ = CoreBridge::instance().open_stream_port([guard](const QByteArray& message) {
      if (guard) guard->arrive(Pending{message, std::nullopt});
    });
  }
  return port_ == 0 ? QString() : QString::number(port_);
}

bool CoreStream::listen() {
  if (listening_) return false;
  listening_ = true;
  QPointer<CoreStream> guard(this);
  // A slot run by handle() may delete the stream, so `guard` is tested before any member is read.
  // It may also end or cancel it, which stops the loop.
  while (guard && !pending_.isEmpty() && kind_ == EndKind::open) {
    // Taken out of the queue first, because finish() clears `pending_` while the item is still in
    // use.
    Pending next = pending_.takeFirst();
    handle(next);
  }
  if (guard) pending_.clear();
  return true;
}

void CoreStream::cancel() {
  close_port();
  pending_.clear();
  // A stream that had already ended keeps its kind, so a late cancel doesn't turn an error into
  // done.
  if (kind_ == EndKind::open) kind_ = EndKind::done;  // quietly: the listener left on its own
}

QString CoreStream::end_kind_name() const {
  switch (kind_) {
    case EndKind::open: return {};
    case EndKind::done: return QStringLiteral("done");
    case EndKind::error: return QStringLiteral("error");
    case EndKind::panic: return QStringLiteral("panic");
    case EndKind::failed: return QStringLiteral("failed");
    case EndKind::fault: return QStringLiteral("fault");
  }
  return {};
}

void CoreStream::expect_call_outcome() { awaiting_call_ = true; }

// The outcome travels the same queue as the messages, so it keeps its place among them and also
// waits for listen().
void CoreStream::note_call_outcome(const Reply<Unit>& reply) { arrive(Pending{QByteArray(), reply}); }

void CoreStream::arrive(Pending p) {
  // The first end wins: if action 1 ended the stream, a failed call outcome arriving later is
  // ignored.
  if (kind_ != EndKind::open) return;
  if (!listening_) {
    pending_.append(std::move(p));
    return;
  }
  handle(p);
}

void CoreStream::handle(const Pending& p) {
  if (kind_ != EndKind::open) return;
  if (p.outcome) {
    awaiting_call_ = false;
    const Reply<Unit>& r = *p.outcome;
    if (const VeltoError* e = r.error()) return finish(EndKind::failed, e->text_form(), *e);
    if (const Fault* f = r.fault()) return finish(EndKind::fault, f->message);
    // A successful outcome ends the stream only if action 2 came earlier. Messages 0, 2 and then a
    // failed outcome give one item and the end kind failed; with a successful outcome they give
    // done. Without a held end the stream simply stays open.
    if (end_held_) finish(EndKind::done);
    return;
  }
  const QByteArray& m = p.message;
  WireReader r(m);
  quint8 action = 0;
  if (!r.u8(action)) return finish(EndKind::fault, QStringLiteral("the core sent an empty message"));
  switch (action) {
    case 0:
      // After a successful emit no member is touched, since a slot may have deleted the stream. A
      // false return means nothing was emitted, so finish() can still run.
      if (!emit_item(r)) finish(EndKind::fault, r.error());
      return;
    case 1: {
      QString text;
      if (!r.text(text)) return finish(EndKind::fault, r.error());
      return finish(EndKind::error, text);
    }
    case 2:
      if (awaiting_call_) {
        end_held_ = true;  // the call's own reply says whether this end was a failure
        return;
      }
      return finish(EndKind::done);
    case 3: {
      QString text;
      if (!r.text(text)) return finish(EndKind::fault, r.error());
      return finish(EndKind::panic, text);
    }
    default:
      return finish(EndKind::fault, QStringLiteral("unsupported reply action %1").arg(action));
  }
}

// The kind, text and error are set before ended() so that slots read the final state. The signal
// comes last because a slot may delete the stream.
void CoreStream::finish(EndKind kind, QString text, std::optional<VeltoError> error) {
  close_port();
  pending_.clear();
  kind_ = kind;
  text_ = std::move(text);
  error_ = std::move(error);
  Q_EMIT ended();
}

void CoreStream::close_port() {
  if (port_ != 0) CoreBridge::instance().close_port(port_);
}

void put(WireWriter& w, CoreStream* stream) {
  const QString text = stream != nullptr ? stream->sink_text() : QString();
  // A null stream fails the whole encoding rather than sending an empty sink.
  if (text.isEmpty()) {
    w.fail(QStringLiteral("a stream sink that cannot be opened"));
    return;
  }
  put(w, text);
}

bool ChangeStream::emit_item(WireReader& r) {
  QList<QString> views;
  if (!get(r, views)) return false;
  Q_EMIT changed(QStringList(std::move(views)));
  return true;
}

bool RealtimeMessageStream::emit_item(WireReader& r) {
  RealtimeMessage message;
  if (!get(r, message)) return false;
  if (const auto* e = std::get_if<RealtimeEvent>(&message)) {
    Q_EMIT realtimeEvent(e->event_type, e->data);
  } else {
    // Whatever is not an event is taken as a connection change; a further alternative in the
    // variant would make std::get throw here.
    Q_EMIT connectionChanged(std::get<RealtimeConnectionChanged>(message).connected);
  }
  return true;
}

bool AlertStream::emit_item(WireReader& r) {
  AlertCommand command;
  if (!get(r, command)) return false;
  if (std::holds_alternative<AlertPing>(command)) {
    Q_EMIT ping();
  } else if (const auto* n = std::get_if<AlertNotify>(&command)) {
    Q_EMIT notify(n->title, n->body, n->tag);
  } else {
    // The last branch takes every remaining alternative, so a new command type would be emitted as
    // haptic until it gets a branch of its own.
    Q_EMIT haptic();
  }
  return true;
}

ChangeStream* watch_tables(const CoreHandle& core, QObject* parent) {
  auto* stream = new ChangeStream(parent);
  stream->expect_call_outcome();
  QPointer<ChangeStream> guard(stream);
  // A call that fails at once still reaches the caller: its outcome is queued, and ended() fires
  // only after the caller has connected and called listen().
  api::watch_tables(core, stream).then(QtFuture::Launch::Sync, [guard](const Reply<Unit>& r) {
    if (guard) guard->note_call_outcome(r);
  });
  return stream;
}

ChangeStream* ChangeStream::watch_for_qml() {
  ChangeStream* stream = watch_tables(VeltoCore::current());
  QJSEngine::setObjectOwnership(stream, QJSEngine::JavaScriptOwnership);
  return stream;
}

RealtimeSession::RealtimeSession(CoreHandle core, RealtimeMessageStream* messages, AlertStream* alerts)
    : core_(std::move(core)), messages_(messages), alerts_(alerts) {
  // As children, both streams are destroyed with the session.
  messages_->setParent(this);
  alerts_->setParent(this);
}

// The streams have no parent while the call is in flight; the continuation either deletes them or
// gives them to a session. Items that arrive before anyone listens wait in each stream's queue.
// Neither stream expects a call outcome, as a failure is reported through the future instead.
QFuture<Reply<RealtimeSession*>> RealtimeSession::start_plain(const CoreHandle& core) {
  using Out = Reply<RealtimeSession*>;
  auto* messages = new RealtimeMessageStream;
  auto* alerts = new AlertStream;
  QPointer<RealtimeMessageStream> m(messages);
  QPointer<AlertStream> a(alerts);
  return api::start_realtime(core, messages, alerts).then(QtFuture::Launch::Sync, [core, m, a](const Reply<Unit>& r) {
    if (!r.ok() || !m || !a) {
      delete m.data();
      delete a.data();
      if (const VeltoError* e = r.error()) return Out::failure(*e);
      if (const Fault* f = r.fault()) return Out::failed(*f);
      // Reached when the call succeeded but a stream was destroyed meanwhile; deleting the other
      // through its QPointer is harmless if that is null too.
      return Out::failed({Fault::Kind::decode, QStringLiteral("the realtime streams are not ready"), {}});
    }
    return Out::success(new RealtimeSession(core, m.data(), a.data()));
  });
}

QFuture<Reply<std::shared_ptr<RealtimeSession>>> RealtimeSession::start(const CoreHandle& core) {
  using Out = Reply<std::shared_ptr<RealtimeSession>>;
  return start_plain(core).then(QtFuture::Launch::Sync, [](const Reply<RealtimeSession*>& r) {
    // The deleter defers destruction to the event loop, so the last reference may be dropped
    // inside a slot of the session or its streams.
    if (r.ok()) return Out::success(std::shared_ptr<RealtimeSession>(r.value(), [](RealtimeSession* s) { s->deleteLater(); }));
    if (const VeltoError* e = r.error()) return Out::failure(*e);
    // A reply with neither value nor error holds a fault, so the pointer is non-null here.
    return Out::failed(*r.fault());
  });
}

PendingReply* RealtimeSession::start_for_qml() {
  return PendingReply::watch(start_plain(VeltoCore::current()).then(QtFuture::Launch::Sync, [](Reply<RealtimeSession*> r) {
    // Ownership is set before the reply publishes the session, because reading an object through a
    // property does not hand it to the QML engine.
    if (r.ok()) QJSEngine::setObjectOwnership(r.value(), QJSEngine::JavaScriptOwnership);
    return r;
  }));
}

void RealtimeSession::stop() { (void)api::unsubscribe_realtime(core_); }

}  // namespace velto::ui::core_bridge
