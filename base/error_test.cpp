#include <gtest/gtest.h>

#include "base/error.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto {
namespace {

TEST(ErrorTest, DisplayForms) {
  struct Case {
    VeltoError error;
    std::string text;
  } cases[] = {
      {VeltoError::offline("no route"), "offline: no route"},
      {VeltoError::unauthenticated("token expired"), "auth required: token expired"},
      {VeltoError::forbidden("orders", "void"), "forbidden: orders/void"},
      {VeltoError::validation("amount", "must be positive"), "invalid: amount: must be positive"},
      {VeltoError::server(503, "busy", "try later"), "server 503: try later"},
      {VeltoError::transient("timeout"), "transient: timeout"},
      {VeltoError::internal("db: disk I/O error"), "internal: db: disk I/O error"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

}  // namespace
}  // namespace velto
