/*
 * Hands the kit's plain C++ functions to QML: text and money formatting, edit filtering by field
 * kind, icon lookup, layout by window size, and hints. Most methods keep no state and only convert
 * at the edge, turning optionals and structs into strings, maps or empty values. State lives in
 * the single KeyboardDone object and in a count of living RevealScopeMark objects, which Hints
 * reads before it walks up the item tree.
 */
#include "design_system/kit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QJSEngine>

#include "design_system/colors.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/icon_names.h"
#include "design_system/input.h"
#include "design_system/responsive.h"

namespace velto::ui {

bool VeltoFormat::isArabic(const QString& language) const { return is_arabic(language); }
// The namespace is spelled out because the member hides the free function of the same name; a bare
// ltr(text) would call itself without end.
QString VeltoFormat::ltr(const QString& text) const { return velto::ui::ltr(text); }
QString VeltoFormat::quantity(qint64 qty) const { return velto::ui::quantity(qty); }
QString VeltoFormat::isolate(const QString& text) const { return velto::ui::isolate(text); }
QString VeltoFormat::line(const QStringList& parts, const QString& language) const { return line_of(parts, language); }
QString VeltoFormat::currencyLabel(const QString& code, const QString& language) const {
  return currency_label(code, language);
}
QString VeltoFormat::groupAmount(qint64 amount) const { return group_amount(amount); }
QString VeltoFormat::money(qint64 amount, const QString& currency, const QString& language, bool signed_) const {
  return velto::ui::money(amount, currency, language, signed_);
}

QVariantMap VeltoFormat::moneyParts(qint64 amount, const QString& currency, const QString& language, bool signed_) const {
  // U+2212 is the true minus sign, not the hyphen. A plus appears only when asked for and the
  // amount is above zero, so 0 has no sign either way.
  const QString sign = amount < 0 ? QString(QChar(0x2212)) : (signed_ && amount > 0 ? QStringLiteral("+") : QString());
  const QString digits = group_amount(amount);
  const QString label = currency_label(currency, language);
  const bool ar = is_arabic(language);
  // In Arabic the sign and digits go together in one left-to-right piece with a space after it,
  // and "sign" is left empty so that it is not drawn twice.
  return {{"number", ar ? velto::ui::ltr(sign + digits) + u' ' : digits},
          {"sign", ar ? QString() : sign},
          {"label", label},
          {"arabic", ar}};
}

QString VeltoFormat::elapsed(qint64 seconds, const QString& language) const { return velto::ui::elapsed(seconds, language); }
QString VeltoFormat::ratePercent(double rate) const { return rate_percent(rate); }

QVariantMap Controls::filter(const QString& kind, const QString& text, int caret) const {
  const FilteredEdit e = filter_edit(text, caret, field_kind_spec(field_kind_from_name(kind)).filter);
  return {{"text", e.text}, {"caret", e.caret}, {"changed", e.changed}};
}
QString Controls::foldDigits(const QString& text) const { return fold_digits(text); }
bool Controls::forcesLtr(const QString& kind) const { return field_kind_spec(field_kind_from_name(kind)).forces_ltr; }
bool Controls::needsDoneBar(const QString& kind) const {
  return field_kind_spec(field_kind_from_name(kind)).needs_done_bar;
}
bool Controls::obscured(const QString& kind) const { return field_kind_spec(field_kind_from_name(kind)).obscured; }

int Controls::inputHints(const QString& kind) const {
  // No default: a kind not listed falls through to the plain hint at the end, as text, name and
  // search do. Of the kinds listed, only note leaves word prediction on.
  switch (field_kind_from_name(kind)) {
    case FieldKind::phone: return Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText;
    case FieldKind::digits: return Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText;
    case FieldKind::decimal: return Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText;
    case FieldKind::code: return Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    case FieldKind::pin:
      return Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText;
    case FieldKind::email: return Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    case FieldKind::password: return Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText;
    case FieldKind::url: return Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    case FieldKind::date: return Qt::ImhDate | Qt::ImhNoPredictiveText;
    case FieldKind::note: return Qt::ImhMultiLine;
    case FieldKind::text:
    case FieldKind::name:
    case FieldKind::search: break;
  }
  return Qt::ImhNoPredictiveText;
}

// QML numbers are doubles, which hold whole amounts exactly up to 2^53.
double Controls::textToMinor(const QString& text) const { return static_cast<double>(text_to_minor(text)); }

QVariant Controls::amountTextToMinor(const QString& text) const {
  const auto v = amount_text_to_minor(text);
  // An invalid QVariant keeps "no amount" apart from an amount of 0.
  return v ? QVariant(static_cast<double>(*v)) : QVariant();
}

QString Controls::minorToText(const QVariant& minor) const {
  if (!minor.isValid() || minor.isNull()) return minor_to_text(std::nullopt);
  // The cast drops a fraction: 12.9 becomes 12.
  return minor_to_text(static_cast<std::int64_t>(minor.toDouble()));
}

QString Icons::glyphFor(const QString& name) const {
  auto g = glyph_for_icon(name);
  // A built-in glyph named as the kit names it ("checkCircle") where no icon of the font has that
  // name: drawn, not left out as an unknown name.
  if (!g && !icon_font_code_point(name, false)) g = glyph_from_name(name);
  return g ? QString::fromLatin1(glyph_name(*g)) : QString();
}

QString Icons::fontCharFor(const QString& name, bool rtl) const {
  // A name with a glyph of its own gets no font character. As glyphFor turns to its fallback only
  // when the font lacks the name, at most one of the two answers for a name when rtl is false.
  if (glyph_for_icon(name)) return {};
  const auto cp = icon_font_code_point(name, rtl);
  if (!cp) return {};
  const char32_t c = *cp;
  // Built from the whole code point, since one above U+FFFF needs two QChars.
  return QString::fromUcs4(&c, 1);
}

bool VeltoLayout::isPhone(double w, double h) const { return layout_from_size({w, h}) == LayoutClass::phone; }
double VeltoLayout::gutter(double w, double h) const { return layout_gutter(layout_from_size({w, h})); }
QString VeltoLayout::room(double w, double h) const { return room_text(room_from_size({w, h})); }
double VeltoLayout::cartColumnWidth(double w, double h) const { return cart_column_width(room_from_size({w, h})); }

KeyboardDone::KeyboardDone() {
  if (auto* im = QGuiApplication::inputMethod()) {
    connect(im, &QInputMethod::keyboardRectangleChanged, this, &KeyboardDone::keyboardInsetChanged);
  }
}

KeyboardDone* KeyboardDone::instance() {
  // Made on first use and never deleted, so the pointer stays good for the whole run.
  static KeyboardDone* k = new KeyboardDone;
  return k;
}

KeyboardDone* KeyboardDone::create(QQmlEngine*, QJSEngine*) {
  // Without this the QML engine could take ownership and delete the object that C++ callers of
  // instance() still hold.
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void KeyboardDone::set(QQuickItem* item) {
  if (node_ == item) return;
  node_ = item;
  emit nodeChanged();
}

void KeyboardDone::release(QQuickItem* item) {
  // Only the item now held can let go. If B is set before A releases, A's late call changes
  // nothing and B stays.
  if (node_ == item && item != nullptr) set(nullptr);
}

void KeyboardDone::setLabel(const QString& l) {
  if (l == label_) return;
  label_ = l;
  emit labelChanged();
}

double KeyboardDone::keyboardInset() const {
  // An override of 0 or more replaces the platform's height, so 0 stands for a closed keyboard; a
  // negative value gives the platform its say again.
  if (inset_override_ >= 0) return inset_override_;
  auto* im = QGuiApplication::inputMethod();
  return im ? im->keyboardRectangle().height() : 0;
}

void KeyboardDone::setKeyboardInset(double v) {
  inset_override_ = v;
  emit keyboardInsetChanged();
}

QColor VeltoBrandColors::satelliteFor(const QColor& color) const {
  return QColor::fromRgba(satellite_for(color.rgba()));
}

namespace {
// The UI's objects live on the GUI thread alone.
int reveal_scopes_alive = 0;
}  // namespace

// The count must rise and fall in pairs, also when a parent deletes the mark; revealScopeAt finds
// nothing while it is 0.
RevealScopeMark::RevealScopeMark(QObject* parent) : QObject(parent) { ++reveal_scopes_alive; }

RevealScopeMark::~RevealScopeMark() { --reveal_scopes_alive; }

int RevealScopeMark::alive() { return reveal_scopes_alive; }

QQuickItem* Hints::revealScopeAt(QQuickItem* item) const {
  // Spares the walk when no mark lives. An item that has the property is therefore found only
  // while at least one RevealScopeMark exists.
  if (RevealScopeMark::alive() == 0) return nullptr;
  // Starts at the parent, so an item is never its own scope; the nearest one above wins, and a
  // null item gives null.
  for (QQuickItem* p = item ? item->parentItem() : nullptr; p != nullptr; p = p->parentItem()) {
    if (p->property("veltoRevealHintsScope").toBool()) return p;
  }
  return nullptr;
}

double Hints::advance(const QFont& font, const QString& text) const {
  return QFontMetricsF(font).horizontalAdvance(text);
}

bool Hints::enabledAt(QQuickItem* item) const {
  // Starts at the item itself, unlike revealScopeAt. One holding scope anywhere up the chain turns
  // hints off, and a null item counts as enabled.
  for (QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    if (p->property("veltoHoldHintsScope").toBool()) return false;
  }
  return true;
}

}  // namespace velto::ui
