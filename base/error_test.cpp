/*
 * Compares display() with the exact expected text for each of the seven error kinds, in a table
 * pairing a factory call with its string.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto {
namespace {

TEST(ErrorTest, DisplayForms) {
  // A server error shows its code when it has one: 503 gives "busy" and drops "try later", while
  // 502 has none and falls back to "bad gateway".
  struct Case {
    VeltoError error;
    std::string text;
  } cases[] = {
      {VeltoError::offline("no route"), "offline: no route"},
      {VeltoError::unauthenticated("token expired"), "auth required: token expired"},
      {VeltoError::forbidden("orders", "void"), "forbidden: orders/void"},
      {VeltoError::validation("amount", "must be positive"), "invalid: amount: must be positive"},
      {VeltoError::server(503, "busy", "try later"), "server 503: busy"},
      {VeltoError::server(409, "SHIFT_ENDED", R"({"code":"SHIFT_ENDED"})"), "server 409: SHIFT_ENDED"},
      {VeltoError::server(502, std::nullopt, "bad gateway"), "server 502: bad gateway"},
      {VeltoError::transient("timeout"), "transient: timeout"},
      {VeltoError::internal("db: disk I/O error"), "internal: db: disk I/O error"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

}  // namespace
}  // namespace velto
