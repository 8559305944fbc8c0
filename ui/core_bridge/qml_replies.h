// Replies as QML reads them. A sync call returns a SyncReply value; a port call a PendingReply that
// QML owns, which moves to done once (ok and value, or error) and then signals `finished`.
// A VeltoError becomes the UiText of the error; any other fault the generic error text, its own
// message kept in `fault` for the log.
#pragma once

#include <QFuture>
#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/call.h"
#include "core_bridge/ui_text.h"

namespace velto::ui::core_bridge {

// A value as QML reads it.
template <class T>
QVariant to_qml(const T& v) {
  return qml_value(v);
}
inline QVariant to_qml(const Unit&) { return QVariant(); }
template <class T>
QVariant to_qml(const std::optional<T>& v) {
  return v ? to_qml(*v) : QVariant();
}

struct SyncReply {
  Q_GADGET
  QML_VALUE_TYPE(syncReply)
  // True when the call succeeded; then `value` holds its result and `error`, `text` and `fault` are empty.
  Q_PROPERTY(bool ok MEMBER ok)
  // The call's result as QML reads it; undefined on failure and for a call that returns nothing.
  Q_PROPERTY(QVariant value MEMBER value)
  // The core's VeltoError when the call failed with one; undefined on success or a bridge fault.
  Q_PROPERTY(QVariant error READ qml_error)
  // The failure as staff read it (the error's text, else the generic-error key); empty on success.
  Q_PROPERTY(velto::ui::core_bridge::UiText text MEMBER text)
  // The bridge's own fault message, for the log only; "" on success or when the core sent an error.
  Q_PROPERTY(QString fault MEMBER fault)
 public:
  bool ok = false;
  QVariant value;
  std::optional<VeltoError> error;
  UiText text;    // what to show when not ok
  QString fault;  // the bridge's own fault, for the log

  template <class T>
  static SyncReply of(const Reply<T>& r) {
    if (r.ok()) return of_value(to_qml(r.value()));
    return of_failure(r.error(), r.fault());
  }
  static SyncReply of_value(QVariant value);
  // The core's error when there is one, else the bridge's fault.
  static SyncReply of_failure(const VeltoError* error, const Fault* fault);
  // A port call's reply as QML reads it.
  template <class T>
  static SyncReply decode(const QByteArray& message, bool fallible) {
    return of(detail::decode_reply<T>(message.constData(), message.size(), fallible));
  }
  QVariant qml_error() const { return error ? QVariant::fromValue(*error) : QVariant(); }
};

class PendingReply : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  // False while the call is in flight; true once it has settled, which happens once.
  Q_PROPERTY(bool done READ done NOTIFY finished)
  // True once settled successfully; false while in flight and on failure.
  Q_PROPERTY(bool ok READ ok NOTIFY finished)
  // The settled result as QML reads it; undefined while in flight, on failure, or for no result.
  Q_PROPERTY(QVariant value READ value NOTIFY finished)
  // The failure as staff read it (a UiText); empty while in flight and on success.
  Q_PROPERTY(velto::ui::core_bridge::UiText error READ error NOTIFY finished)
  // The core's VeltoError of a failed call; undefined while in flight, on success or a bridge fault.
  Q_PROPERTY(QVariant veltoError READ velto_error NOTIFY finished)
  // The bridge's own fault message, for the log only; "" unless the bridge itself failed.
  Q_PROPERTY(QString fault READ fault NOTIFY finished)
 public:
  // A reply QML owns, settled when `future` completes (on the GUI thread). Should QML drop it
  // first, the reply is dropped with it.
  template <class T>
  static PendingReply* watch(QFuture<Reply<T>> future) {
    auto* p = create();
    QPointer<PendingReply> guard(p);
    future.then(QtFuture::Launch::Sync, [guard](const Reply<T>& r) {
      if (guard) guard->settle(SyncReply::of(r));
    });
    return p;
  }
  // The same for a port call made here (call.h's frame): the reply is read as QML reads it by
  // SyncReply::decode<T>, so no future is made per reply type.
  template <class T>
  static PendingReply* call(std::int32_t number, const CoreHandle* handle, bool fallible, detail::Encode encode) {
    return call(number, handle, fallible, encode, &SyncReply::decode<T>);
  }
  static PendingReply* call(std::int32_t number, const CoreHandle* handle, bool fallible, detail::Encode encode,
                            SyncReply (*decode)(const QByteArray& message, bool fallible));

  bool done() const { return done_; }
  bool ok() const { return reply_.ok; }
  QVariant value() const { return reply_.value; }
  UiText error() const { return reply_.text; }
  QVariant velto_error() const { return reply_.qml_error(); }
  QString fault() const { return reply_.fault; }

 signals:
  void finished();

 private:
  PendingReply() = default;
  static PendingReply* create();
  void settle(SyncReply r) {
    reply_ = std::move(r);
    done_ = true;
    emit finished();
  }

  bool done_ = false;
  SyncReply reply_;
};

}  // namespace velto::ui::core_bridge
