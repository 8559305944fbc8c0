/*
 * Pins the ids to fixed values, so a change to the namespace, the hashed bytes or their order
 * fails here. The two ticket ids expected in the first half serve as the namespaces for the item
 * ids in the second.
 */
#include "core/print/kitchen_ids.h"

#include <gtest/gtest.h>

namespace velto::print {
namespace {

// Expected values were computed once with Python's hashlib and uuid modules.
TEST(KitchenIdsTest, KitchenIdsAreVersionFiveUuidsInTheKitchenNamespace) {
  EXPECT_EQ(kitchen_uuid("00000000-0000-4000-8000-000000000001"), "44ba3349-0271-5217-9100-a53b1779e186");
  // Every text form of one UUID gives one ticket id.
  for (const char* form : {"9f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8", "9F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8",
                           "9f1c2a3b4d5e4f60817293a4b5c6d7e8", "{9f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}",
                           "urn:uuid:9f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8"}) {
    EXPECT_EQ(kitchen_uuid(form), "c4b261ad-4f2f-52ad-b562-ae05e92c9d35") << form;
  }
  // Text that is no UUID gives no ticket id, whereas the item id below falls back to a namespace
  // and still returns a value.
  EXPECT_EQ(kitchen_uuid("T-17"), std::nullopt);
  EXPECT_EQ(kitchen_uuid(""), std::nullopt);

  const std::string t1 = "44ba3349-0271-5217-9100-a53b1779e186";
  const std::string t2 = "c4b261ad-4f2f-52ad-b562-ae05e92c9d35";
  EXPECT_EQ(kitchen_item_uuid(t1, 0), "ca4955fb-971f-5ec7-afdd-1f63037c98cf");
  // Position 1 is the case that depends on byte order: it is hashed as 1, 0, 0, 0.
  EXPECT_EQ(kitchen_item_uuid(t1, 1), "92acda25-faba-5a94-842a-8aa47b203332");
  // The largest position sets all four bytes to 0xff.
  EXPECT_EQ(kitchen_item_uuid(t1, 4294967295u), "5b28c82b-52d6-5117-ade4-3f43c0c02b94");
  EXPECT_EQ(kitchen_item_uuid(t2, 0), "7bc97327-a19d-5e55-b50d-fd7b0eec1a50");
  EXPECT_EQ(kitchen_item_uuid(t2, 1), "d7b7fb12-2599-51fa-b7ab-f8f57a2e8175");
  EXPECT_EQ(kitchen_item_uuid("not a ticket", 0), "6768033e-2164-5824-bbd0-31a0a2d9876d");  // the nil namespace
}

}  // namespace
}  // namespace velto::print
