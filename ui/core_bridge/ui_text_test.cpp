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
  // Every message of the product's table shows its key's text, whatever error carries it.
  ASSERT_FALSE(known_messages().isEmpty());
  for (auto it = known_messages().cbegin(); it != known_messages().cend(); ++it) {
    EXPECT_EQ(shown(VeltoError::internal(it.key())), key_text(it.value())) << qPrintable(it.key());
    EXPECT_EQ(shown(VeltoError::validation(s("field"), it.key())), key_text(it.value())) << qPrintable(it.key());
  }
  // A few of them as staff meet them.
  EXPECT_EQ(shown(VeltoError::internal(s("PIN not recognized."))), key_text(s("err.wrong_pin")));
  EXPECT_EQ(shown(VeltoError::internal(s("no open till"))), key_text(s("err.no_shift")));
  EXPECT_EQ(shown(VeltoError::internal(s("the floor changed \xE2\x80\x94 nothing was moved"))),
            key_text(s("err.floor_changed")));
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

// The store's refusals as the core sends them for a charge, a park or a close on a full or
// read-only disk (core/store/store_test.cpp has the core's words): what happened and what to do,
// never SQLite's English (the frame's road, which hides any other internal detail, is the park's
// in ui/order/held_orders_test.cpp). A server's words are not the terminal's disk.
TEST(HumanMessageTest, AFullOrReadOnlyStoreSaysWhatHappenedAndWhatToDo) {
  const std::pair<VeltoError, const char*> cases[] = {
      {VeltoError::internal(s("db: database or disk is full")), "err.storage_full"},
      {VeltoError::internal(s("commit: db: database or disk is full")), "err.storage_full"},
      {VeltoError::internal(s("db: attempt to write a readonly database")), "err.storage_read_only"},
  };
  for (const auto& [error, key] : cases) {
    EXPECT_EQ(storage_refusal_key(error), s(key)) << qPrintable(error.detail);
    EXPECT_EQ(shown(error), key_text(s(key))) << qPrintable(error.detail);
    EXPECT_EQ(UiText::of_error(error).resolve(&key_text), key_text(s(key)));
  }
  for (const VeltoError& other : {VeltoError::internal(s("db: disk I/O error")), VeltoError::internal(s("disk full")),
                                  VeltoError::server(500, s("STATE"), s("db: database or disk is full")),
                                  VeltoError::validation(s("note"), s("database or disk is full"))}) {
    EXPECT_TRUE(storage_refusal_key(other).isEmpty()) << qPrintable(other.text_form());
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

// The core refuses a new customer's name or phone, or the void of a sale with refunds, with the
// catalog's text in the language in force: it stands alone, in Arabic as in English; a detail of the
// same field that is not one keeps the field.
TEST(HumanMessageTest, ARefusalTheCoreWordedStandsWithoutItsField) {
  const QHash<QString, QString> ar{
      {s("customers.name_required"), s("\u0623\u062f\u062e\u0644 \u0627\u0633\u0645 \u0627\u0644\u0639\u0645\u064a\u0644")},
      {s("customers.phone_invalid"), s("\u0631\u0642\u0645 \u0627\u0644\u0647\u0627\u062a\u0641 \u063a\u064a\u0631 \u0635\u062d\u064a\u062d")},
      {s("history.void_cannot_refunded"), s("\u0639\u0644\u0649 \u0647\u0630\u0647 \u0627\u0644\u0639\u0645\u0644\u064a\u0629 \u0627\u0633\u062a\u0631\u062f\u0627\u062f\u0627\u062a")}};
  const QHash<QString, QString> en{{s("customers.name_required"), s("Enter the customer's name")},
                                   {s("customers.phone_invalid"), s("That does not look like a phone number")},
                                   {s("history.void_cannot_refunded"), s("This sale has refunds; refund what is left instead of voiding it.")}};
  for (const auto* language : {&ar, &en}) {
    const Translate tr = [language](const QString& key) { return language->value(key, key); };
    const struct {
      const char* field;
      const char* key;
    } worded[] = {{"name", "customers.name_required"}, {"phone", "customers.phone_invalid"}, {"order_id", "history.void_cannot_refunded"}};
    for (const auto& w : worded) {
      const QString text = tr(QLatin1String(w.key));
      EXPECT_EQ(human_message(VeltoError::validation(QLatin1String(w.field), text), tr), text) << w.key;
    }
    EXPECT_EQ(human_message(VeltoError::validation(s("name"), s("too long")), tr), s("name too long"));
    EXPECT_EQ(human_message(VeltoError::validation(s("order_id"), s("no such sale")), tr), s("order id no such sale"));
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
