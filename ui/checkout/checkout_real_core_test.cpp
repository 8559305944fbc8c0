// The checkout through the real libvelto_core.so on a temporary store, the generated catalog served
// by the fake cloud, a till open: the core's tender and split arithmetic as the model asks for it,
// the quick tenders, a walk-in sale charged with the exact cash whose receipt and drawer kick
// reach a printer stand-in on 127.0.0.1, a cart discount over the teller's limit approved with
// a manager's PIN (the manager in the offline staff list and the synced staff rows), a sale with a
// customer named on its order, an online order's customer sent to the service after it was
// finalised, and points given from the done card to the member's balance.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "checkout/cart_discount_sheet.h"
#include "checkout/checkout_notifier.h"
#include "checkout/customer_sheet.h"
#include "checkout/done_sale.h"
#include "checkout/receipt_paper.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_printer.h"
#include "real_core.h"
#include "testing/argon2_phc.h"
#include "testing/printer_sink.h"
#endif

namespace velto::ui::checkout {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
namespace cb = core_bridge;
using ::velto::ui::testing::CorePrinter;
using ::velto::ui::testing::RealCore;

using ::velto::ui::testing::settle_until;

class CheckoutRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(real.start().valid());
    serve_before_sign_in();
    ASSERT_TRUE(real.sign_in("teller", R"([{"resource":"tills","action":"create","granted":true},)"
                                       R"({"resource":"payments","action":"create","granted":true},)"
                                       R"({"resource":"orders","action":"create","granted":true},)"
                                       R"({"resource":"customers","action":"create","granted":true},)"
                                       R"({"resource":"customers","action":"attach","granted":true}])"))
        << real.last_error().toStdString();
    const velto::testing::CatalogShape shape = velto::testing::plain_menu(4);
    ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(shape))) << real.last_error().toStdString();
    auto opened = cb::api::open_till(real.core(), 0, std::nullopt);
    ASSERT_TRUE(settle_until([&] { return opened.isFinished(); }));
    ASSERT_TRUE(opened.result().ok()) << (opened.result().error() ? opened.result().error()->text_form().toStdString() : "");
    const auto till = cb::api::own_open_till(real.core());
    ASSERT_TRUE(till.ok() && till.value());
    till_id = till.value()->id;
  }
  // What the service answers besides the sign-in, the permissions and the menu.
  virtual void serve_before_sign_in() {}
  // The service takes the queued commands from now on: a sale gets its server id and number.
  void take_replays() {
    real.cloud().script("POST", "/sync/replay", [](const velto::testing::Request& request) {
      velto::testing::Reply reply;
      reply.body = request.body.find("create_order") != std::string::npos ? R"({"id":"S-sale","order_number":41})"
                                                                           : R"({"id":"S-other"})";
      return reply;
    });
  }
  // Drains the outbox until `done` holds (or the wait runs out).
  bool drained_until(const std::function<bool()>& done) {
    return settle_until([&] {
      if (done()) return true;
      (void)cb::testing::wait(cb::api::sync_now(real.core()));
      return done();
    });
  }
  std::unique_ptr<CheckoutNotifier> model(std::shared_ptr<ReceiptPrinter> printer = nullptr) {
    CheckoutNotifier::Deps deps;
    deps.core = real.core();
    deps.timers = &timers;
    deps.printer = std::move(printer);
    return std::make_unique<CheckoutNotifier>(std::move(deps), nullptr);
  }
  QString method_id(const CheckoutNotifier& m, const QString& name) const {
    for (const auto& p : m.payment_methods()) {
      if (p.label.compare(name, Qt::CaseInsensitive) == 0) return p.id;
    }
    return {};
  }
  // A loaded checkout of an open bill of `total` (its breakdown fixes the total; nothing is added
  // on top).
  std::unique_ptr<CheckoutNotifier> bill_of(qint64 total) {
    cb::TicketView t;
    t.id = QStringLiteral("bill-arith");
    t.subtotal = total;
    cb::TicketBillView b;
    b.subtotal = total;
    b.total = total;
    b.tax_inclusive = true;
    t.bill = b;
    auto m = model();
    m->start(BillTarget{t, std::nullopt}, false, till_id);
    EXPECT_TRUE(settle_until([&] { return m->loaded(); }));
    return m;
  }

  RealCore real;
  frame::ManualTimerSource timers;
  QString till_id;
};

constexpr const char* kManager = "3e7c9051-4f6d-4182-9dce-3f4a5b6c7d8e";
constexpr const char* kManagerPin = "4321";

// The teller may give 5 % off by hand; more needs a manager. The manager, "Nadia", is in the
// terminal's offline staff list with her PIN and in the branch's synced staff rows with the right.
class DiscountRealCore : public CheckoutRealCore {
 protected:
  void SetUp() override {
    CheckoutRealCore::SetUp();
    if (HasFatalFailure()) return;
    auto synced = cb::testing::wait(cb::api::sync_now(real.core()));
    ASSERT_TRUE(synced);
  }
  void serve_before_sign_in() override {
    const std::string org(RealCore::kOrg), branch(RealCore::kBranch), teller(RealCore::kTeller);
    real.cloud().set_reply(
        "GET", "/authz/me",
        velto::testing::Reply{.body = R"({"user_id":")" + teller + R"(","branch_id":")" + branch +
                                      R"(","capabilities":["till.open","payments.take","orders.create",)"
                                      R"("orders.discount.manual_percent"],"ask_manager":[],)"
                                      R"("limits":{"orders.discount.manual_percent":{"max_percent":500}},)"
                                      R"("owner":false,"platform":false,"role_kinds":[],"epoch":1,"spec_version":1})"});
    real.cloud().set_reply(
        "GET", "/orgs/" + org + "/offline-auth-bundle",
        velto::testing::Reply{.body = R"({"generated_at":"2026-01-01T00:00:00Z","lan_secret":"lan","org_id":")" + org +
                                      R"(","tellers":[{"is_active":true,"name":"Nadia","offline_pin_hash":")" +
                                      velto::testing::argon2id_phc(kManagerPin) +
                                      R"(","role":"teller","user_id":")" + kManager + R"("}]})"});
    real.cloud().set_reply(
        "POST", "/sync/pull",
        velto::testing::Reply{.body = R"({"changes":[{"data":{"id":")" + std::string(kManager) +
                                      R"(","capabilities":["orders.discount.manual_percent"]},"id":")" + kManager +
                                      R"(","op":"upsert","seq":1,"type":"teller"}],"full":false,"has_more":false,)"
                                      R"("next":1,"server_time":"2026-03-01T09:30:00Z"})"});
  }
};

TEST_F(DiscountRealCore, TenPercentApprovedByTheManagersPinLowersTheSale) {
  const auto items = cb::testing::wait(cb::api::list_menu_items(real.core()));
  ASSERT_TRUE(items && items->ok() && !items->value().isEmpty());
  const auto& item = items->value()[0];
  auto added = cb::testing::wait(cb::api::cart_add(real.core(), std::nullopt, item.id, item.name, 2 * 5000));
  ASSERT_TRUE(added && added->ok());
  auto before = model();
  before->start(CartTarget{}, false, till_id);
  ASSERT_TRUE(settle_until([&] { return before->loaded(); }));
  const qint64 full = before->summary().total_minor;
  ASSERT_GT(full, 0);

  CartDiscountSheet sheet(real.core(), {}, std::nullopt);
  // The manager mistypes her PIN once: refused, nothing applied; then her PIN approves.
  bool opened = false, finished = false;
  int asked = 0;
  QStringList pins_refused;
  QObject::connect(&sheet, &CartDiscountSheet::opened, [&] { opened = true; });
  QObject::connect(&sheet, &CartDiscountSheet::finished, [&](bool changed) { finished = changed; });
  QObject::connect(&sheet, &CartDiscountSheet::approvalAsked, [&](ApprovalPrompt* prompt) {
    ++asked;
    QObject::connect(prompt, &ApprovalPrompt::refused, [&, prompt] {
      pins_refused.append(prompt->error() ? prompt->error()->text_form() : QStringLiteral("?"));
      EXPECT_FALSE(finished);
      prompt->submit(QString::fromLatin1(kManagerPin));
    });
    prompt->submit(QStringLiteral("9999"));
  });
  sheet.open();
  ASSERT_TRUE(settle_until([&] { return opened; }));
  ASSERT_TRUE(sheet.kinds().contains(QStringLiteral("manual_percent"))) << sheet.kinds().join(',').toStdString();
  sheet.setKind(QStringLiteral("manual_percent"));
  sheet.setPercentText(QStringLiteral("10"));
  sheet.apply();
  ASSERT_TRUE(settle_until([&] { return finished || sheet.error() || pins_refused.size() > 1; }));
  ASSERT_TRUE(finished) << (sheet.error() ? sheet.error()->text_form().toStdString() : pins_refused.join(',').toStdString());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(pins_refused.size(), 1);

  auto after = model();
  after->start(CartTarget{}, false, till_id);
  ASSERT_TRUE(settle_until([&] { return after->loaded(); }));
  EXPECT_NEAR(after->summary().total_minor, full - full / 10, 1);
  after->select_method(method_id(*after, "card"));
  ASSERT_EQ(after->block(), ChargeBlock::none);
  after->charge();
  ASSERT_TRUE(settle_until([&] { return !after->placing(); }));
  ASSERT_TRUE(after->outcome().has_value()) << (after->error() ? after->error()->text_form().toStdString() : "");
  EXPECT_EQ(after->outcome()->total_minor, after->summary().total_minor);
}

TEST_F(CheckoutRealCore, TheTenderAndSplitArithmeticIsTheCores) {
  auto m = bill_of(10000);
  ASSERT_GE(m->payment_methods().size(), 3);
  const QString cash = method_id(*m, "cash"), card = method_id(*m, "card"), wallet = method_id(*m, "wallet");

  const QString voucher = method_id(*m, "voucher");
  // Two legs left of a 10000 split (the other two typed as 0): 3000 fills 7000; then 8000 fills
  // nothing and 1000 is over.
  m->toggle_split();
  m->set_split_amount(wallet, 0);
  m->set_split_amount(voucher, 0);
  m->set_split_amount(cash, 3000);
  EXPECT_EQ(m->split_amounts(), (SplitAmounts{{wallet, 0}, {voucher, 0}, {cash, 3000}, {card, 7000}}));
  m->set_split_amount(card, 8000);
  EXPECT_EQ(m->split_amounts(), (SplitAmounts{{wallet, 0}, {voucher, 0}, {cash, 3000}, {card, 8000}}));
  EXPECT_EQ(m->tender().split_remaining_minor, -1000);
  EXPECT_EQ(m->block(), ChargeBlock::needTender);
  // "Rest here" where the others already pass the total: 0.
  m->fill_split_rest(wallet);
  EXPECT_EQ(m->split_amounts().front(), (std::pair<QString, qint64>{wallet, 0}));
  // ... and where they leave some, the rest.
  m->set_split_amount(card, 5000);
  m->fill_split_rest(wallet);
  EXPECT_EQ(m->split_amounts().front(), (std::pair<QString, qint64>{wallet, 2000}));
  EXPECT_EQ(m->block(), ChargeBlock::none);

  // The catalog's four methods: nothing fills while two or more legs are untouched; the third typed
  // fills the last with the rest.
  ASSERT_EQ(m->payment_methods().size(), 4);
  auto four = bill_of(10000);
  four->toggle_split();
  four->set_split_amount(cash, 2000);
  four->set_split_amount(card, 3000);
  EXPECT_EQ(four->split_amounts(), (SplitAmounts{{cash, 2000}, {card, 3000}}));
  four->set_split_amount(wallet, 1000);
  EXPECT_EQ(four->split_amounts(), (SplitAmounts{{cash, 2000}, {card, 3000}, {wallet, 1000}, {voucher, 4000}}));
  EXPECT_EQ(four->block(), ChargeBlock::none);

  struct Case {
    const char* what;
    qint64 tip;
    bool tip_in_cash;
    qint64 tendered;
    qint64 due, cash_due, change, short_by;
  };
  const Case cases[] = {
      {"tip 500 in cash", 500, true, 0, 10500, 10500, 0, 10500},
      {"tip 500 by card", 500, false, 0, 10500, 10000, 0, 10000},
      {"5000 handed against 10500", 500, true, 5000, 10500, 10500, 0, 5500},
      {"20000 handed against 10500", 500, true, 20000, 10500, 10500, 9500, 0},
  };
  for (const Case& c : cases) {
    auto sale = bill_of(10000);
    sale->select_method(cash);
    sale->set_tip(c.tip);
    sale->set_tip_method(c.tip_in_cash ? cash : card);
    sale->set_tendered(c.tendered);
    EXPECT_EQ(sale->tender().due_minor, c.due) << c.what;
    EXPECT_EQ(sale->tender().cash_due_minor, c.cash_due) << c.what;
    EXPECT_EQ(sale->tender().change_minor, c.change) << c.what;
    EXPECT_EQ(sale->tender().short_minor, c.short_by) << c.what;
  }
}

TEST_F(CheckoutRealCore, TheQuickTendersAreTheCoresForTheCashDue) {
  struct Case {
    qint64 total;
    QStringList labels;
  };
  const Case cases[] = {{3750, {"50", "100"}}, {2000, {"20", "50"}}, {150000, {"2000"}}, {250000, {}}};
  for (const Case& c : cases) {
    auto m = bill_of(c.total);
    m->select_method(method_id(*m, "cash"));
    QStringList labels;
    for (const auto& tile : m->quick_tenders()) labels.append(tile.label);
    EXPECT_EQ(labels, c.labels) << c.total;
  }
}

TEST_F(CheckoutRealCore, AWalkInSaleByTheExactCashPrintsItsReceiptThenKicksTheDrawer) {
  const auto items = cb::testing::wait(cb::api::list_menu_items(real.core()));
  ASSERT_TRUE(items && items->ok() && items->value().size() >= 2);
  for (int i = 0; i < 2; ++i) {
    const auto& item = items->value()[i];
    auto added = cb::testing::wait(cb::api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor));
    ASSERT_TRUE(added && added->ok());
  }
  velto::testing::PrinterSink sink;
  auto m = model(std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(sink.port())));
  m->start(CartTarget{}, false, till_id);
  ASSERT_TRUE(settle_until([&] { return m->loaded(); }));
  EXPECT_GT(m->summary().total_minor, 0);
  m->select_method(method_id(*m, "cash"));
  ASSERT_TRUE(m->can_charge_exact());
  m->charge_exact();
  ASSERT_TRUE(settle_until([&] { return m->print_state() != PrintState::idle && m->print_state() != PrintState::printing; }))
      << (m->error() ? m->error()->text_form().toStdString() : "");
  ASSERT_TRUE(m->outcome().has_value());
  EXPECT_EQ(m->print_state(), PrintState::printed);
  EXPECT_EQ(m->outcome()->change_minor, 0);
  ASSERT_TRUE(sink.wait_for_closed(2));
  const auto received = sink.received();
  ASSERT_EQ(received.size(), 2u);
  const auto rendered = cb::testing::wait(cb::api::render_receipt(real.core(), *m->outcome()->receipt, QString(),
                                                                   m->currency(), kPrintWidthChars,
                                                                   cb::CoreEnums::PrinterBrand::Epson));
  ASSERT_TRUE(rendered && rendered->ok());
  EXPECT_EQ(QByteArray::fromStdString(received[0]), rendered->value());
  EXPECT_EQ(QByteArray::fromStdString(received[1]), QByteArray::fromHex("1b700019fa"));

  // A reprint sends the receipt alone.
  auto again = cb::testing::wait(print_receipt_view(real.core(), std::make_shared<CorePrinter>(real.core(), sink.port()),
                                                    timers, *m->outcome()->receipt, false));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, PrintState::printed);
  ASSERT_TRUE(sink.wait_for_closed(3));
  EXPECT_EQ(sink.received().size(), 3u);
  EXPECT_EQ(QByteArray::fromStdString(sink.received()[2]), rendered->value());

  // A card sale of the next cart prints its receipt and kicks nothing.
  const auto& item = items->value()[0];
  auto added = cb::testing::wait(cb::api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor));
  ASSERT_TRUE(added && added->ok());
  auto card = model(std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(sink.port())));
  card->start(CartTarget{}, false, till_id);
  ASSERT_TRUE(settle_until([&] { return card->loaded(); }));
  card->select_method(method_id(*card, "card"));
  ASSERT_EQ(card->block(), ChargeBlock::none);
  card->charge();
  ASSERT_TRUE(settle_until([&] { return card->outcome() && card->print_state() != PrintState::printing; }))
      << (card->error() ? card->error()->text_form().toStdString() : "");
  EXPECT_EQ(card->print_state(), PrintState::printed);
  EXPECT_FALSE(card->outcome()->is_cash);
  ASSERT_TRUE(sink.wait_for_closed(4));
  EXPECT_EQ(sink.received().size(), 4u);
  EXPECT_NE(QByteArray::fromStdString(sink.received()[3]), QByteArray::fromHex("1b700019fa"));
}

// A walk-in sale split in two legs, cash first and then card first: the receipt prints, then the
// cash leg opens the drawer; the receipt and the done card name both legs, each with its amount.
// A split of card and wallet takes no cash and kicks nothing.
TEST_F(CheckoutRealCore, AWalkInSplitWithACashLegKicksTheDrawerAfterItsReceipt) {
  const auto items = cb::testing::wait(cb::api::list_menu_items(real.core()));
  ASSERT_TRUE(items && items->ok() && !items->value().isEmpty());
  const QByteArray kick = QByteArray::fromHex("1b700019fa");
  const struct Case {
    const char* what;
    const char *first, *second;
    bool kicks;
  } cases[] = {{"cash first", "cash", "card", true}, {"card first", "card", "cash", true}, {"no cash", "card", "wallet", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& item = items->value()[0];
    auto added = cb::testing::wait(cb::api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor));
    ASSERT_TRUE(added && added->ok());
    velto::testing::PrinterSink sink;
    auto m = model(std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(sink.port())));
    m->start(CartTarget{}, false, till_id);
    ASSERT_TRUE(settle_until([&] { return m->loaded(); }));
    const qint64 total = m->summary().total_minor;
    ASSERT_GT(total, 1);
    const QString first = method_id(*m, QString::fromLatin1(c.first)), second = method_id(*m, QString::fromLatin1(c.second));
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    m->toggle_split();
    for (const auto& [id, amount] : m->split_amounts())
      if (id != first && id != second) m->set_split_amount(id, 0);
    m->set_split_amount(first, total / 2);
    m->set_split_amount(second, total - total / 2);
    ASSERT_EQ(m->block(), ChargeBlock::none);
    m->charge();
    ASSERT_TRUE(settle_until([&] { return m->outcome() && m->print_state() != PrintState::printing; }))
        << (m->error() ? m->error()->text_form().toStdString() : "");
    EXPECT_EQ(m->print_state(), PrintState::printed);
    const auto label = [&](const QString& id) {
      for (const auto& p : m->payment_methods())
        if (p.id == id) return p.label;
      return QString();
    };
    const QString legs = label(first) + QStringLiteral(" + ") + label(second);
    EXPECT_EQ(m->outcome()->payment_label, legs);
    ASSERT_TRUE(m->outcome()->receipt);
    const cb::ReceiptView& receipt = *m->outcome()->receipt;
    EXPECT_EQ(receipt.payment_label, legs);
    ASSERT_EQ(receipt.payments.size(), 2);
    EXPECT_EQ(receipt.payments[0].label, label(first));
    EXPECT_EQ(receipt.payments[0].amount_minor, total / 2);
    EXPECT_EQ(receipt.payments[1].label, label(second));
    EXPECT_EQ(receipt.payments[1].amount_minor, total - total / 2);

    const std::size_t jobs = c.kicks ? 2u : 1u;
    ASSERT_TRUE(sink.wait_for_closed(jobs));
    const auto rendered = cb::testing::wait(cb::api::render_receipt(real.core(), receipt, QString(), m->currency(),
                                                                     kPrintWidthChars, cb::CoreEnums::PrinterBrand::Epson));
    ASSERT_TRUE(rendered && rendered->ok());
    // The kick, when it comes, follows the receipt on the same printer (the print counts as printed
    // only once both were sent); nothing else is sent.
    const auto received = sink.received();
    ASSERT_EQ(received.size(), jobs);
    EXPECT_EQ(QByteArray::fromStdString(received[0]), rendered->value());
    if (c.kicks) {
      EXPECT_EQ(QByteArray::fromStdString(received[1]), kick);
    }
  }
}

// A fired bill settled in two legs, cash first and then card first: the drawer opens for the cash
// leg after the receipt (the kick alone when the settlement is queued without one), and the
// receipt and the done card name both legs in the order they were paid.
TEST_F(CheckoutRealCore, AFiredBillIsSettledWithATwoMethodSplitAndItsCashLegOpensTheDrawer) {
  const auto items = cb::testing::wait(cb::api::list_menu_items(real.core()));
  ASSERT_TRUE(items && items->ok() && items->value().size() >= 2);
  const QByteArray kick = QByteArray::fromHex("1b700019fa");
  for (const bool cash_first : {true, false}) {
    SCOPED_TRACE(cash_first ? "cash first" : "card first");
    for (int i = 0; i < 2; ++i) {
      const auto& item = items->value()[i];
      auto added = cb::testing::wait(cb::api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor));
      ASSERT_TRUE(added && added->ok());
    }
    // The service is away while the bill is fired and read: its commands wait in the outbox. Left
    // unscripted, a drain that ran before the read (a loaded machine) had the replay refused and
    // the bill dropped.
    velto::testing::Reply away;
    away.status = 503;
    real.cloud().set_reply("POST", "/sync/replay", away);
    auto fired = cb::testing::wait(cb::api::fire_ticket(real.core(), std::nullopt, std::nullopt, std::nullopt,
                                                        std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(fired && fired->ok()) << (fired && fired->error() ? fired->error()->text_form().toStdString() : "");
    auto listed = cb::testing::wait(cb::api::list_open_tickets(real.core()));
    take_replays();
    ASSERT_TRUE(listed && listed->ok() && listed->value().size() == 1)
        << (listed && listed->ok() ? std::to_string(listed->value().size()) + " open"
                                   : listed && listed->error() ? listed->error()->text_form().toStdString() : "no answer");
    const cb::TicketView bill = listed->value()[0];

    velto::testing::PrinterSink sink;
    auto m = model(std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(sink.port())));
    m->start(BillTarget{bill, std::nullopt}, false, till_id);
    ASSERT_TRUE(settle_until([&] { return m->loaded(); }));
    const qint64 total = m->summary().total_minor;
    ASSERT_GT(total, 1);
    const QString cash = method_id(*m, "cash"), card = method_id(*m, "card");
    m->toggle_split();
    if (cash_first) {
      m->set_split_amount(cash, total / 2);
      m->set_split_amount(card, total - total / 2);
    } else {
      m->set_split_amount(card, total - total / 2);
      m->set_split_amount(cash, total / 2);
    }
    ASSERT_EQ(m->block(), ChargeBlock::none);
    m->charge();
    ASSERT_TRUE(settle_until([&] { return m->outcome() && m->print_state() != PrintState::printing; }))
        << (m->error() ? m->error()->text_form().toStdString() : "");
    EXPECT_EQ(m->outcome()->table_id, bill.table_id);
    const auto label = [&](const QString& id) {
      for (const auto& p : m->payment_methods())
        if (p.id == id) return p.label;
      return QString();
    };
    const QString legs = cash_first ? label(cash) + QStringLiteral(" + ") + label(card)
                                    : label(card) + QStringLiteral(" + ") + label(cash);
    EXPECT_EQ(m->outcome()->payment_label, legs);
    const std::size_t jobs = m->outcome()->receipt ? 2u : 1u;
    // The kick without a receipt goes out on the event loop: let it run until the sink has both.
    ASSERT_TRUE(settle_until([&] { return sink.received().size() >= jobs; }));
    ASSERT_TRUE(sink.wait_for_closed(jobs));
    const auto received = sink.received();
    ASSERT_EQ(received.size(), jobs);
    EXPECT_EQ(QByteArray::fromStdString(received.back()), kick) << "the cash leg opens the drawer";
    if (m->outcome()->receipt) {
      EXPECT_EQ(m->outcome()->receipt->payment_label, legs);
      ASSERT_EQ(m->outcome()->receipt->payments.size(), 2);
      EXPECT_EQ(m->outcome()->receipt->payments[cash_first ? 0 : 1].amount_minor, total / 2);
    } else {
      EXPECT_EQ(m->outcome()->total_minor, total);
    }
    auto after = cb::testing::wait(cb::api::list_open_tickets(real.core()));
    ASSERT_TRUE(after && after->ok());
    EXPECT_TRUE(after->value().isEmpty());
  }
}

// A customer created with a phone in the sheet is attached to a walk-in sale that the core takes, is
// found again by that phone, and the sale's receipt preview prints the core's own receipt bytes.
// The service takes the queued commands from the start, the till's opening among them. Scripted
// only once the fixture has opened the till, the replies race the opening's replay: a service
// that answers it 404 rejects it, and a dead opening rightly holds back every sale of its till, so
// the sale never went (seen on a loaded machine).
class ReplayingRealCore : public CheckoutRealCore {
 protected:
  void serve_before_sign_in() override { take_replays(); }
};

TEST_F(ReplayingRealCore, ACustomerCreatedInTheSheetGoesWithTheSaleWhosePreviewPrints) {
  const auto items = cb::testing::wait(cb::api::list_menu_items(real.core()));
  ASSERT_TRUE(items && items->ok() && !items->value().isEmpty());
  const auto& item = items->value()[0];
  auto added = cb::testing::wait(cb::api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor));
  ASSERT_TRUE(added && added->ok());
  velto::testing::PrinterSink sink;
  auto printer = std::make_shared<CorePrinter>(real.core(), static_cast<quint16>(sink.port()));
  auto m = model(printer);
  m->start(CartTarget{}, false, till_id);
  ASSERT_TRUE(settle_until([&] { return m->loaded(); }));

  CustomerSheet sheet(real.core());
  sheet.set_pick_handler([&](const cb::CustomerView& c) { m->attach_customer(c); });
  ASSERT_TRUE(sheet.can_create());
  sheet.search(QStringLiteral("0100 123 4567"));
  sheet.openCreate();
  EXPECT_EQ(sheet.seed_phone(), "0100 123 4567");
  sheet.save(QStringLiteral("Mona Hassan"), sheet.seed_phone());
  ASSERT_FALSE(sheet.error()) << sheet.error()->text_form().toStdString();
  ASSERT_TRUE(m->customer());
  EXPECT_EQ(m->customer()->name, "Mona Hassan");
  // The customer is at the service before the sale is made, so the sale waits on nothing: a sale
  // queued behind a creation still on its way can sit out the outbox's back-off past this test's
  // wait on a loaded machine.
  ASSERT_TRUE(drained_until([&] {
    const auto status = cb::api::sync_status(real.core());
    return status.ok() && status.value().pending_count == 0;
  }));
  CustomerSheet again(real.core());
  again.search(QStringLiteral("0100 123 4567"));
  ASSERT_EQ(again.results()->rows().size(), 1);
  EXPECT_EQ(again.results()->rows()[0].id, m->customer()->id);

  m->select_method(method_id(*m, "card"));
  m->charge();
  ASSERT_TRUE(settle_until([&] { return m->outcome() && m->print_state() != PrintState::printing; }))
      << (m->error() ? m->error()->text_form().toStdString() : "");
  ASSERT_TRUE(m->outcome()->receipt);
  ASSERT_TRUE(sink.wait_for_closed(1));
  // The order carries the customer's name: on its receipt record and in what reaches the service.
  EXPECT_EQ(m->outcome()->receipt->customer_name.value_or(QString()), "Mona Hassan");
  const std::string customer = m->customer()->id.toStdString();
  EXPECT_TRUE(drained_until([&] {
    const auto requests = real.cloud().requests();
    return std::any_of(requests.begin(), requests.end(), [&](const auto& r) {
      return r.path == "/sync/replay" && r.body.find("create_order") != std::string::npos &&
             r.body.find("\"customer_name\":\"Mona Hassan\"") != std::string::npos &&
             r.body.find(customer) != std::string::npos;
    });
  })) << "the sale's order names its customer at the service";
  if (HasFailure()) {
    for (const auto& r : real.cloud().requests()) std::fprintf(stderr, "REQ %s %.300s\n", r.path.c_str(), r.body.c_str());
    const auto items = cb::testing::wait(cb::api::list_outbox(real.core()));
    if (items && items->ok())
      for (const auto& i : items->value())
        std::fprintf(stderr, "OUTBOX %s %s %s attempts=%lld held=%d err=%s\n", qPrintable(i.op_type), qPrintable(i.status),
                     qPrintable(i.event_at), static_cast<long long>(i.attempts), i.held ? 1 : 0,
                     qPrintable(i.last_error.value_or(QString())));
  }

  ReceiptPreview preview(real.core(), printer, &timers);
  auto printed = cb::testing::wait(preview.print_receipt(*m->outcome()->receipt));
  ASSERT_TRUE(printed);
  EXPECT_EQ(*printed, PrintState::printed);
  ASSERT_TRUE(sink.wait_for_closed(2));
  const auto rendered = cb::testing::wait(cb::api::render_receipt(real.core(), *m->outcome()->receipt, preview.branch_name(),
                                                                   preview.currency(), kPrintWidthChars,
                                                                   cb::CoreEnums::PrinterBrand::Epson));
  ASSERT_TRUE(rendered && rendered->ok());
  EXPECT_EQ(QByteArray::fromStdString(sink.received()[1]), rendered->value());
}

// The branch's programme on (its settings in the synced branch record) and the service's answer to
// a member look-up: "Salma" with 250 points, and the first menu item free for 100 points a unit.
class RewardRealCore : public CheckoutRealCore {
 protected:
  void SetUp() override {
    CheckoutRealCore::SetUp();
    if (HasFatalFailure()) return;
    auto synced = cb::testing::wait(cb::api::sync_now(real.core()));
    ASSERT_TRUE(synced);
    const auto items = cb::testing::wait(cb::api::list_menu_items(real.core()));
    ASSERT_TRUE(items && items->ok() && !items->value().isEmpty());
    item = items->value()[0];
    real.cloud().set_reply(
        "POST", "/loyalty/lookup",
        velto::testing::Reply{.body = R"({"any_item":false,"any_item_cost":0,"member":{"balance":250,)"
                                      R"("can_redeem":true,"enrolled_at":"2024-01-05T10:00:00Z","id":")" +
                                      std::string(kMember) +
                                      R"(","lifetime_points":300,"lifetime_visits":9,"locale":"en","mode":"points",)"
                                      R"("name":"Salma","next_reward_cost":100,"org_id":")" +
                                      std::string(RealCore::kOrg) +
                                      R"(","phone":"+201001234567","points_balance":250,"points_to_next_reward":0,)"
                                      R"("progress_to_next":100,"rewards_ready":2,"visits_balance":0},"recent":[],)"
                                      R"("rewards":[{"base_price":)" +
                                      std::to_string(item.base_price_minor) +
                                      R"(,"cost_amount":100,"cost_currency":"points","menu_item_id":")" +
                                      item.id.toStdString() + R"(","name":"Free pick","sort_order":0}]})"});
  }
  void serve_before_sign_in() override {
    real.cloud().set_reply(
        "POST", "/sync/pull",
        velto::testing::Reply{.body = R"({"changes":[{"data":{"id":")" + std::string(RealCore::kBranch) +
                                      R"(","loyalty":{"enabled":true,"mode":"points","program_name":"Stars"}},)"
                                      R"("id":")" + std::string(RealCore::kBranch) +
                                      R"(","op":"upsert","seq":1,"type":"branch_settings"}],"full":false,)"
                                      R"("has_more":false,"next":1,"server_time":"2026-03-01T09:30:00Z"})"});
  }
  std::vector<velto::testing::Request> lookups() {
    std::vector<velto::testing::Request> out;
    for (const auto& r : real.cloud().requests()) {
      if (r.path == "/loyalty/lookup") out.push_back(r);
    }
    return out;
  }
  static constexpr const char* kMember = "9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a";
  cb::MenuItemView item;
};

// A member found by phone, one reward ticked: the cart is priced with it and the sale the core
// takes redeems it, the core checking the member's balance online once more before it does.
TEST_F(RewardRealCore, AMemberFoundByPhoneRedeemsATickedRewardWithTheSale) {
  for (int i = 0; i < 2; ++i) {
    auto added = cb::testing::wait(cb::api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor));
    ASSERT_TRUE(added && added->ok());
  }
  auto m = model();
  m->start(CartTarget{}, false, till_id);
  ASSERT_TRUE(settle_until([&] { return m->loaded() && m->loyalty_enabled(); }));
  EXPECT_EQ(m->loyalty_programme_name(), "Stars");
  const qint64 full = m->summary().total_minor;
  ASSERT_GT(full, item.base_price_minor);
  ASSERT_FALSE(m->reward_lines().isEmpty());

  auto found = m->scan_loyalty(QStringLiteral("01001234567"), std::nullopt);
  ASSERT_TRUE(settle_until([&] { return found.isFinished(); }));
  ASSERT_TRUE(found.result()) << (m->loyalty_error() ? m->loyalty_error()->text_form().toStdString() : "");
  ASSERT_EQ(lookups().size(), 1u);
  EXPECT_NE(lookups()[0].body.find("01001234567"), std::string::npos) << lookups()[0].body;
  ASSERT_TRUE(m->loyalty_scan());
  EXPECT_EQ(m->loyalty_scan()->member.member_id, kMember);
  ASSERT_TRUE(m->reward_board());

  m->toggle_reward(0);
  ASSERT_EQ(m->redemptions().size(), 1);
  const qint64 with_reward = m->summary().total_minor;
  EXPECT_EQ(with_reward, full - item.base_price_minor);

  m->select_method(method_id(*m, "card"));
  ASSERT_EQ(m->block(), ChargeBlock::none);
  m->charge();
  ASSERT_TRUE(settle_until([&] { return !m->placing(); }));
  ASSERT_TRUE(m->outcome().has_value()) << (m->error() ? m->error()->text_form().toStdString() : "");
  EXPECT_EQ(m->outcome()->total_minor, with_reward);
  EXPECT_EQ(m->outcome()->loyalty_member_id, kMember);
  // The sale's check of the member: a second look-up, by the member's id.
  const auto asked = lookups();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].body.find(kMember), std::string::npos) << asked[1].body;
  ASSERT_TRUE(m->outcome()->receipt);
  EXPECT_EQ(m->outcome()->receipt->total_minor, with_reward);
}
// An online order charged with a customer picked in the sheet: the service finalises it, then the
// terminal sends that customer for the sale the order became.
TEST_F(ReplayingRealCore, AnOnlineOrdersCustomerPickedInTheSheetReachesTheServiceAfterTheFinalise) {
  constexpr const char* kOrder = "d0d0d0d0-d0d0-4d0d-8d0d-d0d0d0d0d0d0";
  constexpr const char* kSale = "eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee";
  const std::string order_json =
      std::string(R"({"branch_id":")") + RealCore::kBranch + R"(","cart":null,"channel":"in_mall",)"
      R"("created_at":"2026-03-01T09:00:00Z","customer_name":"Salma","customer_phone":"0100","delivery_fee":0,)"
      R"("extra_prep_minutes":0,"id":")" + kOrder + R"(","org_id":")" + RealCore::kOrg + R"(",)"
      R"("otp_verified":false,"status":"delivered","subtotal":9000,"total":9000,"updated_at":"2026-03-01T09:20:00Z"})";
  real.cloud().set_reply("POST", std::string("/delivery-orders/") + kOrder + "/finalize",
                         velto::testing::Reply{.body = R"({"delivery_order":)" + order_json + R"(,"order_id":")" + kSale +
                                                       R"(","order_ref":"S-9","warnings":[]})"});
  cb::DeliveryOrderView order;
  order.id = QString::fromLatin1(kOrder);
  order.total_minor = 9000;
  order.created_at = QStringLiteral("2026-03-01T09:00:00Z");
  auto m = model();
  m->start(OnlineTarget{order}, false, till_id);
  ASSERT_TRUE(settle_until([&] { return m->loaded(); }));

  CustomerSheet sheet(real.core());
  sheet.set_pick_handler([&](const cb::CustomerView& c) { m->attach_customer(c); });
  sheet.search(QStringLiteral("0100 765 4321"));
  sheet.openCreate();
  sheet.save(QStringLiteral("Omar Said"), sheet.seed_phone());
  ASSERT_FALSE(sheet.error()) << sheet.error()->text_form().toStdString();
  ASSERT_TRUE(m->customer());
  const std::string customer = m->customer()->id.toStdString();

  m->select_method(method_id(*m, "card"));
  m->charge();
  ASSERT_TRUE(settle_until([&] { return !m->placing(); }));
  ASSERT_TRUE(m->outcome().has_value()) << (m->error() ? m->error()->text_form().toStdString() : "");
  EXPECT_EQ(m->outcome()->order_id.value_or(QString()), QString::fromLatin1(kSale));
  // The customer goes through the outbox to the service, for the finalised sale.
  const auto attached = [&] {
    for (const auto& r : real.cloud().requests()) {
      if (r.body.find("attach_customer") != std::string::npos && r.body.find(customer) != std::string::npos &&
          r.body.find(kSale) != std::string::npos)
        return true;
    }
    return false;
  };
  ASSERT_TRUE(drained_until(attached)) << "the finalised sale's customer reaches the service";
}

// Points from the done card: a sale with the member attached at checkout, then "Add points" awards
// that member for the sale at once; the service's answer gives the new balance.
TEST_F(RewardRealCore, PointsAddedFromTheDoneCardReachTheMembersBalance) {
  auto added = cb::testing::wait(cb::api::cart_add(real.core(), std::nullopt, item.id, item.name, item.base_price_minor));
  ASSERT_TRUE(added && added->ok());
  auto m = model();
  m->start(CartTarget{}, false, till_id);
  ASSERT_TRUE(settle_until([&] { return m->loaded() && m->loyalty_enabled(); }));
  auto found = m->scan_loyalty(QStringLiteral("01001234567"), std::nullopt);
  ASSERT_TRUE(settle_until([&] { return found.isFinished(); }));
  ASSERT_TRUE(found.result());
  m->select_method(method_id(*m, "card"));
  m->charge();
  ASSERT_TRUE(settle_until([&] { return !m->placing(); }));
  ASSERT_TRUE(m->outcome().has_value()) << (m->error() ? m->error()->text_form().toStdString() : "");
  ASSERT_TRUE(m->outcome()->local_order_id);

  real.cloud().set_reply(
      "POST", "/loyalty/award",
      velto::testing::Reply{.body = R"({"already_awarded":false,"member":{"balance":262,"can_redeem":true,)"
                                    R"("enrolled_at":"2024-01-05T10:00:00Z","id":")" + std::string(kMember) +
                                    R"(","lifetime_points":312,"lifetime_visits":10,"locale":"en","mode":"points",)"
                                    R"("name":"Salma","next_reward_cost":100,"org_id":")" + std::string(RealCore::kOrg) +
                                    R"(","phone":"+201001234567","points_balance":262,"points_to_next_reward":0,)"
                                    R"("progress_to_next":100,"rewards_ready":2,"visits_balance":0},)"
                                    R"("order_id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee","points_awarded":12})"});
  DoneSaleNotifier done(DoneSaleNotifier::Deps{real.core(), &timers, nullptr, nullptr}, *m->outcome(), PrintState::idle, std::nullopt);
  ASSERT_TRUE(done.can_add_points());
  LoyaltyAwardSheet* award = done.newAwardSheet();
  ASSERT_TRUE(award);
  award->begin();
  ASSERT_TRUE(settle_until([&] { return award->outcome().has_value() || award->qml_error().isValid(); }));
  ASSERT_TRUE(award->outcome()) << award->qml_error().value<cb::UiText>().text_form().toStdString();
  EXPECT_EQ(award->outcome()->points_awarded, 12);
  ASSERT_TRUE(award->outcome()->member);
  EXPECT_EQ(award->outcome()->member->balance, 262);
  const auto requests = real.cloud().requests();
  const velto::testing::Request* sent = nullptr;
  for (const auto& r : requests)
    if (r.path == "/loyalty/award") sent = &r;
  ASSERT_TRUE(sent);
  EXPECT_NE(sent->body.find(kMember), std::string::npos) << "for the member attached at checkout: " << sent->body;
  EXPECT_NE(sent->body.find(m->outcome()->local_order_id->toStdString()), std::string::npos) << sent->body;
}
#else
TEST(CheckoutRealCore, TheTenderAndSplitArithmeticIsTheCores) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::checkout
