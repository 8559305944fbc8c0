#include "core/cart/cart_conn.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

class CartConnTest : public test::CartFixture {};

// Entries read ahead answer their keys, an absent one as absent, and leave the others to the
// store; a write in such a pass is refused and writes nothing, where the same write without them
// goes through.
TEST_F(CartConnTest, EntriesReadAheadAnswerTheirKeysAndAWriteBesideThemIsRefused) {
  ASSERT_TRUE(store->kv_set("cart:note", "window seat"));
  ASSERT_TRUE(store->kv_set("cart:deals", "[]"));
  auto locked = store->store_lock();
  const CartConn plain = cart_conn(locked);
  auto ahead = read_ahead(plain, {"cart:note", "cart:lines"});
  ASSERT_TRUE(ahead);
  const CartConn db{plain.conn, plain.stamp, &*ahead};
  EXPECT_EQ(read_entry(db, "cart:note").value(), std::optional<std::string>("window seat"));
  EXPECT_EQ(read_entry(db, "cart:lines").value(), std::nullopt);
  EXPECT_EQ(read_entry(db, "cart:deals").value(), std::optional<std::string>("[]")) << "not read ahead: the store's";

  const auto refused = write_entry(db, "cart:note", "aisle");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::internal);
  const store::KvRow rows[] = {{"cart:note", "aisle"}};
  EXPECT_FALSE(write_entries(db, rows));
  EXPECT_EQ(read_entry(plain, "cart:note").value(), std::optional<std::string>("window seat"));
  ASSERT_TRUE(write_entry(plain, "cart:note", "aisle"));
  EXPECT_EQ(read_entry(plain, "cart:note").value(), std::optional<std::string>("aisle"));
}

}  // namespace
}  // namespace velto::cart
