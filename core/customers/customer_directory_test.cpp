/*
 * Drives the customer directory through a store and a signed-in session: rows enter through
 * put_row, raw SQL or create_customer, and are read back through the search and the lookups by id,
 * member and order. Expected values are written out in full, so a change of stored JSON, command
 * payload, ranking or label text shows here. Tests that need other rights call sign_in_with, which
 * changes the session for the rest of that test. The order tests also fill ledger_orders and the
 * key-value links, since an order's customer is chosen between those two. The last test needs no
 * store.
 */
#include "core/customers/customer_directory.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "core/customers/attach_customer.h"
#include "core/customers/customer_test_fixture.h"
#include "core/store/sync_rows.h"

namespace velto::customers {
namespace {

using test::kCustomerA;

// Adds two shorthands to the shared fixture. Both take the value of a result directly, so they
// suit calls expected to succeed; refusals are checked on the function's own result.
class CustomerDirectoryTest : public test::CustomerFixture {
 protected:
  // Keeps the order of the search, so comparing the list checks ranking as well as matching.
  std::vector<std::string> names_found(std::string_view query) {
    std::vector<std::string> names;
    const auto found = search_customers(st(), core->session(), "en", query).value();
    for (const auto& v : found) names.push_back(v.name);
    return names;
  }
  // The table name is joined into the SQL because SQLite cannot bind an identifier as a parameter;
  // pass fixed names only.
  std::size_t count(std::string_view table) {
    return st().store_lock().conn().query_one<std::int64_t>("SELECT count(*) FROM " + std::string(table)).value();
  }
};

TEST_F(CustomerDirectoryTest, ANewCustomerIsOneRowAndOneCommandShownPendingUntilAcknowledged) {
  // The wall clock is set in nanoseconds since the epoch. It is fixed because the stored
  // updated_at is compared as text below.
  clock.set_wall(1'740'823'200'000'000'000);  // 2025-03-01T10:00:00Z
  const auto made = create_customer(st(), core->session(), stamp(), clock, "en", "  Mona  ", " 010 1234 5678 ").value();
  EXPECT_EQ(made.name, "Mona");
  EXPECT_EQ(made.phone, "010 1234 5678");
  EXPECT_EQ(made.phone_masked, "\u2022\u2022\u2022\u2022 5678");
  EXPECT_TRUE(made.pending);
  EXPECT_FALSE(made.is_member);

  // The whole row is compared as text, so key order and explicit nulls count too. The phone keeps
  // its inner spaces, while phone_key is its normal form: 010 1234 5678 loses its leading 0 and
  // gains 20, giving 201012345678.
  const auto rows = store::sync_rows_of_type(st(), test::kBranch, "customer").value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(json::to_string(rows[0]), R"({"id":")" + made.id +
                                          R"(","loyalty_customer_id":null,"name":"Mona","phone":"010 1234 5678",)"
                                          R"("phone_key":"201012345678","updated_at":"2025-03-01T10:00:00Z"})");
  const auto items = items_with_prefix("customer:");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, "customer:" + made.id);
  EXPECT_EQ(items[0].op_type, "create_customer");
  // The command carries the phone as entered, without the row's phone_key or updated_at.
  EXPECT_EQ(items[0].payload, R"({"branch_id":"b1","id":")" + made.id + R"(","name":"Mona","phone":"010 1234 5678"})");
  EXPECT_EQ(items[0].entity_id, made.id);

  // A dead command keeps it pending; once acknowledged it is not.
  ASSERT_TRUE(st().store_lock().conn().execute("UPDATE outbox SET status='dead'"));
  EXPECT_TRUE(customer_by_id(st(), core->session(), "en", made.id).value()->pending);
  ASSERT_TRUE(st().store_lock().conn().execute("UPDATE outbox SET status='acked'"));
  EXPECT_FALSE(customer_by_id(st(), core->session(), "en", made.id).value()->pending);

  // A phone of blanks counts as no phone and is accepted, unlike a non-blank one that does not
  // normalise.
  const auto no_phone = create_customer(st(), core->session(), stamp(), clock, "en", "Ali", "   ").value();
  EXPECT_EQ(no_phone.phone, std::nullopt);
  const auto all_rows = store::sync_rows_of_type(st(), test::kBranch, "customer").value();
  std::string stored;
  for (const auto& row : all_rows) {
    // Two customers are stored by now, so the row is picked by its id rather than by its position.
    if (*row.find("id")->as_string() == no_phone.id) stored = json::to_string(row);
  }
  EXPECT_NE(stored.find(R"("phone":null,"phone_key":null)"), std::string::npos) << stored;
}

TEST_F(CustomerDirectoryTest, ACreationThatFailsLeavesNeitherRowNorCommand) {
  // Either write refused (the row's, or the command's): the other one is not kept either.
  for (const std::string table : {"sync_rows", "outbox"}) {
    // RAISE(ABORT) undoes the refused statement but leaves the transaction open, so a write made
    // before it disappears only if create_customer rolls back. Trying each table covers both
    // orders of the two writes. A TEMP trigger is seen only by the connection that made it, so
    // this relies on create_customer writing through the same one.
    ASSERT_TRUE(st().store_lock().conn().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON " + table +
                                              " BEGIN SELECT RAISE(ABORT, 'no room'); END"));
    const auto made = create_customer(st(), core->session(), stamp(), clock, "en", "Mona", std::nullopt);
    // Dropped before the assertions, which may leave the test early, and because the second pass
    // creates a trigger of the same name.
    ASSERT_TRUE(st().store_lock().conn().exec("DROP TRIGGER refuse"));
    ASSERT_FALSE(made) << table;
    EXPECT_EQ(made.error().kind, ErrorKind::internal);
    EXPECT_EQ(count("sync_rows") + count("outbox"), 0u) << table;
  }
  // The same call succeeds without the trigger, so the failures above came from the refused insert
  // and left the store usable.
  ASSERT_TRUE(create_customer(st(), core->session(), stamp(), clock, "en", "Mona", std::nullopt));
  EXPECT_EQ(count("sync_rows"), 1u);
  EXPECT_EQ(count("outbox"), 1u);
}

TEST_F(CustomerDirectoryTest, ACreationIsRefusedBeforeAnythingIsWritten) {
  // The name is a space and a no-break space, so trimming has to know more than ASCII blanks to
  // find it empty.
  EXPECT_EQ(create_customer(st(), core->session(), stamp(), clock, "en", " \u00a0", std::nullopt).error(),
            VeltoError::validation("name", "Enter the customer's name"));
  EXPECT_EQ(create_customer(st(), core->session(), stamp(), clock, "en", "Mona", "12ab").error(),
            VeltoError::validation("phone", "That does not look like a phone number"));
  // This session may view but not create. It comes last because the two validation cases need the
  // right to create in order to reach their checks.
  sign_in_with({"customers.view"});
  EXPECT_EQ(create_customer(st(), core->session(), stamp(), clock, "en", "Mona", std::nullopt).error(),
            VeltoError::forbidden("customers", "customers.create"));
  EXPECT_EQ(count("outbox") + count("sync_rows"), 0u);
}

TEST_F(CustomerDirectoryTest, AViewMasksThePhoneAndLabelsAMembersBalanceInTheProgrammesUnit) {
  // A member by its flag alone, so its own id serves as member id. The punctuation is left out of
  // the mask, and a negative balance is still an integer and gets its label.
  put_row("c1", R"({"id":"c1","name":"A","phone":"(010) 1234-5678","is_member":true,"points_balance":-3,
                    "visits_balance":7,"source":"pos"})");
  // Two digits are too few for a mask, yet the phone itself is shown. The row is a member through
  // m2, but 1.5 is not an integer and gives no label.
  put_row("c2", R"({"id":"c2","name":"B","phone":"12","loyalty_customer_id":"m2","points_balance":1.5})");
  put_row("c3", R"({"id":"c3","name":"C","points_balance":4})");
  // A numeric name is not text, so the row exists but yields no view.
  put_row("c4", R"({"id":"c4","name":7})");

  auto view = [&](std::string_view id) { return customer_by_id(st(), core->session(), "en", id).value(); };
  // The fields are given by position: the two booleans are pending, then is_member. A field added
  // to CustomerView in between shifts these values.
  EXPECT_EQ(view("c1"), (CustomerView{"c1", "A", "(010) 1234-5678", "\u2022\u2022\u2022\u2022 5678", "c1", false, true,
                                      "-3 points", "pos"}));
  EXPECT_EQ(view("c2"), (CustomerView{"c2", "B", "12", std::nullopt, "m2", false, true, std::nullopt, std::nullopt}));
  EXPECT_EQ(view("c3")->balance_label, std::nullopt);  // not a member
  EXPECT_EQ(view("c4"), std::nullopt);
  EXPECT_EQ(customer_for_member(st(), core->session(), "en", "m2").value()->id, "c2");
  EXPECT_EQ(customer_for_member(st(), core->session(), "en", "c1").value()->id, "c1");

  // The mode is read again on the next call, so the same row c1 changes from "-3 points" to its
  // visits_balance of 7 with the other unit.
  ASSERT_TRUE(st().kv_set("cache:loyalty_settings", R"({"enabled":true,"mode":"visits"})"));
  sign_in_with({"customers.attach"});  // no "customers.view": the masked phone only
  EXPECT_EQ(view("c1")->balance_label, "7 orders");
  EXPECT_EQ(view("c1")->phone, std::nullopt);
  EXPECT_EQ(view("c1")->phone_masked, "\u2022\u2022\u2022\u2022 5678");
}

TEST_F(CustomerDirectoryTest, SearchRanksByNameOrByPhone) {
  put_row("1", R"({"id":"1","name":"Ali Hassan","phone":"01012345678"})");
  // Only phone_key is present here, and a phone query must still find the row.
  put_row("2", R"({"id":"2","name":"Hassan Ali","phone_key":"201099887766"})");
  put_row("3", R"({"id":"3","name":"ahmed","phone":"+20 100 000 2011"})");
  // Has the same phone as Ali Hassan but no name, so it must not appear in any result below.
  put_row("4", R"({"id":"4","phone":"01012345678"})");
  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  // For "hassan" the second row matches as a prefix (0) and the first at a later word (1), so rank
  // beats the alphabet. For "ssan" both match inside a word (2) and the names decide. "Ahmed 012"
  // has 3 digits among 8 characters, less than half, so its digits are not looked up as a phone.
  const Case cases[] = {
      {"  ", {"ahmed", "Ali Hassan", "Hassan Ali"}},
      {"hassan", {"Hassan Ali", "Ali Hassan"}},
      {"ssan", {"Ali Hassan", "Hassan Ali"}},
      {"HASSAN ALI", {"Hassan Ali"}},
      {"010 1234 5678", {"Ali Hassan"}},                 // normal form equal: rank 0
      {"00201", {"ahmed", "Ali Hassan", "Hassan Ali"}},  // no normal form; digits "201" held by all
      {"0100 000", {"ahmed"}},
      {"ab1", {}},
      {"Ahmed 012", {}},  // three digits against eight characters: a name query
  };
  for (const Case& c : cases) EXPECT_EQ(names_found(c.query), c.names) << c.query;
}

TEST_F(CustomerDirectoryTest, SearchMatchesNamesInEitherScriptAndPhonesInEitherDigitsTakingTheQueryLiterally) {
  put_row("1", R"({"id":"1","name":"Mona Adel","phone":"01012345678"})");
  put_row("2", R"({"id":"2","name":"محمد علي","phone":"٠١٢٢٣٣٣٤٤٤٤"})");
  put_row("3", R"({"id":"3","name":"علي حسن","phone_key":"201099887766"})");
  put_row("4", R"({"id":"4","name":"100% Juice_Bar"})");
  // Found by its lower-case spelling, which needs case folding beyond ASCII.
  put_row("5", R"({"id":"5","name":"ΣΟΦΙΑ"})");
  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  // The "%" and "_" cases separate literal matching from SQL patterns: under LIKE, "m%a" and
  // "mon_" would find Mona Adel, and "%" alone would find every name.
  const Case cases[] = {
      {"MONA", {"Mona Adel"}},
      {"mOnA aD", {"Mona Adel"}},
      {"adel", {"Mona Adel"}},
      {"علي", {"علي حسن", "محمد علي"}},  // a prefix first, then a word's prefix
      {"حمد", {"محمد علي"}},             // anywhere in a word
      {"σοφια", {"ΣΟΦΙΑ"}},
      {"01012345678", {"Mona Adel"}},
      {"٠١٠١٢٣٤٥٦٧٨", {"Mona Adel"}},  // Arabic-Indic digits read as digits
      {"۰۱۰ ۱۲۳۴", {"Mona Adel"}},     // and the extended ones
      {"2233", {"محمد علي"}},          // a phone stored in Arabic-Indic digits
      {"+20 10 9988 7766", {"علي حسن"}},
      {"%", {"100% Juice_Bar"}},
      {"0%", {"100% Juice_Bar"}},
      {"e_b", {"100% Juice_Bar"}},
      {"_", {"100% Juice_Bar"}},
      {"m%a", {}},
      {"mon_", {}},
      {"*", {}},
      {"zz", {}},
      {"5555", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(names_found(c.query), c.names) << c.query;
}

// Every write of a customer row after a search is seen by the next one: made here, rewritten or
// deleted by the pull, or given up by a rolled-back transaction; another branch's rows never.
TEST_F(CustomerDirectoryTest, SearchSeesEveryLaterWriteOfTheBranchsRows) {
  put_row("1", R"({"id":"1","name":"Ali"})");
  put_row("2", R"({"id":"2","name":"Alia"})");
  ASSERT_EQ(names_found("al"), (std::vector<std::string>{"Ali", "Alia"}));

  ASSERT_TRUE(create_customer(st(), core->session(), stamp(), clock, "en", "Alaa", "0100 111 2222"));
  EXPECT_EQ(names_found("al"), (std::vector<std::string>{"Alaa", "Ali", "Alia"}));
  EXPECT_EQ(names_found("01001112222"), (std::vector<std::string>{"Alaa"}));
  // The flags follow the order of the search, Alaa, Ali, Alia, so only the first belongs to the
  // customer made here.
  auto pending = [&] {
    std::vector<bool> flags;
    const auto found = search_customers(st(), core->session(), "en", "al").value();
    for (const auto& v : found) flags.push_back(v.pending);
    return flags;
  };
  EXPECT_EQ(pending(), (std::vector<bool>{true, false, false}));  // only its own command makes it pending
  ASSERT_TRUE(st().store_lock().conn().execute("UPDATE outbox SET status='dead'"));
  EXPECT_EQ(pending(), (std::vector<bool>{true, false, false}));
  ASSERT_TRUE(st().store_lock().conn().execute("UPDATE outbox SET status='acked'"));
  EXPECT_EQ(pending(), (std::vector<bool>{false, false, false}));
  {
    // The block releases the store lock before the next search, which takes it itself.
    auto locked = st().store_lock();
    const auto wrote = store::upsert_sync_row_text(locked.conn(), test::kBranch, "customer", "1", 5,
                                                   R"({"id":"1","name":"Zaid Ali"})", false);
    ASSERT_TRUE(wrote) << wrote.error().detail;
    ASSERT_TRUE(*wrote);
    // Raw SQL, so a search that learned of changes only from the store's own write functions would
    // still show Alia.
    ASSERT_TRUE(locked.conn().execute("DELETE FROM sync_rows WHERE id='2'"));
    // Alba matches "al" and would come between Alaa and Zaid Ali if the branch were ignored.
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES('customer','9','b2',1,'{\"id\":\"9\",\"name\":\"Alba\"}')"));
  }
  EXPECT_EQ(names_found("al"), (std::vector<std::string>{"Alaa", "Zaid Ali"}));
  {
    auto locked = st().store_lock();
    // The rows are changed and deleted, then restored by the rollback. A search that kept what it
    // saw inside the transaction would lose them.
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    ASSERT_TRUE(locked.conn().execute("UPDATE sync_rows SET data='{\"id\":\"1\",\"name\":\"Omar\"}' WHERE id='1'"));
    ASSERT_TRUE(locked.conn().execute("DELETE FROM sync_rows WHERE type='customer'"));
    ASSERT_TRUE(tx.rollback());
  }
  EXPECT_EQ(names_found("al"), (std::vector<std::string>{"Alaa", "Zaid Ali"}));
  ASSERT_TRUE(st().store_lock().conn().execute("UPDATE sync_rows SET data='{\"id\":\"1\",\"name\":\"Omar\"}' WHERE id='1'"));
  EXPECT_EQ(names_found("al"), (std::vector<std::string>{"Alaa"}));
  EXPECT_EQ(names_found("omar"), (std::vector<std::string>{"Omar"}));
  // Without a WHERE clause SQLite may clear a table without visiting its rows, in which case a
  // per-row update hook is not called; the search must notice this delete too.
  ASSERT_TRUE(st().store_lock().conn().execute("DELETE FROM sync_rows"));
  EXPECT_EQ(names_found(""), (std::vector<std::string>{}));
}

TEST_F(CustomerDirectoryTest, SearchKeepsFiftyAndNeedsAttachOrView) {
  // Numbering from 100 keeps every id at three digits, so n100 to n159 sort alike as text and as
  // numbers, and n100 is first.
  for (int i = 0; i < 60; ++i) {
    const std::string id = std::to_string(100 + i);
    put_row(id, R"({"id":")" + id + R"(","name":"n)" + id + "\"}");
  }
  EXPECT_EQ(names_found("").size(), 50u);
  EXPECT_EQ(names_found("").front(), "n100");
  sign_in_with({"customers.attach"});
  EXPECT_EQ(names_found("n1").size(), 50u);
  // With neither right, the refusal names "customers.view", although "customers.attach" alone was
  // enough just above.
  sign_in_with({});
  EXPECT_EQ(search_customers(st(), core->session(), "en", "").error(),
            VeltoError::forbidden("customers", "customers.view"));
}

TEST_F(CustomerDirectoryTest, AnOrdersCustomerIsItsLinkWhileAChangeIsQueuedElseItsLedgerRow) {
  put_row(std::string(kCustomerA), R"({"id":")" + std::string(kCustomerA) + R"(","name":"A"})");
  put_row("c-b", R"({"id":"c-b","name":"B"})");
  {
    auto locked = st().store_lock();
    // The order has two names, the ledger key k1 and the server id srv1. The lookups below use
    // both, while the link is stored under k1 only.
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_orders(okey,server_id,branch_id,till_id,status,payment_method,created_at,raw,origin,"
        "local_updated_at) VALUES('k1','srv1','b1','t1','completed','cash','2025-01-01T00:00:00Z',?1,'server',0)",
        std::string(R"({"customer_id":"c-b"})")));
  }
  auto customer_of = [&](std::string_view id) {
    auto v = order_customer(st(), core->session(), "en", id).value();
    return v ? v->name : std::string("-");
  };
  EXPECT_EQ(customer_of("srv1"), "B");
  ASSERT_TRUE(st().kv_set("order_customer:k1", R"({"customer_id":")" + std::string(kCustomerA) + "\"}"));
  EXPECT_EQ(customer_of("k1"), "B");  // nothing queued: the ledger stands
  // A change is now open for k1, so the link to A overrides the ledger's c-b. Asking by srv1 gives
  // A too, which means the server id is resolved to k1 before the link is read.
  ASSERT_TRUE(queue_order_customer(st(), stamp(), DateTime{}, "k1", std::string(kCustomerA)));
  EXPECT_EQ(customer_of("srv1"), "A");
  EXPECT_EQ(customer_of("k1"), "A");
  // An order the ledger does not know: the link.
  ASSERT_TRUE(st().kv_set("order_customer:k9", R"({"customer_id":"c-b"})"));
  EXPECT_EQ(customer_of("k9"), "B");
  EXPECT_EQ(customer_of("k10"), "-");
}

// Each order's customer phone, canonical: the delivery block's phone first, else its customer's
// (found as order_customer finds the customer); "" for none, and for everyone when the session may
// not see phones.
TEST_F(CustomerDirectoryTest, AnOrdersPhoneKeyIsItsDeliveryPhoneElseItsCustomersPhone) {
  put_row("c-b", R"({"id":"c-b","name":"B","phone":"0100 123 4567"})");
  put_row("c-n", R"({"id":"c-n","name":"N"})");
  {
    auto locked = st().store_lock();
    // An ASSERT inside this lambda returns from the lambda only, not from the test.
    const auto order = [&](const char* okey, const char* server_id, const std::string& raw) {
      ASSERT_TRUE(locked.conn().execute(
          "INSERT INTO ledger_orders(okey,server_id,branch_id,till_id,status,payment_method,created_at,raw,origin,"
          "local_updated_at) VALUES(?1,?2,'b1','t1','completed','cash','2025-01-01T00:00:00Z',?3,'server',0)",
          std::string(okey), std::string(server_id), raw));
    };
    order("k1", "srv1", R"({"customer_id":"c-b"})");
    order("k2", "srv2", R"({"customer_id":"c-n"})");
    // Both sources are present and differ, so 201225550101 in the result can only come from the
    // delivery block.
    order("k3", "srv3", R"({"customer_id":"c-b","delivery":{"channel":"outside","customer_phone":"+20 122 555 0101"}})");
    order("k4", "srv4", R"({})");
  }
  ASSERT_TRUE(st().kv_set("order_customer:k9", R"({"customer_id":"c-b"})"));
  // Server ids, ledger keys and an unknown order are mixed; the answer has one entry for each id,
  // in the same order.
  const std::vector<std::string> ids = {"srv1", "k2", "srv3", "srv4", "k9", "k10"};
  EXPECT_EQ(order_phone_keys(st(), core->session(), ids).value(),
            (std::vector<std::string>{"201001234567", "", "201225550101", "", "201001234567", ""}));

  sign_in_with({"customers.attach"});  // no "customers.view"
  // Without the right to view, the call still succeeds and gives six empty strings, so callers can
  // keep pairing entries with ids.
  EXPECT_EQ(order_phone_keys(st(), core->session(), ids).value(), std::vector<std::string>(ids.size()));
}

TEST(CustomerAddressViewTest, AnAddressJoinsItsNonBlankPartsInOrder) {
  api::CustomerAddress a;
  // Parsed from upper-case hex but expected in lower case, the form the view gives.
  a.id = Uuid::parse("AABBCCDD-0000-4000-8000-000000000001").value();
  a.label = json::Maybe<std::string>(std::string(" Home "));
  a.place_name = json::Maybe<std::string>(std::string("Tower"));
  // A blank part is left out together with its separator, so Tower and the street are joined by a
  // single dot.
  a.floor = json::Maybe<std::string>(std::string("  "));
  a.address_line = json::Maybe<std::string>(std::string(" 5 Nile St "));
  a.delivery_notes = json::Maybe<std::string>(std::string(""));
  a.use_count = 3;
  EXPECT_EQ(customer_address_view(a), (CustomerAddressView{"aabbccdd-0000-4000-8000-000000000001", "Home",
                                                           "Tower \u00b7 5 Nile St", std::nullopt, 3}));
  EXPECT_EQ(customer_address_view(api::CustomerAddress{}).address, "");
}

}  // namespace
}  // namespace velto::customers
