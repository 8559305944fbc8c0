/*
 * Checks the login body by its exact JSON text, so key order, nulls and left-out keys are all
 * covered, then the order of the input checks and the list of queued till closings read from a
 * real store.
 */
#include "core/net/login_body.h"

#include <gtest/gtest.h>

#include "core/schema/migrate.h"
#include "core/store/names.h"
#include "core/store/outbox.h"
#include "testing/manual_clock.h"

namespace velto::net {
namespace {

// The form in which UUIDs are written; the first test passes the same id in upper case.
constexpr const char* kBranch = "0b4f6c1e-2d3a-4b5c-8d9e-0f1a2b3c4d5e";

TEST(LoginBodyTest, PinModeWritesTheBranchAndThePin) {
  // Spaces around both values and upper-case digits must all be gone from the JSON.
  LoginRequest pin{.mode = LoginMode::pin, .pin = " 1234 ", .branch_id = std::string(" ") + "0B4F6C1E-2D3A-4B5C-8D9E-0F1A2B3C4D5E "};
  auto body = login_request_body(pin);
  ASSERT_TRUE(body) << body.error().display();
  EXPECT_EQ(json::to_json(*body), std::string(R"({"branch_id":")") + kBranch + R"(","email":null,"org_id":null,"pin":"1234"})");
  // The trimmed name appears between "email" and "org_id"; in the text above, its key was missing
  // altogether.
  pin.name = "  Sara ";
  EXPECT_EQ(json::to_json(login_request_body(pin).value()),
            std::string(R"({"branch_id":")") + kBranch + R"(","email":null,"name":"Sara","org_id":null,"pin":"1234"})");
}

TEST(LoginBodyTest, EmailModeWritesTheAddressThePasswordAndTheOrganisation) {
  // An empty organisation is taken as none and written as null, not refused as a bad UUID.
  LoginRequest email{.mode = LoginMode::email, .email = " a@b.test ", .password = " pw ", .org_id = ""};
  EXPECT_EQ(json::to_json(login_request_body(email).value()),
            R"({"branch_id":null,"email":"a@b.test","org_id":null,"password":"pw"})");
  email.org_id = kBranch;
  EXPECT_EQ(json::to_json(login_request_body(email).value()),
            std::string(R"({"branch_id":null,"email":"a@b.test","org_id":")") + kBranch + R"(","password":"pw"})");
}

TEST(LoginBodyTest, TheFirstFailingCheckIsReported) {
  struct Case {
    LoginRequest request;
    VeltoError error;
  };
  // Each case passes the checks before the one it names. The first also lacks a branch and the
  // fourth has a good password, yet only the earliest failure may be reported. The last two show
  // that the organisation is not trimmed: even a valid id behind a space is refused.
  const Case cases[] = {
      {{.mode = LoginMode::pin, .pin = "   "}, VeltoError::validation("pin", "is required")},
      {{.mode = LoginMode::pin, .pin = "1", .branch_id = " "}, VeltoError::validation("branch_id", "is required")},
      {{.mode = LoginMode::pin, .pin = "1", .branch_id = "B1"}, VeltoError::validation("branch_id", "not a valid uuid")},
      {{.mode = LoginMode::email, .password = "pw"}, VeltoError::validation("email", "is required")},
      {{.mode = LoginMode::email, .email = "a@b", .password = "\t"}, VeltoError::validation("password", "is required")},
      {{.mode = LoginMode::email, .email = "a@b", .password = "pw", .org_id = " x "},
       VeltoError::validation("org_id", "not a valid uuid")},
      {{.mode = LoginMode::email, .email = "a@b", .password = "pw", .org_id = std::string(" ") + kBranch},
       VeltoError::validation("org_id", "not a valid uuid")},  // not trimmed
  };
  for (const auto& c : cases) {
    auto r = login_request_body(c.request);
    ASSERT_FALSE(r) << c.error.display();
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(LoginBodyTest, ClosingTillsAreTheQueuedClosesInOutboxOrder) {
  testing::ManualClock clock;
  auto store = schema::open_store("", clock).value();
  EXPECT_EQ(closing_shift_ids(*store), "");
  // Queues one entry, with its id doubling as the idempotency key so that each entry has its own.
  auto queue = [&](std::string id, std::string_view op, std::optional<std::string> till) {
    store::NewOutboxEntry e;
    e.id = id;
    e.op_type = std::string(op);
    e.idempotency_key = id;
    e.payload = "{}";
    e.event_at = "2024-07-15T09:00:00Z";
    e.till_id = std::move(till);
    // A failed assertion leaves only this lambda, not the test; the final comparison would then
    // fail as well.
    ASSERT_TRUE(store::outbox_enqueue(*store, e));
  };
  queue("1", store::op::close_till, "A");
  queue("2", store::op::create_order, "C");
  queue("3", store::op::close_till, std::nullopt);
  queue("4", store::op::close_till, "B");
  // Entry 2 is another operation and entry 3 names no till, so only "A" and "B" remain, in the
  // order they were queued.
  EXPECT_EQ(closing_shift_ids(*store), "A,B");
}

}  // namespace
}  // namespace velto::net
