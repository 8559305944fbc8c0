/*
 * Checks capability decisions from the bare grant rules up to the signed-in session. The first
 * tests pass grants and requests straight to evaluate_grant, decide_capability and decision_view.
 * Later ones wrap the same grants in a SessionState, and then in a SessionSlot, to show what
 * answers when grants are absent, replaced or edited in place. One test reads grants from JSON and
 * pins which malformed parts are dropped. The helpers req, holding and state_with build these
 * values, so a test states just the fields it is about.
 */
#include "core/session/capability_decision.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/session/session_can.h"
#include "core/session/session_decision.h"
#include "core/session/staff_grants.h"

namespace velto::session {
namespace {

// Leaves every figure and the own flag absent, so a test that sets one field knows no other limit
// can be the one that refuses.
rules::CapabilityRequest req(std::string key) {
  rules::CapabilityRequest r;
  r.capability = std::move(key);
  return r;
}

// The arguments run held, limits, ask_manager: holding({}, {}, {"orders.void"}) holds nothing and
// may just ask for orders.void.
AuthzGrants holding(std::vector<std::string> caps, std::map<std::string, api::Limits> limits = {},
                    std::vector<std::string> ask = {}) {
  AuthzGrants g;
  g.capabilities = std::move(caps);
  g.limits = std::move(limits);
  g.ask_manager = std::move(ask);
  return g;
}

TEST(EvaluateGrantTest, LimitsOwnAndAskManager) {
  // Refunds are approvable, so the same limit of 5000 shows both sides of the boundary: 5000 is
  // allowed, 5001 needs approval.
  const auto refunds_5000 = holding({"refunds.create"}, {{"refunds.create", api::Limits{.max_amount = 5000}}});
  // Two limits at once show their order: with own unknown or false the reason is not_yours even at
  // age 1, and just with own true does the age count, 30 passing and 31 being over.
  const auto void_own = holding({"orders.void"}, {{"orders.void", api::Limits{.max_age_minutes = 30, .own = true}}});
  // A limit of 0 is a real limit, so an amount of 1 exceeds it; this capability is not approvable,
  // which turns the refusal into deny.
  const auto force_close = holding({"till.force_close"}, {{"till.force_close", api::Limits{.max_amount = 0}}});
  const auto value_cap = holding({"inventory.waste.record"}, {{"inventory.waste.record", api::Limits{.max_value = 100}}});
  auto amount = [](std::string key, std::int64_t a) {
    auto r = req(std::move(key));
    r.amount_minor = a;
    return r;
  };
  auto void_req = [](std::optional<bool> own, std::optional<std::int64_t> age) {
    auto r = req("orders.void");
    r.own = own;
    r.age_minutes = age;
    return r;
  };
  auto value_req = [](std::optional<std::int64_t> v) {
    auto r = req("inventory.waste.record");
    r.value_minor = v;
    return r;
  };
  struct Case {
    const char* name;
    AuthzGrants grants;
    rules::CapabilityRequest request;
    GrantOutcome expected;
  };
  const GrantOutcome allow{Decision::allow, Reason::none};
  // The rows hold whole AuthzGrants, so each one also goes through the conversion to capability
  // numbers. That is how orders.fly, held yet absent from the catalogue, ends as deny.
  const std::vector<Case> cases = {
      {"at the limit", refunds_5000, amount("refunds.create", 5000), allow},
      {"over the limit, approvable", refunds_5000, amount("refunds.create", 5001),
       {Decision::needs_approval, Reason::over_limit}},
      {"no figure against a limit", refunds_5000, req("refunds.create"), allow},
      {"negative amount", refunds_5000, amount("refunds.create", -9), allow},
      {"over the limit, not approvable", force_close, amount("till.force_close", 1), {Decision::deny, Reason::over_limit}},
      {"own-only, own unknown", void_own, void_req(std::nullopt, 1), {Decision::needs_approval, Reason::not_yours}},
      {"own-only, not own", void_own, void_req(false, 1), {Decision::needs_approval, Reason::not_yours}},
      {"own-only, own and young", void_own, void_req(true, 30), allow},
      {"own-only, own but too old", void_own, void_req(true, 31), {Decision::needs_approval, Reason::over_limit}},
      {"value limit", value_cap, value_req(101), {Decision::needs_approval, Reason::over_limit}},
      {"no value limit, unknown cost", holding({"inventory.waste.record"}), value_req(INT64_MAX), allow},
      {"not held, ask a manager", holding({}, {}, {"orders.void"}), req("orders.void"),
       {Decision::needs_approval, Reason::not_held}},
      {"not held", holding({}), req("orders.void"), {Decision::deny, Reason::not_held}},
      {"ask a manager, not approvable", holding({}, {}, {"customers.edit"}), req("customers.edit"),
       {Decision::deny, Reason::not_held}},
      {"unknown key, even when listed", holding({"orders.fly"}), req("orders.fly"), {Decision::deny, Reason::not_held}},
      {"held wins over ask_manager", holding({"orders.void"}, {}, {"orders.void"}), req("orders.void"), allow},
  };
  // The row's name is printed on failure, and EXPECT lets the remaining rows run.
  for (const Case& c : cases) EXPECT_EQ(evaluate_grant(c.grants, c.request), c.expected) << c.name;
}

TEST(DecideCapabilityTest, ApproverMustHoldItOutrightWithinOwnLimitsAndNotBeTheActor) {
  // The request's 1000 equals the manager's max_percent of 1000 and passes; raised to 1500 below,
  // it is over.
  auto pct = req("orders.discount.manual_percent");
  pct.percent_bps = 1000;
  const auto manager = holding({"orders.discount.manual_percent"},
                               {{"orders.discount.manual_percent", api::Limits{.max_percent = 1000}}});
  EXPECT_EQ(decide_capability(manager, "m", "c", pct), std::nullopt);
  // The grants would allow this request, so the refusal comes from the equal ids alone.
  EXPECT_EQ(decide_capability(manager, "c", "c", pct), Reason::same_person);
  pct.percent_bps = 1500;
  EXPECT_EQ(decide_capability(manager, "m", "c", pct), Reason::over_limit);
  // Being allowed to ask for approval does not make an approver: the evaluation gives
  // needs_approval, and its reason, not_held, becomes the refusal.
  EXPECT_EQ(decide_capability(holding({}, {}, {"orders.discount.manual_percent"}), "m", "c", pct), Reason::not_held);
}

TEST(DecisionViewTest, WordsAndTranslatedReasons) {
  EXPECT_EQ(decision_view({Decision::allow, Reason::none}, "en"), (ActDecisionView{"allow", ""}));
  EXPECT_EQ(decision_view({Decision::needs_approval, Reason::over_limit}, "en"),
            (ActDecisionView{"needs_approval", "This is over your limit \u2014 a manager must approve."}));
  // The word stays English in every locale because the UI receives it as a code; just the reason
  // is translated.
  EXPECT_EQ(decision_view({Decision::deny, Reason::not_held}, "ar"),
            (ActDecisionView{"deny", "\u064a\u062d\u062a\u0627\u062c \u0647\u0630\u0627 \u0625\u0644\u0649 "
                                     "\u0645\u0648\u0627\u0641\u0642\u0629 \u0627\u0644\u0645\u062f\u064a\u0631."}));
  EXPECT_EQ(decision_view({Decision::deny, Reason::same_person}, "ar").reason, "لا يمكنك الموافقة على طلبك بنفسك.");
}

// By default the permissions are not loaded and the role is teller, so a call with just nullopt
// reaches the built-in pairs.
SessionState state_with(std::optional<AuthzGrants> grants, bool permissions_loaded = false, std::string role = "teller",
                        std::vector<api::UserPermissionItem> permissions = {}) {
  SessionState s;
  s.authz = std::move(grants);
  s.snapshot.permissions_loaded = permissions_loaded;
  s.snapshot.role = std::move(role);
  s.permissions = std::move(permissions);
  return s;
}

TEST(SessionCanTest, GrantsThenPermissionPairsThenDefaultRoles) {
  // The refused row comes first on purpose: a lookup that stopped at the first match for orders
  // and delete would answer no.
  const std::vector<api::UserPermissionItem> delete_orders = {{"delete", false, "orders"}, {"delete", true, "orders"}};
  // Grants alone decide, whatever the permissions say.
  EXPECT_FALSE(session_can(state_with(holding({"payments.take"}), true, "teller", delete_orders), "orders.void"));
  EXPECT_TRUE(session_can(state_with(holding({"orders.void"})), "orders.void"));
  // Loaded permissions: a refused duplicate is passed over.
  EXPECT_TRUE(session_can(state_with(std::nullopt, true, "teller", delete_orders), "orders.void"));
  // With just the refused row left the answer is no, so the row's granted flag counts and not its
  // mere presence.
  EXPECT_FALSE(session_can(state_with(std::nullopt, true, "teller", {{"delete", false, "orders"}}), "orders.void"));
  // Not loaded: the built-in pairs.
  const auto bare = state_with(std::nullopt);
  EXPECT_TRUE(session_can(bare, "payments.take"));
  EXPECT_TRUE(session_can(bare, "orders.create"));
  EXPECT_FALSE(session_can(bare, "orders.void"));
  EXPECT_FALSE(session_can(bare, "till.cash_spot_check"));
  EXPECT_FALSE(session_can(bare, "till.force_close"));
  // No resource: the role's default bit, only with loaded permissions.
  EXPECT_TRUE(session_can(state_with(std::nullopt, true, "waiter"), "pos.sign_in"));
  EXPECT_FALSE(session_can(state_with(std::nullopt, true, "waiter"), "till.force_close"));
  // A powerful role name gives nothing by itself: super_admin is refused the sign-in that waiter
  // is given.
  EXPECT_FALSE(session_can(state_with(std::nullopt, true, "super_admin"), "pos.sign_in"));
  // Held and asked in the same spelling and still no, because the capital letter makes it a
  // different key.
  EXPECT_FALSE(session_can(state_with(holding({"Orders.void"})), "Orders.void"));
}

TEST(SessionCanTest, PosRole) {
  EXPECT_EQ(session_pos_role(state_with(holding({"kitchen.display.read"}))), "kitchen");
  // One capability beyond the kitchen display is enough to leave the kitchen role.
  EXPECT_EQ(session_pos_role(state_with(holding({"kitchen.display.read", "tickets.open"}))), "waiter");
  EXPECT_EQ(session_pos_role(state_with(holding({"orders.void"}))), "waiter");
  // till.open decides over the kitchen display, though both are held.
  EXPECT_EQ(session_pos_role(state_with(holding({"till.open", "kitchen.display.read"}))), "teller");
  // Without grants the role name is mapped instead: branch_manager works as teller, while kitchen
  // stays kitchen.
  EXPECT_EQ(session_pos_role(state_with(std::nullopt, false, "branch_manager")), "teller");
  EXPECT_EQ(session_pos_role(state_with(std::nullopt, false, "kitchen")), "kitchen");
}

TEST(SessionDecisionTest, SignedOutUnknownAndWithoutGrants) {
  SessionSlot slot;
  auto void_req = req("orders.void");
  // An empty slot answers not_held rather than signed_out, so a caller cannot tell from this
  // outcome that nobody is signed in.
  EXPECT_EQ(decide_for_session(slot, void_req), (GrantOutcome{Decision::deny, Reason::not_held}));
  slot.set(state_with(std::nullopt));
  // A session without grants is still decided: orders.create is allowed here, as it is for the
  // bare state in the session_can test, and orders.void is refused.
  EXPECT_EQ(decide_for_session(slot, req("orders.create")), (GrantOutcome{Decision::allow, Reason::none}));
  EXPECT_EQ(decide_for_session(slot, void_req), (GrantOutcome{Decision::deny, Reason::not_held}));
  slot.set(state_with(holding({}, {}, {"orders.void"})));
  // The age of 5 and the own flag of false change nothing, since no limits are given and the
  // capability is not held.
  EXPECT_EQ(decide_named_capability(slot, "en", "orders.void", std::nullopt, 5, false),
            (ActDecisionView{"needs_approval", "This needs a manager's approval."}));
  // An unknown key shares its text with the case above, so just the decision word tells the two
  // apart.
  EXPECT_EQ(decide_named_capability(slot, "en", "orders.fly", std::nullopt, std::nullopt, std::nullopt),
            (ActDecisionView{"deny", "This needs a manager's approval."}));
}

TEST(ReadAuthzLimitsTest, TheStaffRowsGrants) {
  auto read = [](std::string_view text) { return read_authz_limits(json::parse(text).value()); };
  // Without a capabilities array there are no grants at all, which differs from an empty array:
  // that one gives grants that hold nothing.
  EXPECT_EQ(read(R"({"id":"u"})"), std::nullopt);
  EXPECT_EQ(read(R"({"capabilities":"orders.void"})"), std::nullopt);
  // Each malformed part sits beside a good one, to show that it is dropped alone: the 7 goes while
  // both strings around it stay, and an ask_manager that is an object reads as empty.
  const auto g = read(R"({"capabilities":["orders.void",7,"refunds.create"],"ask_manager":{},"is_owner":"yes",
      "limits":{"refunds.create":{"max_amount":5000,"max_percent":12.5,"max_value":"9","max_age_minutes":9223372036854775808,"own":true},
                "orders.void":[1]}})");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->capabilities, (std::vector<std::string>{"orders.void", "refunds.create"}));
  EXPECT_TRUE(g->ask_manager.empty());
  // The text "yes" is not a JSON boolean, so it does not make an owner.
  EXPECT_FALSE(g->owner);
  // 12.5 is not whole, "9" is text and 9223372036854775808 is one above the largest int64; all
  // three become absent, while max_amount and own survive.
  EXPECT_EQ(g->limits.at("refunds.create"), (api::Limits{.max_amount = 5000, .own = true}));
  // The array in place of an object leaves an entry without limits, so the key is present but
  // restricts nothing.
  EXPECT_EQ(g->limits.at("orders.void"), api::Limits{});
  EXPECT_TRUE(read(R"({"capabilities":[],"is_owner":true})")->owner);
}

}  // namespace
}  // namespace velto::session

namespace velto::session {
namespace {

// The decisions' form of the grants is made when they are set or changed, and follows them.
TEST(SessionDecisionTest, PolicyFollowsTheGrantsWhenTheyChange) {
  SessionSlot slot;
  EXPECT_EQ(slot.policy(), nullptr);
  SessionState state;
  state.authz = holding({"refunds.create", "no.such.key"}, {{"refunds.create", api::Limits{.max_amount = 5000}},
                                                            {"no.such.key", api::Limits{.max_amount = 1}}},
                        {"orders.void"});
  slot.set(state);
  ASSERT_NE(slot.policy(), nullptr);
  // 69 and 64 are the catalogue numbers of refunds.create and orders.void; renumbering the
  // catalogue breaks these lines.
  EXPECT_TRUE(slot.policy()->caps.has(69));
  EXPECT_EQ(slot.policy()->limits.size(), 1u);  // the unknown key dropped
  EXPECT_TRUE(slot.policy()->ask_manager.has(64));
  rules::CapabilityRequest refund = req("refunds.create");
  // One above the limit of 5000, so the same request flips to allow once the limits are cleared
  // below.
  refund.amount_minor = 5001;
  EXPECT_EQ(decide_for_session(slot, refund).decision, Decision::needs_approval);

  // The edit goes through update so that the slot can remake its policy; refunds.create is still
  // held, now without a limit.
  ASSERT_TRUE(slot.update([](SessionState& s) { s.authz->limits.clear(); }));
  EXPECT_EQ(decide_for_session(slot, refund).decision, Decision::allow);
  ASSERT_TRUE(slot.update([](SessionState& s) { s.authz.reset(); }));
  EXPECT_EQ(slot.policy(), nullptr);
  // An empty slot is denied, not merely sent for approval.
  slot.set(std::nullopt);
  EXPECT_EQ(decide_for_session(slot, refund).decision, Decision::deny);
}

}  // namespace
}  // namespace velto::session
