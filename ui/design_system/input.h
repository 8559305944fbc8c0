// Text entry rules of the kit's fields: Arabic-Indic digit folding, the per-kind character filter,
// and the amount field's conversions between text and minor units.
//
// Guarantees:
//   - Folding maps U+0660..U+0669 and U+06F0..U+06F9 to ASCII digits and U+066B to ".", drops U+066C,
//     and keeps every other code point (a surrogate pair is one code point and is never split).
//   - `text_to_minor` reads decimal digits exactly (no binary floating point): "1.005" is 101 and
//     "0.285" is 29, halves away from zero. An amount with more than 13 significant whole digits, or
//     text that is not one decimal number, is not taken (nullopt).
//   - Every function is pure and thread-safe.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace velto::ui {

// Field kinds in declaration order.
enum class FieldKind { text, name, note, search, phone, digits, decimal, code, pin, email, password, url, date };

// What a kind keeps when it has a filter (`filtered` false: any text, no folding).
struct DigitsFilter {
  bool filtered = false;
  bool decimal_point = false;  // keep the first "." and drop the later ones
  const char16_t* extra = u"";  // further characters kept as they are
  bool letters = false;          // keep ASCII letters, upper-cased
};

struct FieldKindSpec {
  DigitsFilter filter;
  bool forces_ltr = false;
  bool needs_done_bar = false;
  bool obscured = false;
  bool multiline = false;
};

// The row of the kind table for `kind`.
const FieldKindSpec& field_kind_spec(FieldKind kind);

// The kind named `name` ("pin", "decimal", ...); `text` for an unknown name.
FieldKind field_kind_from_name(QStringView name);

QString fold_digits(QStringView text);

// The result of filtering one edit: the text to show and where the caret goes.
struct FilteredEdit {
  QString text;
  int caret = 0;
  bool changed = false;  // false: the edit is shown as typed, caret and selection untouched
};

// Folds `text`, keeps what `filter` allows and keeps the caret's distance from the end.
FilteredEdit filter_edit(QStringView text, int caret, const DigitsFilter& filter);

// Amount text -> minor units (see the guarantees). Only ASCII digits and "." are read; everything
// else is skipped first. Empty text gives nullopt too.
std::optional<std::int64_t> parse_minor(QStringView text);

// `parse_minor`, or 0 when the text is not taken (the field's submit and change value).
std::int64_t text_to_minor(QStringView text);

// `text_to_minor` when the text holds an ASCII digit, else nullopt (nothing typed).
std::optional<std::int64_t> amount_text_to_minor(QStringView text);

// The field's text for an amount: none or 0 -> "", whole units -> "15", otherwise "12.50".
QString minor_to_text(std::optional<std::int64_t> minor);

}  // namespace velto::ui
