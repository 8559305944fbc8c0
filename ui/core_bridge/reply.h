// What a call stub returns: the value, the core's VeltoError, or a fault of the bridge itself.
//
// | Fault                    | When                                                            |
// |--------------------------|-----------------------------------------------------------------|
// | not_initialised          | a call before CoreBridge::init succeeded; nothing was sent      |
// | already_initialised      | a second CoreBridge::init                                       |
// | load                     | the library is missing, lacks an entry point or has another hash|
// | disposed                 | the call's handle was released; nothing was sent                |
// | encode                   | an argument has no wire form; nothing was sent, nothing retained|
// | panic                    | the core refused the call or its body failed (reply 3, its text)|
// | decode                   | the reply does not read: cut, bad UTF-8, enum or tag out of range|
// | unsupported_action       | the reply's first byte is none of 0..3                          |
// | failure_without_decoder  | reply 1 from a function that cannot fail (payload kept)         |
// | end_of_stream            | reply 2 outside a stream                                        |
#pragma once

#include <utility>
#include <variant>

#include <QByteArray>
#include <QString>

#include "core_bridge/velto_error.h"

namespace velto::ui::core_bridge {

struct Fault {
  enum class Kind {
    not_initialised,
    already_initialised,
    load,
    disposed,
    encode,
    panic,
    decode,
    unsupported_action,
    failure_without_decoder,
    end_of_stream,
  };
  Kind kind = Kind::not_initialised;
  QString message;
  QByteArray payload;  // failure_without_decoder: the raw bytes after the action byte

  static Fault not_initialised() {
    return {Kind::not_initialised, QStringLiteral("the core bridge is not initialised: initialise it first"), {}};
  }
  bool operator==(const Fault&) const = default;
};

template <class T>
class Reply {
 public:
  Reply() : state_(Fault::not_initialised()) {}
  static Reply success(T value) { return Reply(std::in_place_index<0>, std::move(value)); }
  static Reply failure(VeltoError error) { return Reply(std::in_place_index<1>, std::move(error)); }
  static Reply failed(Fault fault) { return Reply(std::in_place_index<2>, std::move(fault)); }

  bool ok() const { return state_.index() == 0; }
  // Only when ok().
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  // The core's error, or null.
  const VeltoError* error() const { return std::get_if<1>(&state_); }
  // The bridge's fault, or null.
  const Fault* fault() const { return std::get_if<2>(&state_); }

 private:
  template <std::size_t I, class V>
  Reply(std::in_place_index_t<I> i, V&& v) : state_(i, std::forward<V>(v)) {}
  std::variant<T, VeltoError, Fault> state_;
};

}  // namespace velto::ui::core_bridge
