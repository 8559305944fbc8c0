/*
 * Checks and decodes the bytes of a call's arguments and encodes errors and refusals for the
 * reply. The Reader methods share one position, and a failed read returns false and makes need()
 * refuse later ones, so reads can be chained with &&. Texts and byte strings are a 32-bit count
 * followed by that many bytes. put and get for VeltoError mirror each other and must change
 * together.
 */
#include "core/bridge/codec.h"

#include <string>

namespace velto::bridge {

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t n = 0;
    std::uint32_t cp = 0;
    std::uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // The lead byte is part of end - p, so n continuation bytes need more than n bytes left.
    if (static_cast<std::size_t>(end - p) <= n) return false;
    for (std::size_t i = 1; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Below min is an overlong form: C0 80 decodes to 0, under 0x80. Surrogates and values past
    // 0x10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += n + 1;
  }
  return true;
}

bool Reader::need(std::size_t n) {
  if (!ok()) return false;
  if (left() < n) {
    return fail("the arguments end after " + std::to_string(pos_) + " bytes, " + std::to_string(n) + " more needed");
  }
  return true;
}

bool Reader::count(std::int32_t& n, std::size_t min_item, std::string_view what) {
  if (!fixed(n)) return false;
  std::string where(what);
  if (n < 0) return fail(where + " count " + std::to_string(n) + " is negative");
  // Dividing avoids the overflow that n * min_item could have, and refuses a huge count before
  // anything is allocated. With 3 bytes left and 1-byte items, 1000 > 3 fails.
  if (min_item > 0 && static_cast<std::size_t>(n) > left() / min_item) {
    return fail(where + " count " + std::to_string(n) + " exceeds the " + std::to_string(left()) + " bytes left");
  }
  return true;
}

bool Reader::text(std::string& s) {
  std::int32_t n = 0;
  if (!count(n, 1, "text")) return false;
  const char* start = reinterpret_cast<const char*>(in_.data() + pos_);
  std::string_view view(start, static_cast<std::size_t>(n));
  if (!valid_utf8(view)) {
    return fail("text is not valid UTF-8");
  }
  s.assign(view);
  pos_ += static_cast<std::size_t>(n);
  return true;
}

bool Reader::bytes(Bytes& b) {
  std::int32_t n = 0;
  if (!count(n, 1, "bytes")) return false;
  b.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += static_cast<std::size_t>(n);
  return true;
}

void put(Writer& w, const VeltoError& e) {
  w.fixed(static_cast<std::int32_t>(e.kind));
  switch (e.kind) {
    case ErrorKind::forbidden:
    case ErrorKind::validation:
      w.text(e.subject);
      w.text(e.kind == ErrorKind::forbidden ? e.action : e.detail);
      return;
    case ErrorKind::server:
      w.fixed(e.status);
      w.text(e.code.value_or(""));
      w.text(e.detail);
      return;
    default:
      w.text(e.detail);
      return;
  }
}

bool get(Reader& r, VeltoError& e) {
  std::int32_t tag = 0;
  if (!r.fixed(tag)) return false;
  // Relies on internal being the last ErrorKind; a kind added after it would be refused here.
  if (tag < 0 || tag > static_cast<std::int32_t>(ErrorKind::internal)) {
    return r.fail("unknown VeltoError tag " + std::to_string(tag));
  }
  e = VeltoError{};
  e.kind = static_cast<ErrorKind>(tag);
  switch (e.kind) {
    case ErrorKind::forbidden:
      return r.text(e.subject) && r.text(e.action);
    case ErrorKind::validation:
      return r.text(e.subject) && r.text(e.detail);
    case ErrorKind::server: {
      std::string code;
      if (!(r.fixed(e.status) && r.text(code) && r.text(e.detail))) return false;
      // put writes an absent code as an empty text, so an empty text is read back as no code.
      if (!code.empty()) e.code = std::move(code);
      return true;
    }
    default:
      return r.text(e.detail);
  }
}

Bytes refused_reply(std::string_view message) noexcept {
  try {
    Writer w;
    w.u8(kReplyRefused);
    w.text(message);
    return w.take();
  } catch (...) {
    try {
      // Needs less memory than the message did: the kind byte and a zero 32-bit count, which reads
      // as an empty text.
      return Bytes{kReplyRefused, 0, 0, 0, 0};
    } catch (...) {
      return Bytes{};
    }
  }
}

}  // namespace velto::bridge
