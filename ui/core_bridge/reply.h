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

#include <optional>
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

// The state of a reply that is not a value: the core's error or the bridge's fault (neither for a
// value). One type for every Reply<T>, its members built once (reply.cpp) rather than per reply type.
class ReplyFailure {
 public:
  ReplyFailure();  // the not-initialised fault
  explicit ReplyFailure(VeltoError error);
  explicit ReplyFailure(Fault fault);
  static ReplyFailure none();
  ReplyFailure(const ReplyFailure&);
  ReplyFailure(ReplyFailure&&) noexcept;
  ReplyFailure& operator=(const ReplyFailure&);
  ReplyFailure& operator=(ReplyFailure&&) noexcept;
  ~ReplyFailure();

  const VeltoError* error() const;
  const Fault* fault() const;
  // What value() of a reply without one throws (std::bad_variant_access).
  [[noreturn]] static void no_value();

 private:
  struct None {};
  explicit ReplyFailure(None);
  std::variant<std::monostate, VeltoError, Fault> state_;
};

template <class T>
class Reply {
 public:
  Reply() = default;  // the not-initialised fault
  static Reply success(T value) {
    Reply r(ReplyFailure::none());
    r.value_.emplace(std::move(value));
    return r;
  }
  static Reply failure(VeltoError error) { return Reply(ReplyFailure(std::move(error))); }
  static Reply failed(Fault fault) { return Reply(ReplyFailure(std::move(fault))); }

  bool ok() const { return value_.has_value(); }
  // Only when ok().
  const T& value() const {
    if (!value_) ReplyFailure::no_value();
    return *value_;
  }
  T& value() {
    if (!value_) ReplyFailure::no_value();
    return *value_;
  }
  // The core's error, or null.
  const VeltoError* error() const { return failure_.error(); }
  // The bridge's fault, or null.
  const Fault* fault() const { return failure_.fault(); }

 private:
  explicit Reply(ReplyFailure failure) : failure_(std::move(failure)) {}
  std::optional<T> value_;
  ReplyFailure failure_;
};

}  // namespace velto::ui::core_bridge
