// The branch's open tills, the beacon's list, the LAN's word on a teller's till and the session
// queries of the till screens, on a real store file with the LAN seam bound to a recorder.
#include "core/till_ops/open_tills.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"
#include "core/till/current_till.h"
#include "core/till_ops/elsewhere.h"
#include "core/till_ops/till_lock.h"
#include "testing/lan_tills_recorder.h"

namespace velto::till_ops {
namespace {

using ledger::test::j;

constexpr std::string_view kHere = "dev-a";

// Joins the store of the ledger fixture with a session slot and a LAN recorder. Each test starts
// signed out and has to call sign_in itself, which two of them use to check the answers without a
// session.
class OpenTillsTest : public ledger::test::LedgerFixture {
 protected:
  session::SessionSlot session;
  testing::LanTillsRecorder lan;

  void sign_in(std::string user = "t1") {
    session::SessionState state;
    state.snapshot.user_id = std::move(user);
    state.snapshot.display_name = "Mona";
    // Matches the branch that the till helper writes by default, so rows count as this branch's
    // unless a test overrides it.
    state.snapshot.branch_id = "B1";
    session.set(state);
  }
  // A till row; `fields` adds or overrides members (JSON object text without braces).
  void till(std::string_view id, std::string_view teller, std::string_view opened_at, std::string_view fields = "") {
    json::Value v = j(R"({"id":")" + std::string(id) + R"(","branch_id":"B1","teller_id":")" + std::string(teller) +
                      R"(","teller_name":"N)" + std::string(teller) + R"(","status":"open","opened_at":")" +
                      std::string(opened_at) + R"("})");
    // The braces are added here, so the default empty text becomes an empty object and changes
    // nothing. A member given in `fields` replaces the default of the same name, such as
    // "status":"closed".
    const json::Value extra = j("{" + std::string(fields) + "}");
    for (const auto& [k, value] : *extra.as_object()) v.set(k, value);
    ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) {
      return ledger::ledger_upsert(db, ledger::kTill, id, v, ledger::LedgerWriteOrigin::Local());
    }));
  }
  // Sets the user's pointer to a till on this terminal. A row written by the till helper alone is
  // in the ledger but is not among this terminal's open tills.
  void point(std::string_view user, std::string_view till_id) {
    ASSERT_TRUE(store->kv_set(till::device_till_key(user), till_id));
  }
  static lan::PeerTill peer(std::string till_id, std::string person, std::string opened_at, std::string device) {
    // The person is used twice, so it is copied and not moved. Names become "Nt7" for person "t7",
    // the same pattern the till helper uses, and the code is always "P1".
    return lan::PeerTill{std::move(till_id), person, "N" + person, std::move(opened_at), std::move(device), "P1"};
  }
};

// The part of a view that the merge decides, which keeps the expected lists short.
struct Row {
  std::string till_id;
  bool this_device;
  std::string source;
  std::optional<std::string> label;
};

std::vector<Row> rows_of(const std::vector<BranchOpenTillView>& views) {
  std::vector<Row> out;
  for (const auto& v : views) out.push_back(Row{v.till_id, v.this_device, v.source, v.device_label});
  return out;
}

bool operator==(const Row& a, const Row& b) {
  return a.till_id == b.till_id && a.this_device == b.this_device && a.source == b.source && a.label == b.label;
}
// Lets a failed comparison print readable rows. The label takes part in the comparison but is not
// printed.
void PrintTo(const Row& r, std::ostream* os) { *os << r.till_id << "/" << r.this_device << "/" << r.source; }

// Each till id stands for one rule: "upper" for the exact comparison of device ids, "shut" for a
// closed row, "away" for another branch and "solo" for a row with no branch.
TEST_F(OpenTillsTest, TheBranchListMergesTheLedgerThePeersAndThisTerminal) {
  sign_in();
  till("mine", "t1", "2024-07-15T08:00:00Z", R"("device_id":"dev-a","device_label":"Front")");
  till("bar", "t2", "2024-07-15T09:00:00Z", R"("device_id":"dev-b","device_label":"Bar")");
  till("upper", "t3", "2024-07-15T07:00:00Z", R"("device_id":"DEV-A")");  // another letter case: not here
  till("shut", "t4", "2024-07-15T06:00:00Z", R"("status":"closed","device_id":"dev-b")");
  till("away", "t5", "2024-07-15T10:00:00Z", R"("branch_id":"B2")");
  till("solo", "t6", "2024-07-15T05:00:00Z", R"("branch_id":"")");
  // Two pointers make "mine" and "solo" open on this terminal, which turns their source from
  // "server" into "both".
  point("t1", "mine");
  point("t6", "solo");
  // "bar" is also an open ledger row, "shut" is closed in the ledger, and "new" is known to the
  // peers alone.
  lan.set_peer_tills({peer("bar", "t2", "2024-07-15T09:00:00Z", "dev-b"),
                      peer("shut", "t4", "2024-07-15T06:00:00Z", "dev-b"),
                      peer("new", "t7", "2024-07-15T08:00:00Z", "dev-c"),
                      peer("new", "t7", "2024-07-15T08:00:00Z", "dev-d")});  // twice: listed once

  const auto rows = branch_open_tills(*store, session, kHere, &lan).value();
  // The order follows the opening times 09, 08, 08, 07, 06 and 05. "shut" appears although its
  // ledger row is closed: that row is skipped, so the peer's announcement adds it as a fresh "lan"
  // row. "solo" keeps this_device false because its ledger row names no device and the later merge
  // changes only the source.
  EXPECT_EQ(rows_of(rows), (std::vector<Row>{{"bar", false, "both", "Bar"},
                                             {"mine", true, "both", "Front"},
                                             {"new", false, "lan", std::nullopt},  // equal times: order of adding
                                             {"upper", false, "server", std::nullopt},
                                             {"shut", false, "lan", std::nullopt},
                                             {"solo", false, "both", std::nullopt}}));
  // Index 2 is "new", whose code and name can only have come from the peer.
  EXPECT_EQ(rows[2].device_code, "P1");
  EXPECT_EQ(rows[2].teller_name, "Nt7");

  // Without the LAN the peers add nothing.
  std::vector<std::string> ids;
  const auto without_lan = branch_open_tills(*store, session, kHere, nullptr).value();
  for (const auto& r : without_lan) ids.push_back(r.till_id);
  // "new" and "shut" drop out, since the LAN was their only source.
  EXPECT_EQ(ids, (std::vector<std::string>{"bar", "mine", "upper", "solo"}));
}

// The refusal comes from the missing session and not from the empty store: after signing in, the
// same store gives an empty list.
TEST_F(OpenTillsTest, TheBranchListRefusesWithoutASessionAndIsEmptyWithNothingOpen) {
  EXPECT_EQ(branch_open_tills(*store, session, kHere, &lan).error().kind, ErrorKind::unauthenticated);
  sign_in();
  EXPECT_TRUE(branch_open_tills(*store, session, kHere, &lan).value().empty());
}

TEST_F(OpenTillsTest, TheBeaconIsHandedThisTerminalsOpenTills) {
  advertise_open_tills(*store, nullptr);  // no LAN: nothing, no failure
  // The offsets in these times must reach the beacon unchanged, so they are not written in UTC.
  till("b", "t2", "2024-07-15T09:00:00+03:00");
  till("a", "t1", "2024-07-15T08:00:00+03:00");
  till("gone", "t3", "2024-07-15T07:00:00Z", R"("status":"closed")");
  point("t1", "a");
  point("t2", "b");
  // A pointer to a closed till must not put it on the beacon.
  point("t3", "gone");
  // Stored beforehand so that the code sent is known.
  ASSERT_TRUE(store->kv_set("device_code", "K7"));
  advertise_open_tills(*store, &lan);
  const auto sent = lan.announcements();
  // One announcement only: the call without a LAN left no trace in the recorder.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].device_code, "K7");
  EXPECT_EQ(sent[0].tills, (std::vector<lan::BeaconTill>{{"a", "t1", "Nt1", "2024-07-15T08:00:00+03:00"},
                                                        {"b", "t2", "Nt2", "2024-07-15T09:00:00+03:00"}}));
}

// Covers the search for the teller's till elsewhere when the ledger has no row for it, so each
// find must come from the peers.
TEST_F(OpenTillsTest, WithoutALedgerRowThePeersSayWhereTheTellersTillIsOpen) {
  sign_in();
  struct Case {
    const char* what;
    std::vector<lan::PeerTill> peers;
    // Set on the recorder by hand and not derived from the peers, so the table fixes both inputs
    // separately.
    bool teller_live;
    std::optional<std::string> elsewhere;
  };
  // The first four cases must find nothing, each for a different reason. In the last, "x" belongs
  // to another teller, and "y" comes before "z" both in the list and by opening time.
  const std::vector<Case> cases = {
      {"no peer", {}, false, std::nullopt},
      {"another teller's till", {peer("x", "t2", "2024-07-15T08:00:00Z", "dev-b")}, true, std::nullopt},
      {"a peer announcing this terminal's till", {peer("x", "t1", "2024-07-15T08:00:00Z", "dev-a")}, true, std::nullopt},
      {"an announcement without a till id", {peer("", "t1", "2024-07-15T08:00:00Z", "dev-b")}, false, std::nullopt},
      {"the teller's till on a peer",
       {peer("x", "t2", "2024-07-15T08:00:00Z", "dev-b"), peer("y", "t1", "2024-07-15T08:30:00Z", "dev-c"),
        peer("z", "t1", "2024-07-15T09:00:00Z", "dev-d")},
       true,
       "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lan.set_peer_tills(c.peers);
    lan.set_teller_peer_live(c.teller_live);
    // Outer value is the call's result, inner optional the till found; having none is not an
    // error.
    const auto found = check_till_elsewhere(*store, session, kHere, &lan).value();
    EXPECT_EQ(found ? std::optional(found->till_id) : std::nullopt, c.elsewhere);
    if (found) {
      EXPECT_EQ(found->source, "lan");
      EXPECT_EQ(found->device_label, std::nullopt);
      EXPECT_EQ(found->device_code, "P1");
    }
    // The same peers are asked through the lower function to see that the live flag is passed on
    // as set.
    const LanTillWord word = lan_peer_open_tills(&lan, "t1");
    EXPECT_EQ(word.teller_peer_live, c.teller_live);
  }
  EXPECT_EQ(lan_peer_open_tills(nullptr, "t1").candidate, std::nullopt);

  // The ledger's row comes before the LAN's word.
  till("led", "t1", "2024-07-15T07:00:00Z", R"("device_id":"dev-e")");
  // The recorder still holds the peers of the last case, where "y" would be found, so "led" shows
  // that the ledger is preferred.
  EXPECT_EQ(check_till_elsewhere(*store, session, kHere, &lan).value()->till_id, "led");
}

// Checks the two queries in three states: signed out, with capability grants, and with a plain
// permission list.
TEST_F(OpenTillsTest, TheSessionQueriesOfTheTillScreens) {
  EXPECT_TRUE(session_capabilities(session).empty());
  EXPECT_FALSE(session_has_permission(session, "orders", "create"));

  session::SessionState state;
  state.snapshot.user_id = "t1";
  state.authz = session::AuthzGrants{{"till.open", "no.such.key", "orders.create"}, {}, {}, false};
  session.set(state);
  // "no.such.key" is dropped because the catalogue does not have it, and the other two come back
  // in an order different from the one granted.
  EXPECT_EQ(session_capabilities(session), (std::vector<std::string>{"orders.create", "till.open"}));  // catalogue order

  // The grants are cleared first, so the answers below rest on the permission list alone.
  state.authz.reset();
  state.snapshot.permissions_loaded = true;
  // The middle member tells granted from refused, so a listed entry is not enough to allow an act.
  state.permissions = {{"delete", true, "orders"}, {"create", false, "orders"}};
  session.set(state);
  EXPECT_TRUE(session_has_permission(session, "orders", "delete"));
  EXPECT_FALSE(session_has_permission(session, "orders", "create"));  // refused
  EXPECT_FALSE(session_has_permission(session, "tills", "create"));   // not listed
}

}  // namespace
}  // namespace velto::till_ops
