/*
 * Implements the text rules of the entry fields in two independent halves. For typing, a kind
 * selects a table row, and that row's filter drives a pass which folds digits first and then keeps
 * or drops each code point, moving the caret to match. For amounts, text is read digit by digit
 * into integer minor units and written back without floating point. Nothing is shared between
 * calls except constant tables, whose order is tied to the `FieldKind` enum.
 */
#include "design_system/input.h"

#include <array>

namespace velto::ui {

namespace {

// With `filtered` left false, `filter_edit` hands the text back as typed, without even folding its
// digits.
constexpr DigitsFilter kAny{};
constexpr DigitsFilter kDigits{true, false, u"", false};
constexpr DigitsFilter kDecimal{true, true, u"", false};
constexpr DigitsFilter kPhone{true, false, u"+()- ", false};
constexpr DigitsFilter kDate{true, false, u"-/", false};
constexpr DigitsFilter kCode{true, false, u"-", true};

//                                       filter    ltr    done   obscured multiline
constexpr std::array<FieldKindSpec, 13> kKinds{{
    {kAny, false, false, false, false},     // text
    {kAny, false, false, false, false},     // name
    {kAny, false, false, false, true},      // note
    {kAny, false, false, false, false},     // search
    {kPhone, true, true, false, false},     // phone
    {kDigits, true, true, false, false},    // digits
    {kDecimal, true, true, false, false},   // decimal
    {kCode, true, false, false, false},     // code
    {kDigits, true, true, true, false},     // pin
    {kAny, true, false, false, false},      // email
    {kAny, false, false, true, false},      // password
    {kAny, true, false, false, false},      // url
    {kDate, true, true, false, false},      // date
}};

// The position of a name here is cast straight to `FieldKind`, so this list must keep the enum's
// order, as must the rows of `kKinds`.
constexpr std::array<const char16_t*, 13> kKindNames{u"text",    u"name", u"note", u"search",   u"phone",
                                                     u"digits",  u"decimal", u"code", u"pin", u"email",
                                                     u"password", u"url", u"date"};

// Walks `extra` to its terminating zero, so it must never be null; the default u"" matches
// nothing. It compares single UTF-16 units, so a character that needs a surrogate pair cannot be
// listed.
bool in_extra(char32_t c, const char16_t* extra) {
  for (const char16_t* p = extra; *p; ++p) {
    if (c == *p) return true;
  }
  return false;
}

void append_code_point(QString& out, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    // An unpaired surrogate also lands here, since it fits in one unit, and is written back
    // unchanged.
    out += QChar(static_cast<char16_t>(c));
  }
}

// Calls f(code point) for each code point of `text`; an unpaired surrogate is passed as it is.
template <class F>
void for_each_code_point(QStringView text, F&& f) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      f(QChar::surrogateToUcs4(c, text[i + 1]));
      // Skips the low half that was just consumed, which would otherwise be passed again as a code
      // point of its own.
      ++i;
    } else {
      f(static_cast<char32_t>(c.unicode()));
    }
  }
}

}  // namespace

// Plain indexing with no range check: `kind` must be one of the declared enumerators.
const FieldKindSpec& field_kind_spec(FieldKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

FieldKind field_kind_from_name(QStringView name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (name == QStringView(kKindNames[i])) return static_cast<FieldKind>(i);
  }
  return FieldKind::text;
}

QString fold_digits(QStringView text) {
  QString out;
  out.reserve(text.size());
  for_each_code_point(text, [&](char32_t c) {
    if (c >= 0x0660 && c <= 0x0669) {
      out += QChar(u'0' + static_cast<char16_t>(c - 0x0660));
    } else if (c >= 0x06F0 && c <= 0x06F9) {
      out += QChar(u'0' + static_cast<char16_t>(c - 0x06F0));
    } else if (c == 0x066B) {
      out += u'.';
    } else if (c != 0x066C) {
      // U+066C matches no branch and so disappears, which turns a grouped "1٬000" into "1000".
      append_code_point(out, c);
    }
  });
  return out;
}

FilteredEdit filter_edit(QStringView text, int caret, const DigitsFilter& filter) {
  if (!filter.filtered) return {text.toString(), caret, false};
  // Folding comes first so that the tests below need to know only ASCII digits and ".".
  const QString folded = fold_digits(text);
  QString out;
  out.reserve(folded.size());
  bool seen_point = false;
  for_each_code_point(folded, [&](char32_t c) {
    if (c >= u'0' && c <= u'9') {
      out += QChar(static_cast<char16_t>(c));
    } else if (filter.decimal_point && c == u'.') {
      // Later points are dropped but the digits after them stay, so "12.3.4" becomes "12.34".
      if (!seen_point) out += u'.';
      seen_point = true;
    } else if (filter.letters && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
      out += QChar(static_cast<char16_t>(c)).toUpper();
    } else if (in_extra(c, filter.extra)) {
      append_code_point(out, c);
    }
  });
  // Compares with the original text, not the folded one, so an edit in which only digits were
  // folded still counts as changed.
  if (out == text) return {out, caret, false};
  // Keeps the number of units after the caret. For "1x23" with the caret at 2, the output "123"
  // gives 3 + 2 - 4 = 1. When more was dropped than stood before the caret the sum goes negative,
  // hence the clamp.
  const qsizetype pos = out.size() + caret - text.size();
  const int clamped = static_cast<int>(pos < 0 ? 0 : (pos > out.size() ? out.size() : pos));
  return {out, clamped, true};
}

std::optional<std::int64_t> parse_minor(QStringView text) {
  constexpr int kMaxWholeDigits = 13;
  std::int64_t whole = 0;
  int whole_digits = 0;  // significant ones: leading zeros do not count
  int fraction[3] = {0, 0, 0};
  int fraction_digits = 0;
  bool any_digit = false;
  bool seen_point = false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'.') {
      if (seen_point) return std::nullopt;  // "1.2.3" is no number
      seen_point = true;
    } else if (u >= u'0' && u <= u'9') {
      any_digit = true;
      const int d = u - u'0';
      if (!seen_point) {
        if (whole_digits > 0 || d != 0) {
          // Thirteen digits keep `whole * 100` below 10^15, far inside the 64-bit range, so the
          // arithmetic below cannot overflow.
          if (++whole_digits > kMaxWholeDigits) return std::nullopt;
          whole = whole * 10 + d;
        }
      } else if (fraction_digits < 3) {
        fraction[fraction_digits++] = d;
      }
    }
  }
  if (!any_digit) return std::nullopt;
  // Unfilled fraction slots are still 0, so "12.5" gives 1200 + 50 + 0 = 1250.
  std::int64_t minor = whole * 100 + fraction[0] * 10 + fraction[1];
  if (fraction[2] >= 5) ++minor;  // the third decimal decides: at least half rounds away from zero
  return minor;
}

std::int64_t text_to_minor(QStringView text) { return parse_minor(text).value_or(0); }

std::optional<std::int64_t> amount_text_to_minor(QStringView text) {
  for (const QChar c : text) {
    // One digit is enough to count as typed. From there a text that `parse_minor` refuses yields
    // 0, not nullopt.
    if (c.unicode() >= u'0' && c.unicode() <= u'9') return text_to_minor(text);
  }
  return std::nullopt;
}

QString minor_to_text(std::optional<std::int64_t> minor) {
  if (!minor || *minor == 0) return {};
  const std::int64_t v = *minor;
  // Negates in unsigned arithmetic because the smallest `int64_t` has no positive counterpart and
  // negating it as signed would overflow.
  const std::uint64_t mag = v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const QString sign = v < 0 ? QStringLiteral("-") : QString();
  if (mag % 100 == 0) return sign + QString::number(mag / 100);
  // The padding keeps the cents at two digits: 5 becomes "0.05", not "0.5".
  return sign + QString::number(mag / 100) + u'.' + QString::number(mag % 100).rightJustified(2, u'0');
}

}  // namespace velto::ui
