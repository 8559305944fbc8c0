// The positional codec: its fixed bytes, its strict reads and the round trip of every record.
#include <gtest/gtest.h>

#include "core/bridge/codec.h"
#include "core/bridge/gen/cases.h"
#include "core/bridge/gen/records.h"

namespace velto::bridge {
namespace {

template <class T>
Bytes encode(const T& v) {
  Writer w;
  put(w, v);
  return w.take();
}

TEST(BridgeCodecTest, FixedBytes) {
  EXPECT_EQ(encode(std::string("abc")), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(encode(std::string()), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(encode(std::optional<std::int64_t>()), (Bytes{0}));
  EXPECT_EQ(encode(std::optional<std::int64_t>(1)), (Bytes{1, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(encode(std::vector<std::string>()), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(encode(VeltoError::server(503, "x", "y")),
            (Bytes{4, 0, 0, 0, 0xF7, 0x01, 1, 0, 0, 0, 'x', 1, 0, 0, 0, 'y'}));
  // A server error without a code travels with an empty one and reads back without it.
  Bytes no_code = encode(VeltoError::server(500, std::nullopt, "down"));
  EXPECT_EQ(Bytes(no_code.begin() + 6, no_code.begin() + 10), (Bytes{0, 0, 0, 0}));
  Reader r(no_code);
  VeltoError back;
  ASSERT_TRUE(get(r, back));
  EXPECT_EQ(back, VeltoError::server(500, std::nullopt, "down"));
}

// The wire numbers of an enumeration are the manifest's, not the order the core declares it in.
TEST(BridgeCodecTest, PrinterBrandTravelsByItsWireNumber) {
  EXPECT_EQ(encode(::velto::api::PrinterBrand::epson), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(encode(::velto::api::PrinterBrand::star), (Bytes{1, 0, 0, 0}));
  for (auto [bytes, brand] : {std::pair{Bytes{0, 0, 0, 0}, ::velto::api::PrinterBrand::epson},
                              std::pair{Bytes{1, 0, 0, 0}, ::velto::api::PrinterBrand::star}}) {
    Reader r(bytes);
    ::velto::api::PrinterBrand got{};
    ASSERT_TRUE(get(r, got));
    EXPECT_EQ(got, brand);
  }
  Bytes two{2, 0, 0, 0};
  Reader r(two);
  ::velto::api::PrinterBrand got{};
  EXPECT_FALSE(get(r, got));
  EXPECT_EQ(r.error(), "PrinterBrand 2 is not one of its values");
}

// The core may hold an approval without the approver's name; the wire has plain text for it.
TEST(BridgeCodecTest, AnAbsentApproverNameTravelsAsEmptyText) {
  ::velto::api::ApprovalView approval;
  approval.id = "a";
  Bytes bytes = encode(approval);
  // id "a"; capability, approver id and the absent name as ""; three absent amounts.
  EXPECT_EQ(bytes, (Bytes{1, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  Reader r(bytes);
  ::velto::api::ApprovalView back;
  back.approver_name = "stale";
  ASSERT_TRUE(get(r, back));
  EXPECT_FALSE(back.approver_name.has_value());
}

// The receipt's wire has plain text for the order reference (the core may lack one) and an
// optional text for the display number (the core keeps "" for none).
TEST(BridgeCodecTest, TheReceiptsReferenceAndNumberTravelInTheirWireForms) {
  ::velto::api::ReceiptView receipt;
  receipt.local_order_id = "L";
  Bytes bytes = encode(receipt);
  // local id "L"; order number absent; the absent reference as ""; the empty display number absent.
  ASSERT_GE(bytes.size(), 11u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11), (Bytes{1, 0, 0, 0, 'L', 0, 0, 0, 0, 0, 0}));
  receipt.order_ref = "BR-1";
  receipt.display_number = "17";
  Bytes numbered = encode(receipt);
  Reader r(numbered);
  ::velto::api::ReceiptView back;
  ASSERT_TRUE(get(r, back));
  EXPECT_EQ(back.order_ref, std::optional<std::string>("BR-1"));
  EXPECT_EQ(back.display_number, "17");
}

TEST(BridgeCodecTest, ReadsAreStrict) {
  struct Case {
    Bytes bytes;
    std::string error;  // empty: reads
  } cases[] = {
      {{2, 0, 0, 0, 0xC0, 0x80}, "text is not valid UTF-8"},        // overlong NUL
      {{3, 0, 0, 0, 0xED, 0xA0, 0x80}, "text is not valid UTF-8"},  // a surrogate
      {{4, 0, 0, 0, 0xF4, 0x90, 0x80, 0x80}, "text is not valid UTF-8"},  // past U+10FFFF
      {{2, 0, 0, 0, 0xE2, 0x82}, "text is not valid UTF-8"},              // cut short
      {{4, 0, 0, 0, 0xF0, 0x9F, 0x98, 0x80}, ""},
      {{0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'}, "text count -1 is negative"},
      {{0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'}, "text count 2147483647 exceeds the 4 bytes left"},
      {{5, 0, 0}, "the arguments end after 0 bytes, 4 more needed"},
  };
  for (const Case& c : cases) {
    Reader r(c.bytes);
    std::string text;
    EXPECT_EQ(r.text(text), c.error.empty());
    EXPECT_EQ(r.error(), c.error);
  }
  Bytes list{0xFF, 0xFF, 0xFF, 0xFF};
  Reader r(list);
  std::vector<std::string> items;
  EXPECT_FALSE(get(r, items));
  EXPECT_EQ(r.error(), "list count -1 is negative");
  Bytes flag{2};
  Reader rf(flag);
  bool b = false;
  EXPECT_TRUE(get(rf, b) && b);
  Bytes max{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Reader ru(max);
  std::uint64_t u = 0;
  EXPECT_TRUE(get(ru, u));
  EXPECT_EQ(u, 18446744073709551615u);
}

// decode(encode(x)) == x (doubles by bits) and encode(decode(b)) == b for each record's samples:
// empty and absent, one item and Arabic, three items with four-byte UTF-8, limits and NaN.
TEST(BridgeCodecTest, EveryRecordRoundTrips) {
  for (const cases::RecordCase& c : cases::record_cases()) {
    for (int k = 0; k < 3; ++k) {
      std::string why;
      EXPECT_TRUE(c.round_trip(k, why)) << c.name << " sample " << k << ": " << why;
    }
  }
}

// Each sample encodes to the bytes the generator works out on its own from the manifest: the bytes
// the UI's codec is tested against, so the two halves agree field by field.
TEST(BridgeCodecTest, EveryRecordEncodesToTheBytesTheUiExpects) {
  for (const cases::RecordCase& c : cases::record_cases()) {
    ASSERT_EQ(c.expected.size(), 3u) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.encoded(k), c.expected[static_cast<std::size_t>(k)]) << c.name << " sample " << k;
  }
}

}  // namespace
}  // namespace velto::bridge
