// Error texts: which text each error shows, with a `tr` that answers "<key>", and UiText's value
// semantics.
#include <gtest/gtest.h>

#include <QSet>

#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/ui_text.h"

namespace velto::ui::core_bridge {
namespace {

using testing::key_text;

QString shown(const VeltoError& e) { return human_message(e, &key_text); }
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(HumanMessageTest, TheKnownMessagesShowTheirKeys) {
  const std::pair<const char*, const char*> table[] = {
      {"This item works out to less than nothing. Check its price and its extras.", "checkout.negative_line"},
      {"This order works out to less than nothing, so it can't be rung up. Check the prices and the extras.",
       "checkout.negative_order"},
      {"not signed in", "err.not_signed_in"},
      {"session has no org", "err.session_no_org"},
      {"this bill is not on this device yet", "err.bill_not_here"},
      {"token expired", "err.session_expired"},
      {"wrong pin", "err.wrong_pin"},
      {"activation code not valid", "err.activation_code_invalid"},
      {"this PIN belongs to more than one person", "err.pin_not_unique"},
      {"This PIN belongs to more than one person. Ask a manager for a new PIN.", "err.pin_not_unique"},
      {"PIN not recognized.", "err.wrong_pin"},
      {"blocked before reaching the Velto server (403 without a Velto answer)", "err.blocked_upstream"},
      {"no offline bundle cached \xE2\x80\x94 sign in online once first", "err.no_offline_bundle"},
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
      {"table is taken", "err.table_taken"},
      {"both tables are empty", "err.move_both_empty"},
      {"table needs clearing first", "err.move_dirty"},
      {"table is held for a booking", "err.move_booked"},
      {"pick two different tables", "err.move_same"},
      {"this party already has a waiting transfer", "err.transfer_waiting"},
      {"no bill to attach to", "err.no_bill_to_attach"},
      {"the floor changed \xE2\x80\x94 nothing was moved", "err.floor_changed"},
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
      {"required \xE2\x80\x94 an override with no reason is indistinguishable from a mistake",
       "till.opening_reason_required"},
      {"amount cannot be negative", "err.amount_negative"},
      {"bad shift id", "err.bad_shift"},
      {"session has no branch", "err.session_no_branch"},
      {"no open till", "err.no_shift"},
      {"no till", "err.no_shift"},
      {"pick who took the cash", "err.advance_person"},
      {"enter your PIN", "err.enter_pin"},
      {"this till is not on this device yet", "err.till_not_here"},
  };
  ASSERT_EQ(std::size(table), 74u);
  for (const auto& [message, key] : table) {
    EXPECT_EQ(shown(VeltoError::internal(s(message))), key_text(s(key))) << message;
  }
  // A refusal of a field shows the known message's text, never "<field> <detail>".
  EXPECT_EQ(shown(VeltoError::validation(s("table_id"), s("table is not in this branch"))),
            key_text(s("err.table_not_in_branch")));
  EXPECT_EQ(shown(VeltoError::validation(s("draft"), s("held order is already completed"))),
            key_text(s("err.held_completed")));
  // The floor's refusals that name a bill, a held order's state or a transfer's: known by their
  // start, the name or state never shown in English; a whole known message still wins.
  const std::pair<VeltoError, const char*> floor_refusals[] = {
      {VeltoError::validation(s("table_id"), s("table is taken by Bill h2")), "err.table_taken"},
      {VeltoError::validation(s("table_id"), s("table is taken by another order")), "err.table_taken"},
      {VeltoError::validation(s("table_id"), s("table is taken")), "err.table_taken"},
      {VeltoError::validation(s("draft"), s("held order is already parked")), "err.parked_gone"},
      {VeltoError::validation(s("draft"), s("held order is already discarded")), "err.held_discarded"},
      {VeltoError::validation(s("ticket_id"), s("no bill to attach to")), "err.no_bill_to_attach"},
      {VeltoError::validation(s("transfer"), s("transfer is already done")), "err.transfer_gone"},
      {VeltoError::validation(s(""), s("the floor changed \xE2\x80\x94 nothing was moved")), "err.floor_changed"},
  };
  for (const auto& [error, key] : floor_refusals) EXPECT_EQ(shown(error), key_text(s(key))) << key;
  // The charge's refusals of a field, as the core sends them: the catalog's text, never the English
  // "<field> <detail>"; the split's figures are part of its message, so it is known by its start.
  const std::pair<VeltoError, const char*> charge_refusals[] = {
      {VeltoError::validation(s("amount_tendered"), s("amount cannot be negative")), "err.amount_negative"},
      {VeltoError::validation(s("till_id"), s("bad shift id")), "err.bad_shift"},
      {VeltoError::validation(s("branch_id"), s("session has no branch")), "err.session_no_branch"},
      {VeltoError::validation(s("splits"), s("split payments (900) must sum to the total (1000)")), "err.split_mismatch"},
      {VeltoError::validation(s("splits"), s("split payments (0) must sum to the total (-5)")), "err.split_mismatch"},
      // The discounts' refusals: never "discount id unknown discount".
      {VeltoError::validation(s("discount_id"), s("unknown discount")), "err.unknown_discount"},
      {VeltoError::validation(s("kind"), s("unknown discount kind")), "err.unknown_discount_kind"},
      {VeltoError::validation(s("discount"), s("this bill carries no discount")), "err.bill_no_discount"},
  };
  for (const auto& [error, key] : charge_refusals) EXPECT_EQ(shown(error), key_text(s(key))) << key;
  // A prefix only at the start: the same words later in a message are not the split's refusal.
  EXPECT_EQ(shown(VeltoError::internal(s("the split payments (900) failed"))), s("the split payments (900) failed"));
  // The till's refusals as the core sends them, field and all: never "till no open till".
  EXPECT_EQ(shown(VeltoError::validation(s("till"), s("no open till"))), key_text(s("err.no_shift")));
  EXPECT_EQ(shown(VeltoError::validation(s("pin"), s("enter your PIN"))), key_text(s("err.enter_pin")));
  // A refund's refusals of its sale and its amount: the text alone, not "order id ..." / "amount ...".
  EXPECT_EQ(shown(VeltoError::validation(s("order_id"), s("This sale is already voided."))),
            key_text(s("history.void_cannot_voided")));
  EXPECT_EQ(shown(VeltoError::validation(s("amount"), s("That is more than is left to refund."))),
            key_text(s("history.refund_over")));
  EXPECT_EQ(shown(VeltoError::validation(s("note"), s("say why: a note is required when the reason is other"))),
            key_text(s("history.reason_note_required")));
  // Matched whole, case-sensitive, untrimmed; a hyphen is not the em dash.
  for (const char* unknown : {" not signed in", "not signed in ", "Not signed in",
                              "no offline bundle cached - sign in online once first"}) {
    EXPECT_EQ(shown(VeltoError::internal(s(unknown))), s(unknown));
  }
}

TEST(HumanMessageTest, EachKindHasItsRule) {
  struct Case {
    VeltoError error;
    QString text;
  } cases[] = {
      // offline: only a known detail shows; any other, empty included, the offline text.
      {VeltoError::offline(s("no offline bundle cached \xE2\x80\x94 sign in online once first")),
       key_text(QStringLiteral("err.no_offline_bundle"))},
      {VeltoError::offline(QStringLiteral("connect: refused")), key_text(QStringLiteral("err.offline_no_setup"))},
      {VeltoError::offline(QString()), key_text(QStringLiteral("err.offline_no_setup"))},
      {VeltoError::unauthenticated(QStringLiteral("not signed in")), key_text(QStringLiteral("err.not_signed_in"))},
      {VeltoError::unauthenticated(QStringLiteral("  ")), key_text(QStringLiteral("err.generic"))},
      // validation: a known detail whatever the field; a blank field passes the detail through.
      {VeltoError::validation(QStringLiteral("amount_minor"), QStringLiteral("must be greater than zero")),
       key_text(QStringLiteral("err.amount_zero"))},
      {VeltoError::validation(QString(), QString()), key_text(QStringLiteral("err.generic"))},
      {VeltoError::validation(QString(), s("\xD8\xA7\xD8\xB0\xD9\x83\xD8\xB1 \xD8\xA7\xD9\x84\xD8\xB3\xD8\xA8\xD8\xA8")),
       s("\xD8\xA7\xD8\xB0\xD9\x83\xD8\xB1 \xD8\xA7\xD9\x84\xD8\xB3\xD8\xA8\xD8\xA8")},
      {VeltoError::validation(QStringLiteral("opening_cash_minor"), QStringLiteral("too big")),
       QStringLiteral("opening cash minor too big")},
      // server: the PIN wait with its seconds; the code is case-sensitive.
      {VeltoError::server(429, QStringLiteral("PIN_THROTTLED"), QStringLiteral("30")),
       QStringLiteral("<login.pin_wait>")},
      {VeltoError::server(429, QStringLiteral("pin_throttled"), QStringLiteral("30")), QStringLiteral("30")},
      {VeltoError::server(500, QStringLiteral("X"), QString()), key_text(QStringLiteral("err.generic"))},
      {VeltoError::transient(QStringLiteral("timeout")), key_text(QStringLiteral("err.network"))},
      // forbidden: a ready-made action for deals, refusal codes and translated reasons.
      {VeltoError::forbidden(QStringLiteral("deal"), QStringLiteral("Deals are off today")),
       QStringLiteral("Deals are off today")},
      {VeltoError::forbidden(QStringLiteral("deal"), QStringLiteral("  ")), key_text(QStringLiteral("err.not_allowed"))},
      {VeltoError::forbidden(QStringLiteral("PIN_THROTTLED"), QStringLiteral("Wait")), QStringLiteral("Wait")},
      {VeltoError::forbidden(QStringLiteral("S"), QStringLiteral("Wait")), key_text(QStringLiteral("err.not_allowed"))},
      {VeltoError::forbidden(QStringLiteral("orders"), QStringLiteral("void")),
       key_text(QStringLiteral("err.not_allowed"))},
      {VeltoError::forbidden(QStringLiteral("staff_drink"), s("\xD9\x84\xD8\xA7")), s("\xD9\x84\xD8\xA7")},
      {VeltoError::forbidden(QStringLiteral("till"), QStringLiteral("Count the drawer blind.")),
       QStringLiteral("Count the drawer blind.")},
      {VeltoError::forbidden(QStringLiteral("approval"), QStringLiteral("")), key_text(QStringLiteral("err.not_allowed"))},
      {VeltoError::internal(QStringLiteral("disk full")), QStringLiteral("disk full")},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.error), c.text) << c.error.text_form().toStdString();
  // The placeholder takes the detail.
  auto wait_tr = [](const QString& key) {
    return key == QLatin1String("login.pin_wait") ? QStringLiteral("Try again in {seconds}s ({seconds})") : key;
  };
  EXPECT_EQ(human_message(VeltoError::server(429, QStringLiteral("PIN_THROTTLED"), QStringLiteral("30")), wait_tr),
            QStringLiteral("Try again in 30s (30)"));
}

// The core refuses a new customer's name or phone with the catalog's text in the language in force:
// it stands alone, in Arabic as in English; a detail of the same field that is not one keeps it.
TEST(HumanMessageTest, ACustomersTranslatedRefusalStandsWithoutItsField) {
  const QHash<QString, QString> ar{{s("customers.name_required"), s("\u0623\u062f\u062e\u0644 \u0627\u0633\u0645 \u0627\u0644\u0639\u0645\u064a\u0644")},
                                   {s("customers.phone_invalid"), s("\u0631\u0642\u0645 \u0627\u0644\u0647\u0627\u062a\u0641 \u063a\u064a\u0631 \u0635\u062d\u064a\u062d")}};
  const QHash<QString, QString> en{{s("customers.name_required"), s("Enter the customer's name")},
                                   {s("customers.phone_invalid"), s("That does not look like a phone number")}};
  for (const auto* language : {&ar, &en}) {
    const Translate tr = [language](const QString& key) { return language->value(key, key); };
    const QString name = tr(s("customers.name_required")), phone = tr(s("customers.phone_invalid"));
    EXPECT_EQ(human_message(VeltoError::validation(s("name"), name), tr), name);
    EXPECT_EQ(human_message(VeltoError::validation(s("phone"), phone), tr), phone);
    EXPECT_EQ(human_message(VeltoError::validation(s("name"), s("too long")), tr), s("name too long"));
  }
}

TEST(UiTextTest, ValueSemanticsAndResolution) {
  EXPECT_EQ(UiText::of_key(QStringLiteral("sync.retry")).text_form(), QStringLiteral("UiText(sync.retry)"));
  EXPECT_EQ(UiText::of_literal(QStringLiteral("Hi")).text_form(), QStringLiteral("UiText(Hi)"));
  EXPECT_EQ(UiText::of_error(VeltoError::offline(QStringLiteral("x"))).text_form(),
            QStringLiteral("UiText(VeltoError.offline(detail: x))"));
  EXPECT_EQ(UiText::of_key(QStringLiteral("a")), UiText::of_key(QStringLiteral("a")));
  EXPECT_NE(UiText::of_key(QStringLiteral("a")), UiText::of_literal(QStringLiteral("a")));
  EXPECT_NE(UiText::of_error(VeltoError::offline(QStringLiteral("a"))),
            UiText::of_error(VeltoError::transient(QStringLiteral("a"))));
  QSet<UiText> set{UiText::of_key(QStringLiteral("a")), UiText::of_key(QStringLiteral("a")),
                   UiText::of_literal(QStringLiteral("a"))};
  EXPECT_EQ(set.size(), 2);

  EXPECT_EQ(UiText::of_key(QStringLiteral("sync.retry")).resolve(&key_text), QStringLiteral("<sync.retry>"));
  EXPECT_EQ(UiText::of_error(VeltoError::transient(QString())).resolve(&key_text), QStringLiteral("<err.network>"));
  EXPECT_EQ(UiText::of_literal(QStringLiteral("as is")).resolve(&key_text), QStringLiteral("as is"));
  EXPECT_EQ(UiText().resolve(&key_text), QString());
  EXPECT_EQ(UiText().text_form(), QStringLiteral("UiText()"));
}

}  // namespace
}  // namespace velto::ui::core_bridge
