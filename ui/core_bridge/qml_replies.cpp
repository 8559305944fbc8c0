/*
 * Gives QML a core call's outcome in two forms. A result already in hand becomes a SyncReply,
 * while a port call returns an unsettled PendingReply at once and settles it later, when its
 * message handler has decoded the answer into a SyncReply.
 */
#include "core_bridge/qml_replies.h"

namespace velto::ui::core_bridge {

SyncReply SyncReply::of_value(QVariant value) {
  SyncReply s;
  s.ok = true;
  s.value = std::move(value);
  return s;
}

// At least one argument must be non-null: `fault` is dereferenced whenever `error` is null.
SyncReply SyncReply::of_failure(const VeltoError* error, const Fault* fault) {
  SyncReply s;
  if (error != nullptr) {
    s.error = *error;
    s.text = UiText::of_error(*error);
  } else {
    s.fault = fault->message;
    s.text = UiText::of_key(QStringLiteral("err.generic"));
  }
  return s;
}

PendingReply* PendingReply::create() {
  auto* p = new PendingReply;
  QJSEngine::setObjectOwnership(p, QJSEngine::JavaScriptOwnership);
  return p;
}

PendingReply* PendingReply::call(std::int32_t number, const CoreHandle* handle, bool fallible, detail::Encode encode,
                                 SyncReply (*decode)(const QByteArray& message, bool fallible)) {
  PendingReply* p = create();
  QPointer<PendingReply> guard(p);
  // The reply is read even when QML has dropped the PendingReply, as a future's reply would be.
  auto fault = detail::dispatch_port(number, handle, encode, [guard, fallible, decode](const QByteArray& message) {
    SyncReply r = decode(message, fallible);
    if (guard) guard->settle(std::move(r));
  });
  // A call refused at dispatch settles before the pointer is returned, so `finished` has already
  // fired and the caller must look at `done`.
  if (fault) p->settle(SyncReply::of_failure(nullptr, &*fault));
  return p;
}

}  // namespace velto::ui::core_bridge
