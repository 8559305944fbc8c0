/*
 * Carries calls to the core library. Arguments are encoded to bytes, led by the handle's id when
 * the call has a handle, then sent either blocking, with the reply read in place, or through a
 * port whose callback takes the reply later. A Fault returned by either dispatch means nothing was
 * sent. `classify` sorts a reply by its first byte into a value, the function's own error or a
 * fault.
 */
#include "core_bridge/call.h"

namespace velto::ui::core_bridge {

bool get(WireReader& r, CoreHandle& h) {
  quint64 id = 0;
  qint32 size_hint = 0;
  // The size hint is unused but must be read, or the next field would start four bytes early.
  if (!r.fixed(id) || !r.fixed(size_hint)) return false;
  h = CoreHandle::adopt(CoreBridge::instance().library(), id);
  return true;
}

namespace detail {

namespace {

// Steps 2 and 3; nullopt and the argument bytes in `out` on success.
std::optional<Fault> encode_call(const CoreHandle* handle, QByteArray& out, Encode encode) {
  WireWriter w;
  if (handle != nullptr) {
    if (!handle->valid()) return Fault{Fault::Kind::disposed, QStringLiteral("the core handle was released"), {}};
    w.fixed(quint64{0});
  }
  encode(w);
  if (!w.ok()) return Fault{Fault::Kind::encode, w.error(), {}};
  // The id replaces the zero written first. Lending comes after the last check, so a failed encode
  // lends nothing.
  if (handle != nullptr) {
    w.patch_u64(0, handle->id());
    handle->lend();
  }
  out = w.take();
  return std::nullopt;
}

const uint8_t* bytes_of(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

}  // namespace

std::optional<Fault> dispatch_sync(std::int32_t number, const CoreHandle* handle, Encode encode,
                                   FunctionRef<void(const char*, qsizetype)> read) {
  const CoreLibrary* lib = CoreBridge::instance().library();
  if (lib == nullptr) return Fault::not_initialised();
  QByteArray args;
  if (auto fault = encode_call(handle, args, encode)) return fault;
  VeltoReply reply = lib->dispatch_sync(number, bytes_of(args), static_cast<int32_t>(args.size()));
  // The reply's buffer is freed right after this, so `read` must copy whatever it keeps.
  read(reinterpret_cast<const char*>(reply.data), reply.len);
  if (reply.data != nullptr) lib->reply_free(reply.data, reply.len);
  return std::nullopt;
}

std::optional<Fault> dispatch_port(std::int32_t number, const CoreHandle* handle, Encode encode,
                                   std::function<void(const QByteArray&)> on_reply) {
  const CoreLibrary* lib = CoreBridge::instance().library();
  if (lib == nullptr) return Fault::not_initialised();
  QByteArray args;
  if (auto fault = encode_call(handle, args, encode)) return fault;
  // Opened only once encoding has succeeded, so a failed call leaves no port waiting.
  const std::int64_t port = CoreBridge::instance().open_port(std::move(on_reply));
  lib->dispatch_port(number, port, bytes_of(args), static_cast<int32_t>(args.size()));
  return std::nullopt;
}

// `r` must stand at the start of the same bytes. On `value` or `error` it is left just past the
// action byte, ready for decoding; on `done`, `fault` is filled in.
Head classify(const char* data, qsizetype len, bool fallible, WireReader& r, Fault& fault) {
  if (data == nullptr || len <= 0) {
    fault = {Fault::Kind::decode, QStringLiteral("the core sent an empty reply"), {}};
    return Head::done;
  }
  quint8 action = 0;
  r.u8(action);
  switch (action) {
    case 0:
      return Head::value;
    case 1:
      if (fallible) return Head::error;
      fault = {Fault::Kind::failure_without_decoder,
               QStringLiteral("the core reported a failure of a function that cannot fail"),
               QByteArray(data + 1, len - 1)};
      return Head::done;
    case 2:
      fault = {Fault::Kind::end_of_stream, QStringLiteral("the core ended a stream on a call"), {}};
      return Head::done;
    case 3: {
      QString message;
      if (!r.text(message)) {
        fault = {Fault::Kind::decode, r.error(), {}};
      } else {
        fault = {Fault::Kind::panic, message, {}};
      }
      return Head::done;
    }
    default:
      fault = {Fault::Kind::unsupported_action, QStringLiteral("unsupported reply action %1").arg(action), {}};
      return Head::done;
  }
}

}  // namespace detail
}  // namespace velto::ui::core_bridge
