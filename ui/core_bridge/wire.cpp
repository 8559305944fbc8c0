/*
 * Encodes text and byte lists as an int32 byte count followed by the bytes, and decodes them with
 * checks before anything is copied. Writing repairs broken UTF-16 first, while reading refuses
 * malformed UTF-8. The readers check the sign of a length, then the room left, and move `pos_`
 * past the content last.
 */
#include "core_bridge/wire.h"

namespace velto::ui::core_bridge {

bool valid_utf8(const char* data, qsizetype size) {
  // Bytes are compared as unsigned; a plain char may be signed, which would make 0x80 and above
  // negative.
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  qsizetype i = 0;
  while (i < size) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    // `lo` and `hi` bound the second byte alone; some lead bytes narrow them below, and later
    // bytes take the full 0x80 to 0xBF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // The sequence needs `extra + 1` bytes: for E2 80 with nothing after, 2 <= 2 refuses it before
    // the reads below pass the end.
    if (size - i <= extra) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (int k = 2; k <= extra; ++k) {
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool WireWriter::length(qsizetype n, const char* what) {
  if (n > std::numeric_limits<qint32>::max()) {
    return fail(QStringLiteral("a %1 of %2 is too long for the wire").arg(QLatin1String(what)).arg(n));
  }
  fixed(static_cast<qint32>(n));
  return true;
}

// Overwrites eight bytes already in `out_`, lowest first: 258 becomes 02 01 and six zeros.
void WireWriter::patch_u64(qsizetype at, quint64 n) {
  for (int i = 0; i < 8; ++i) out_[at + i] = static_cast<char>(n >> (8 * i));
}

namespace {

// `v` with every unpaired UTF-16 surrogate as U+FFFD (Qt would write "?").
QString paired_surrogates(const QString& v) {
  // `out` stays null until the first unpaired surrogate, so well-formed text is returned without
  // being rebuilt. From then on it holds the prefix and takes each later character.
  QString out;
  const qsizetype n = v.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = v.at(i);
    bool lone = false;
    if (c.isHighSurrogate()) {
      if (i + 1 < n && v.at(i + 1).isLowSurrogate()) {
        if (!out.isNull()) out.append(c).append(v.at(i + 1));
        ++i;
        continue;
      }
      lone = true;
    } else if (c.isLowSurrogate()) {
      lone = true;
    }
    if (lone && out.isNull()) out = v.left(i);
    if (!out.isNull()) out.append(lone ? QChar(QChar::ReplacementCharacter) : c);
  }
  return out.isNull() ? v : out;
}

}  // namespace

void put(WireWriter& w, const QString& v) {
  const QByteArray utf8 = paired_surrogates(v).toUtf8();
  // The length counts UTF-8 bytes, not QChars: an em dash is one QChar but has length 3.
  if (!w.length(utf8.size(), "text")) return;
  w.raw(utf8.constData(), utf8.size());
}

void put(WireWriter& w, const QByteArray& v) {
  if (!w.length(v.size(), "byte list")) return;
  w.raw(v.constData(), v.size());
}

bool WireReader::need(qsizetype n) {
  if (!ok()) return false;
  // Comparing with the remainder avoids the overflow `pos_ + n` could meet. A negative `n` would
  // pass, so callers refuse it beforehand.
  if (size_ - pos_ < n) {
    return fail(QStringLiteral("the reply ends after %1 bytes, %2 more needed").arg(pos_).arg(n - (size_ - pos_)));
  }
  return true;
}

bool WireReader::text(QString& s) {
  qint32 n = 0;
  if (!fixed(n)) return false;
  if (n < 0) return fail(QStringLiteral("text length %1 is negative").arg(n));
  if (!need(n)) return false;
  if (!valid_utf8(data_ + pos_, n)) return fail(QStringLiteral("text is not valid UTF-8"));
  s = QString::fromUtf8(data_ + pos_, n);
  pos_ += n;
  return true;
}

bool WireReader::bytes(QByteArray& b) {
  qint32 n = 0;
  if (!fixed(n)) return false;
  if (n < 0) return fail(QStringLiteral("byte list length %1 is negative").arg(n));
  if (!need(n)) return false;
  // This constructor copies the bytes, so `b` does not depend on the reader's buffer.
  b = QByteArray(data_ + pos_, n);
  pos_ += n;
  return true;
}

bool WireReader::count(qint32& n) {
  if (!fixed(n)) return false;
  // Unlike a text or byte list length, a negative count is accepted and read as an empty list.
  if (n <= 0) {
    n = 0;
    return true;
  }
  // Every item takes at least one byte.
  if (n > left()) return fail(QStringLiteral("list count %1 exceeds the %2 bytes left").arg(n).arg(left()));
  return true;
}

}  // namespace velto::ui::core_bridge
