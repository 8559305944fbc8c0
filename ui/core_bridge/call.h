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

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QPromise>

#include "core_bridge/core_bridge.h"
#include "core_bridge/reply.h"
#include "core_bridge/wire.h"

namespace velto::ui::core_bridge {

// A handle in a result (`new` only): its id and a size hint; the reference is the caller's.
bool get(WireReader& r, CoreHandle& h);

namespace detail {

// A borrowed callable, valid while the call that takes it runs: the argument writer of a stub (or
// the reply reader of a sync call). The frame below is written once, not once per stub.
template <class Sig>
class FunctionRef;
template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
  FunctionRef(F&& f)  // NOLINT(google-explicit-constructor): stubs pass their lambdas as they are
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_(&invoke<std::remove_reference_t<F>>) {}
  R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

 private:
  template <class F>
  static R invoke(void* f, A... a) {
    return (*static_cast<F*>(f))(std::forward<A>(a)...);
  }
  void* object_;
  R (*call_)(void*, A...);
};
using Encode = FunctionRef<void(WireWriter&)>;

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

// Steps 1 to 4 of a sync call: `read` gets the reply's bytes before they are freed. A fault before
// the dispatch is returned instead; then nothing was sent and `read` is not called.
std::optional<Fault> dispatch_sync(std::int32_t number, const CoreHandle* handle, Encode encode,
                                   FunctionRef<void(const char*, qsizetype)> read);
// Steps 1 to 3 of a port call, then its port opened for `on_reply` and the dispatch. A fault before
// the dispatch is returned instead; then nothing was sent and `on_reply` is dropped.
std::optional<Fault> dispatch_port(std::int32_t number, const CoreHandle* handle, Encode encode,
                                   std::function<void(const QByteArray&)> on_reply);

}  // namespace detail

template <class T>
Reply<T> call_sync(std::int32_t number, const CoreHandle* handle, bool fallible, detail::Encode encode) {
  Reply<T> out;
  auto read = [&out, fallible](const char* data, qsizetype len) { out = detail::decode_reply<T>(data, len, fallible); };
  if (auto fault = detail::dispatch_sync(number, handle, encode, read)) return Reply<T>::failed(std::move(*fault));
  return out;
}

template <class T>
QFuture<Reply<T>> call_port(std::int32_t number, const CoreHandle* handle, bool fallible, detail::Encode encode) {
  auto promise = std::make_shared<QPromise<Reply<T>>>();
  QFuture<Reply<T>> future = promise->future();
  promise->start();
  auto fault = detail::dispatch_port(number, handle, encode, [promise, fallible](const QByteArray& message) {
    promise->addResult(detail::decode_reply<T>(message.constData(), message.size(), fallible));
    promise->finish();
  });
  if (fault) {
    promise->addResult(Reply<T>::failed(std::move(*fault)));
    promise->finish();
  }
  return future;
}

}  // namespace velto::ui::core_bridge
