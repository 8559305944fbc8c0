/*
 * Runs a table of sample errors through catalog_error_kind and compares each result with the kind
 * expected for it.
 */
#include "core/sync/catalog_stream_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto::sync {
namespace {

TEST(CatalogErrorKind, NamesTheKindOfEveryFailure) {
  struct Case {
    VeltoError error;
    std::string_view kind;
  };
  // The two internal errors differ only in their text, which pins the "decode: " prefix as what
  // separates "decode" from "server"; 409 and the validation error show the fallback.
  const std::vector<Case> cases = {
      {VeltoError::offline("down"), "offline"},
      {VeltoError::transient("reset"), "offline"},
      {VeltoError::server(408, std::nullopt, "slow"), "offline"},
      {VeltoError::server(511, std::nullopt, "portal"), "offline"},
      {VeltoError::unauthenticated("expired"), "auth"},
      {VeltoError::server(401, std::nullopt, "no"), "auth"},
      {VeltoError::forbidden("catalog", "read"), "forbidden"},
      {VeltoError::server(429, std::nullopt, "slow down"), "throttled"},
      {VeltoError::internal("decode: expected an array"), "decode"},
      {VeltoError::internal("db: disk I/O error"), "server"},
      {VeltoError::server(409, std::string("CONFLICT"), "x"), "server"},
      {VeltoError::validation("org_id", "session has no org"), "server"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the displayed error tells which
  // row it was.
  for (const Case& c : cases) EXPECT_EQ(catalog_error_kind(c.error), c.kind) << c.error.display();
}

}  // namespace
}  // namespace velto::sync
