// The frame of every call stub (gen/stubs.h): encode, dispatch in the function's mode, decode.
//
// A call, step by step:
// 1. No library loaded: the not-initialised fault; nothing is sent.
// 2. The arguments are encoded after room for the handle. A disposed handle or an argument without
//    a wire form gives its fault; nothing is sent and no reference is added.
// 3. Only then one reference is lent to the callee (core_bridge_retain) and the handle written, so
//    nothing can fail between the retain and the dispatch that consumes it.
// 4. Sync: core_dispatch_sync; the reply is decoded, then freed through the library in every case.
//    Port: a port is opened, core_dispatch_port called; the reply arrives on the GUI thread.
//
// Decoding a reply by its first byte:
// | Byte  | Reply                                                                          |
// |-------|--------------------------------------------------------------------------------|
// | 0     | the value (bytes after it are not read)                                        |
// | 1     | the VeltoError when the function can fail; else failure_without_decoder        |
// | 2     | end_of_stream                                                                  |
// | 3     | panic with the core's text                                                     |
// | other | unsupported_action                                                             |
// A value, error or text that does not read gives the decode fault; so does an empty reply.
#pragma once

#include <memory>

#include <QFuture>
#include <QPromise>

#include "core_bridge/core_bridge.h"
#include "core_bridge/reply.h"
#include "core_bridge/wire.h"

namespace velto::ui::core_bridge {

// A handle in a result (`new` only): its id and a size hint; the reference is the caller's.
bool get(WireReader& r, CoreHandle& h);

namespace detail {

enum class Head { value, error, done };

// Reads the action byte and handles every reply that is not a value; Head::value leaves `r` at the
// value, Head::error at the error.
Head classify(const char* data, qsizetype len, bool fallible, WireReader& r, Fault& fault);

template <class T>
Reply<T> decode_reply(const char* data, qsizetype len, bool fallible) {
  WireReader r(data, len);
  Fault fault;
  switch (classify(data, len, fallible, r, fault)) {
    case Head::value: {
      T value{};
      if (!get(r, value)) return Reply<T>::failed({Fault::Kind::decode, r.error(), {}});
      return Reply<T>::success(std::move(value));
    }
    case Head::error: {
      VeltoError error;
      if (!get(r, error)) return Reply<T>::failed({Fault::Kind::decode, r.error(), {}});
      return Reply<T>::failure(std::move(error));
    }
    case Head::done:
      break;
  }
  return Reply<T>::failed(std::move(fault));
}

// Steps 2 and 3; nullopt and the argument bytes in `out` on success.
template <class Encode>
std::optional<Fault> encode_call(const CoreHandle* handle, QByteArray& out, Encode& encode) {
  WireWriter w;
  if (handle != nullptr) {
    if (!handle->valid()) return Fault{Fault::Kind::disposed, QStringLiteral("the core handle was released"), {}};
    w.fixed(quint64{0});
  }
  encode(w);
  if (!w.ok()) return Fault{Fault::Kind::encode, w.error(), {}};
  if (handle != nullptr) {
    w.patch_u64(0, handle->id());
    handle->lend();
  }
  out = w.take();
  return std::nullopt;
}

inline const uint8_t* bytes_of(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

}  // namespace detail

template <class T, class Encode>
Reply<T> call_sync(std::int32_t number, const CoreHandle* handle, bool fallible, Encode&& encode) {
  const CoreLibrary* lib = CoreBridge::instance().library();
  if (lib == nullptr) return Reply<T>::failed(Fault::not_initialised());
  QByteArray args;
  if (auto fault = detail::encode_call(handle, args, encode)) return Reply<T>::failed(std::move(*fault));
  VeltoReply reply = lib->dispatch_sync(number, detail::bytes_of(args), static_cast<int32_t>(args.size()));
  Reply<T> out = detail::decode_reply<T>(reinterpret_cast<const char*>(reply.data), reply.len, fallible);
  if (reply.data != nullptr) lib->reply_free(reply.data, reply.len);
  return out;
}

template <class T, class Encode>
QFuture<Reply<T>> call_port(std::int32_t number, const CoreHandle* handle, bool fallible, Encode&& encode) {
  const CoreLibrary* lib = CoreBridge::instance().library();
  if (lib == nullptr) return QtFuture::makeReadyFuture(Reply<T>::failed(Fault::not_initialised()));
  QByteArray args;
  if (auto fault = detail::encode_call(handle, args, encode)) {
    return QtFuture::makeReadyFuture(Reply<T>::failed(std::move(*fault)));
  }
  auto promise = std::make_shared<QPromise<Reply<T>>>();
  QFuture<Reply<T>> future = promise->future();
  promise->start();
  const std::int64_t port = CoreBridge::instance().open_port([promise, fallible](const QByteArray& message) {
    promise->addResult(detail::decode_reply<T>(message.constData(), message.size(), fallible));
    promise->finish();
  });
  lib->dispatch_port(number, port, detail::bytes_of(args), static_cast<int32_t>(args.size()));
  return future;
}

}  // namespace velto::ui::core_bridge
