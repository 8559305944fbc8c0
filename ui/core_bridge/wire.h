// The UI's end of the bridge's positional codec: the same bytes as the core's (core/bridge/codec.h),
// read into and written from Qt types.
//
// Wire forms: little-endian fixed-width numbers; a bool as one byte (written 1, read non-zero); text
// and bytes as an int32 length and the bytes (text UTF-8); an optional as a presence byte and the
// value; a list as an int32 count and the items; an enumeration as its int32 wire number; a record
// as its fields in wire order.
//
// Reading is strict where a wrong value would be shown: text must be well-formed UTF-8 (never
// replaced), an enumeration one of its values, a length must fit in the bytes left. A list count of
// zero or less reads as an empty list (the count's four bytes only). The first failure is kept;
// reads after it do nothing. Writing fails only on a value that has no wire form (an enumerator
// that is none of its values, a text or list past the int32 range).
//
//   WireWriter w;
//   put(w, QStringLiteral("abc"));           // 03 00 00 00 61 62 63
//   WireReader r(w.bytes());
//   QString back;
//   if (!get(r, back)) show(r.error());
#pragma once

#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <type_traits>
#include <variant>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace velto::ui::core_bridge {

// The result of a function that returns nothing.
using Unit = std::monostate;

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool valid_utf8(const char* data, qsizetype size);

class WireWriter {
 public:
  void u8(quint8 v) { out_.append(static_cast<char>(v)); }
  template <class Int>
  void fixed(Int v) {
    static_assert(std::is_integral_v<Int>);
    using U = std::make_unsigned_t<Int>;
    U u = static_cast<U>(v);
    char b[sizeof(Int)];
    for (std::size_t i = 0; i < sizeof(Int); ++i) b[i] = static_cast<char>(u >> (8 * i));
    out_.append(b, sizeof(Int));
  }
  void f64(double v) {
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    fixed(bits);
  }
  // A length that must fit an int32.
  bool length(qsizetype n, const char* what);
  void raw(const char* data, qsizetype n) { out_.append(data, n); }
  // Writes `n` at `at` (bytes already written).
  void patch_u64(qsizetype at, quint64 n);

  bool fail(const QString& cause) {
    if (error_.isEmpty()) error_ = cause;
    return false;
  }
  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  const QByteArray& bytes() const { return out_; }
  QByteArray take() { return std::move(out_); }

 private:
  QByteArray out_;
  QString error_;
};

class WireReader {
 public:
  WireReader(const char* data, qsizetype size) : data_(data), size_(size) {}
  explicit WireReader(const QByteArray& bytes) : WireReader(bytes.constData(), bytes.size()) {}
  // The reader keeps a view of the bytes: a temporary would be gone before the first read.
  explicit WireReader(QByteArray&&) = delete;

  bool u8(quint8& v) {
    if (!need(1)) return false;
    v = static_cast<quint8>(data_[pos_++]);
    return true;
  }
  template <class Int>
  bool fixed(Int& v) {
    static_assert(std::is_integral_v<Int>);
    if (!need(sizeof(Int))) return false;
    std::make_unsigned_t<Int> u = 0;
    for (std::size_t i = 0; i < sizeof(Int); ++i)
      u |= static_cast<decltype(u)>(static_cast<quint8>(data_[pos_ + i])) << (8 * i);
    pos_ += sizeof(Int);
    v = static_cast<Int>(u);
    return true;
  }
  bool f64(double& v) {
    quint64 bits = 0;
    if (!fixed(bits)) return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }
  bool text(QString& s);
  bool bytes(QByteArray& b);
  // A list's count: zero or less is an empty list; more items than bytes left is a cut reply.
  bool count(qint32& n);

  bool fail(const QString& cause) {
    if (error_.isEmpty()) error_ = cause;
    return false;
  }
  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  bool at_end() const { return pos_ == size_; }
  qsizetype left() const { return size_ - pos_; }

 private:
  bool need(qsizetype n);

  const char* data_;
  qsizetype size_;
  qsizetype pos_ = 0;
  QString error_;
};

// --- the wire forms of the plain types; records and enumerations add overloads (gen/records.h) ---

inline void put(WireWriter& w, bool v) { w.u8(v ? 1 : 0); }
inline void put(WireWriter& w, quint16 v) { w.fixed(v); }
inline void put(WireWriter& w, qint32 v) { w.fixed(v); }
inline void put(WireWriter& w, quint32 v) { w.fixed(v); }
inline void put(WireWriter& w, qint64 v) { w.fixed(v); }
inline void put(WireWriter& w, quint64 v) { w.fixed(v); }
inline void put(WireWriter& w, double v) { w.f64(v); }
// A lone UTF-16 surrogate travels as U+FFFD.
void put(WireWriter& w, const QString& v);
void put(WireWriter& w, const QByteArray& v);
void put(WireWriter& w, const char* v) = delete;  // a literal would otherwise become a bool
template <class T>
void put(WireWriter& w, const std::optional<T>& v) {
  w.u8(v ? 1 : 0);
  if (v) put(w, *v);
}
// A pair travels as its two values in order (a split leg: method id and amount).
template <class A, class B>
void put(WireWriter& w, const std::pair<A, B>& v) {
  put(w, v.first);
  put(w, v.second);
}
template <class T>
void put(WireWriter& w, const QList<T>& v) {
  if (!w.length(v.size(), "list")) return;
  for (const T& item : v) put(w, item);
}

inline bool get(WireReader&, Unit&) { return true; }
inline bool get(WireReader& r, bool& v) {
  quint8 b = 0;
  if (!r.u8(b)) return false;
  v = b != 0;
  return true;
}
inline bool get(WireReader& r, quint16& v) { return r.fixed(v); }
inline bool get(WireReader& r, qint32& v) { return r.fixed(v); }
inline bool get(WireReader& r, quint32& v) { return r.fixed(v); }
inline bool get(WireReader& r, qint64& v) { return r.fixed(v); }
inline bool get(WireReader& r, quint64& v) { return r.fixed(v); }
inline bool get(WireReader& r, double& v) { return r.f64(v); }
inline bool get(WireReader& r, QString& v) { return r.text(v); }
inline bool get(WireReader& r, QByteArray& v) { return r.bytes(v); }
template <class T>
bool get(WireReader& r, std::optional<T>& v) {
  quint8 present = 0;
  if (!r.u8(present)) return false;
  if (present == 0) {
    v.reset();
    return true;
  }
  T value{};
  if (!get(r, value)) return false;
  v = std::move(value);
  return true;
}
template <class A, class B>
bool get(WireReader& r, std::pair<A, B>& v) {
  return get(r, v.first) && get(r, v.second);
}
template <class T>
bool get(WireReader& r, QList<T>& v) {
  qint32 n = 0;
  if (!r.count(n)) return false;
  v.clear();
  v.reserve(n);
  for (qint32 i = 0; i < n; ++i) {
    T item{};
    if (!get(r, item)) return false;
    v.append(std::move(item));
  }
  return true;
}

// A list of records as QML reads it: an array of them. QML reads a record (a gadget) without a
// registration of its own, and an array of records as well; a list's own type would need its
// meta-type compiled for every record type.
template <class T>
QVariantList qml_list(const QList<T>& v) {
  QVariantList out;
  out.reserve(v.size());
  for (const T& item : v) out.append(QVariant::fromValue(item));
  return out;
}

template <class T>
struct IsRecordList : std::false_type {};
template <class T>
struct IsRecordList<QList<T>> : std::bool_constant<std::is_class_v<T> && requires { T::staticMetaObject; }> {};

// A value as QML reads it: 64-bit integers and enumerations as numbers, a list of records as an
// array of them, the rest as they are.
template <class T>
QVariant qml_value(const T& v) {
  if constexpr (std::is_enum_v<T>) {
    return QVariant(static_cast<int>(v));
  } else if constexpr (IsRecordList<T>::value) {
    return QVariant(qml_list(v));
  } else {
    return QVariant::fromValue(v);
  }
}

// An optional argument from QML: undefined or null is absent.
template <class T>
std::optional<T> qml_optional(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.value<T>();
}

}  // namespace velto::ui::core_bridge
