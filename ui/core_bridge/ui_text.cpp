/*
 * Turns errors and catalog keys into the words shown on screen. UiText::resolve picks the key, the
 * error or the literal; an error goes through human_message, which chooses by kind which part of
 * it may be shown. Most kinds end in text_or, which swaps a known English message for its catalog
 * text through known_message_key and lets an unknown one through unchanged. The translation
 * function is passed in by the caller, so nothing here stores a language. The only shared state is
 * a lookup table and a pattern, both built on first use and constant afterwards.
 */
#include "core_bridge/ui_text.h"

#include <QHash>
#include <QRegularExpression>

namespace velto::ui::core_bridge {

namespace {

// Pairs a text to look for with its catalog key. The array decides how the text is matched: whole
// in kKnownMessages, at the start in kKnownPrefixes, anywhere in kStorageRefusals. In all three
// the match is case-sensitive, so a change of wording at the source needs the same change here, or
// the raw English is shown.
struct Known {
  const char* message;
  const char* key;
};

// The fixed English messages of the core and the server, matched whole.
constexpr Known kKnownMessages[] = {
    {"This item works out to less than nothing. Check its price and its extras.", "checkout.negative_line"},
    {"This order works out to less than nothing, so it can't be rung up. Check the prices and the extras.",
     "checkout.negative_order"},
    {"not signed in", "err.not_signed_in"},
    {"session has no org", "err.session_no_org"},
    {"token expired", "err.session_expired"},
    {"wrong pin", "err.wrong_pin"},
    {"activation code not valid", "err.activation_code_invalid"},
    {"this PIN belongs to more than one person", "err.pin_not_unique"},
    {"This PIN belongs to more than one person. Ask a manager for a new PIN.", "err.pin_not_unique"},
    {"PIN not recognized.", "err.wrong_pin"},
    {"blocked before reaching the Velto server (403 without a Velto answer)", "err.blocked_upstream"},
    {"no offline bundle cached \u2014 sign in online once first", "err.no_offline_bundle"},
    {"cart is empty", "err.cart_empty"},
    {"no open shift", "err.no_shift"},
    {"no shift", "err.no_shift"},
    {"held order is being edited on another till", "err.held_elsewhere"},
    {"unknown item", "err.unknown_item"},
    {"This line's total is too large. Check its quantity and its prices.", "err.line_too_large"},
    {"the cart still holds a sale", "err.cart_holds_sale"},
    {"that table's cart still holds a sale", "err.table_cart_holds_sale"},
    {"that held order is open in another cart", "err.held_open_elsewhere"},
    {"held order is already completed", "err.held_completed"},
    {"held order is already discarded", "err.held_discarded"},
    {"table is not in this branch", "err.table_not_in_branch"},
    {"held order not found", "err.parked_gone"},
    {"this bill is not on this device yet", "err.bill_not_here"},
    {"this bill is already charged", "err.bill_already_charged"},
    {"no such parked order", "err.parked_gone"},
    {"that line is no longer in the cart", "err.line_gone"},
    {"unknown payment method", "err.unknown_payment"},
    {"payment method not available here", "err.payment_method_unavailable"},
    {"scan a card or type a phone number", "err.scan_or_phone"},
    {"a reward can only be redeemed online", "loyalty.reward_offline"},
    {"a staff drink cannot also be taken as a reward", "staff_pool.not_a_reward"},
    {"Rewards can't be used inside a combo.", "combo.reward"},
    {"This item is in a deal, so it can't also be a reward.", "deal.reward"},
    {"A staff drink can't be part of a combo.", "combo.staff_drink"},
    {"This item is in a deal. Remove the deal before making it a staff drink.", "deal.staff_drink"},
    {"no order to add points to", "err.no_order_points"},
    {"No member has that card or phone number.", "loyalty.not_identified"},
    {"This sale has a refund or was voided, so it can't earn points.", "loyalty.sale_not_earning"},
    {"table is taken", "err.table_taken"},
    {"both tables are empty", "err.move_both_empty"},
    {"table needs clearing first", "err.move_dirty"},
    {"table is held for a booking", "err.move_booked"},
    {"pick two different tables", "err.move_same"},
    {"this party already has a waiting transfer", "err.transfer_waiting"},
    {"no bill to attach to", "err.no_bill_to_attach"},
    {"the floor changed \u2014 nothing was moved", "err.floor_changed"},
    {"this booking was already seated at another table", "err.booking_seated_elsewhere"},
    {"transfer not found", "err.transfer_gone"},
    {"table is not in the section the party asked for", "err.transfer_other_table"},
    {"the party asked for a different table", "err.transfer_other_table"},
    {"a transfer needs a target section or table", "err.transfer_target"},
    {"no printer configured for this device", "printing.no_printer"},
    {"a note is required for cash movements", "err.cash_note"},
    {"amount cannot be zero", "err.amount_zero"},
    {"must be greater than zero", "err.amount_zero"},
    {"amount is out of range", "err.amount_range"},
    {"a refund is cash leaving a drawer; open a shift first", "history.refund_needs_shift"},
    {"a refund names a SYNCED sale; a queued one has no server id yet", "err.refund_queued"},
    {"This sale is already voided.", "history.void_cannot_voided"},
    {"That is more than is left to refund.", "history.refund_over"},
    {"say why: a note is required when the reason is other", "history.reason_note_required"},
    {"that item is not on this sale", "history.refund_line_gone"},
    {"fewer of that item are left to refund", "history.refund_line_over"},
    {"a refund gives back at least 1", "err.amount_zero"},
    {"the open shift has no server id", "history.refund_shift_unsynced"},
    {"required \u2014 an override with no reason is indistinguishable from a mistake", "till.opening_reason_required"},
    {"amount cannot be negative", "err.amount_negative"},
    {"bad shift id", "err.bad_shift"},
    {"session has no branch", "err.session_no_branch"},
    {"no open till", "err.no_shift"},
    {"no till", "err.no_shift"},
    {"pick who took the cash", "err.advance_person"},
    {"enter your PIN", "err.enter_pin"},
    {"this till is not on this device yet", "err.till_not_here"},
    {"unknown discount", "err.unknown_discount"},
    {"unknown discount kind", "err.unknown_discount_kind"},
    {"this bill carries no discount", "err.bill_no_discount"},
};

// The English messages that start with a fixed text and go on with figures the core writes in.
constexpr Known kKnownPrefixes[] = {
    {"split payments (", "err.split_mismatch"},
    {"table is taken by ", "err.table_taken"},
    {"held order is already ", "err.parked_gone"},
    {"transfer is already ", "err.transfer_gone"},
};

// The store's refusals no retry mends, by SQLite's own words, anywhere in an internal detail.
constexpr Known kStorageRefusals[] = {
    {"database or disk is full", "err.storage_full"},
    {"attempt to write a readonly database", "err.storage_read_only"},
};

// Built once, on the first call, and then only read; the language initializes a function's static
// once even when threads race. The reference stays valid until the program ends.
const QHash<QString, QString>& message_table() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    // Messages are read as UTF-8 because some hold a long dash, while the keys are plain ASCII.
    // Inserting a message twice would keep the later key.
    for (const Known& k : kKnownMessages) t.insert(QString::fromUtf8(k.message), QString::fromLatin1(k.key));
    return t;
  }();
  return table;
}

// Spaces alone count as blank, so such a detail gets the generic text and not an empty-looking
// message.
bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// A refusal whose resource is a code (capitals, digits, underscores) carries a ready message.
bool coded(const QString& resource) {
  // The pattern needs at least two characters, so "A" is no code while "A1" is.
  static const QRegularExpression pattern(QStringLiteral("^[A-Z][A-Z0-9_]+$"));
  // In this pattern $ also matches just before a final line break, so "NO_SALE" followed by one
  // would pass without the second test.
  return pattern.match(resource).hasMatch() && !resource.contains(QLatin1Char('\n'));
}

// Resources whose refusals carry a reason the core already translated as their action.
bool translated_refusal(const QString& resource) {
  return resource == QLatin1String("deal") || resource == QLatin1String("approval") ||
         resource == QLatin1String("staff_drink") || resource == QLatin1String("waste") ||
         resource == QLatin1String("till");
}

// Refusals of a field whose detail the core wrote in the catalog's words of the language in force
// (a customer's empty name, an unusable phone, a void of a sale with refunds): the text stands
// alone, with no field before it.
constexpr const char* kTranslatedValidations[] = {"customers.name_required", "customers.phone_invalid",
                                                  "history.void_cannot_refunded"};

// Compares the detail with the catalog's current text, so it matches only when tr answers in the
// language the core wrote the detail in.
bool translated_validation(const QString& detail, const Translate& tr) {
  for (const char* key : kTranslatedValidations) {
    if (detail == tr(QLatin1String(key))) return true;
  }
  return false;
}

// The common last step for a detail. A blank message has to be caught first, because
// known_message_key finds no key for it and it would be returned as it is.
QString text_or(const QString& message, const Translate& tr) {
  if (blank(message)) return tr(QStringLiteral("err.generic"));
  const QString key = known_message_key(message);
  if (!key.isEmpty()) return tr(key);
  return message;
}

}  // namespace

const QHash<QString, QString>& known_messages() { return message_table(); }

// Looks for SQLite's words anywhere in the detail, since other text may stand around them: "save:
// database or disk is full" gives "err.storage_full". Other kinds of error get an empty key even
// when their detail holds the same words.
QString storage_refusal_key(const VeltoError& error) {
  if (error.kind != VeltoError::Kind::Internal) return {};
  for (const Known& k : kStorageRefusals) {
    if (error.detail.contains(QLatin1String(k.message))) return QString::fromLatin1(k.key);
  }
  return {};
}

// Whole messages go before prefixes, because some match both ways. "held order is already
// completed" is in the table and gives "err.held_completed"; "held order is already merged" is
// not, so its start gives "err.parked_gone". An empty result means unknown, which callers test
// with isEmpty.
QString known_message_key(const QString& message) {
  const QString whole = known_messages().value(message);
  if (!whole.isEmpty()) return whole;
  for (const Known& k : kKnownPrefixes) {
    if (message.startsWith(QLatin1String(k.message))) return QString::fromLatin1(k.key);
  }
  return {};
}

// Decides for each kind whether the detail may be shown, must be translated or stays hidden.
// Transient errors and unlisted refusals get a fixed text, so their details never reach the screen
// from here.
QString human_message(const VeltoError& e, const Translate& tr) {
  using Kind = VeltoError::Kind;
  switch (e.kind) {
    case Kind::Offline:
      // An offline detail is shown only through a known key; any other one gives way to the fixed
      // text, where text_or alone would have shown it raw.
      if (!known_message_key(e.detail).isEmpty()) return text_or(e.detail, tr);
      return tr(QStringLiteral("err.offline_no_setup"));
    case Kind::Unauthenticated:
      return text_or(e.detail, tr);
    case Kind::Validation:
      // These details are full sentences or have a catalog text of their own, so putting the field
      // in front would spoil them and, for a known one, break the whole match. "amount cannot be
      // negative" on any field gives the text of "err.amount_negative".
      if (blank(e.field) || !known_message_key(e.detail).isEmpty() || translated_validation(e.detail, tr)) {
        return text_or(e.detail, tr);
      }
      // The field is copied because replace edits in place and the error is const. Field
      // "opening_cash" with detail "is too low" becomes "opening cash is too low". The joined text
      // goes through text_or again, so it can still match a known message as a whole.
      return text_or(QString(e.field).replace(QLatin1Char('_'), QLatin1Char(' ')) + QLatin1Char(' ') + e.detail, tr);
    case Kind::Server:
      if (e.code == QLatin1String("PIN_THROTTLED")) {
        // The detail is put in as it stands, so it has to be the bare number: with detail "30",
        // the words "{seconds} s" become "30 s". A catalog text without the placeholder is shown
        // unchanged.
        return tr(QStringLiteral("login.pin_wait")).replace(QLatin1String("{seconds}"), e.detail);
      }
      return text_or(e.detail, tr);
    case Kind::Transient:
      return tr(QStringLiteral("err.network"));
    case Kind::Forbidden:
      // The action is shown word for word only when the resource marks it as text meant for
      // reading. For other resources, or a blank action, the general refusal is shown and the
      // action is left out.
      if (!blank(e.action) && (translated_refusal(e.resource) || coded(e.resource))) return e.action;
      return tr(QStringLiteral("err.not_allowed"));
    case Kind::Internal:
      // Comes before text_or, which does not know these words inside a longer detail and would
      // show the database's own message.
      if (const QString storage = storage_refusal_key(e); !storage.isEmpty()) return tr(storage);
      return text_or(e.detail, tr);
  }
  // Reached only by a kind outside the listed values, such as one cast from a number.
  return tr(QStringLiteral("err.generic"));
}

// Takes the first member that is set, even if its string is empty: an empty key still goes to tr
// and does not fall through to the error or the literal. A text with nothing set gives an empty
// string.
QString UiText::resolve(const Translate& tr) const {
  if (key) return tr(*key);
  if (error) return human_message(*error, tr);
  return literal.value_or(QString());
}

// Tests the members in the same order as resolve, so it names the one that would be shown. It
// needs no translation, and an error appears in its own text form, not as its human message.
QString UiText::text_form() const {
  QString inner;
  if (key) {
    inner = *key;
  } else if (error) {
    inner = error->text_form();
  } else if (literal) {
    inner = *literal;
  }
  return QStringLiteral("UiText(%1)").arg(inner);
}

// The has_value flags keep an unset member apart from one set to an empty string, which operator==
// also treats as different. The error is hashed through its text form, so errors that read alike
// share a hash and operator== has to tell them apart.
size_t qHash(const UiText& t, size_t seed) {
  return qHashMulti(seed, t.key.value_or(QString()), t.key.has_value(),
                    t.error ? t.error->text_form() : QString(), t.error.has_value(), t.literal.value_or(QString()),
                    t.literal.has_value());
}

}  // namespace velto::ui::core_bridge
