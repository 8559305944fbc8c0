/*
 * Pins the frame format with fixed keys, a fixed signature and exact JSON text, then checks what
 * the readers accept and refuse. A change to key derivation, member order or number format shows
 * up here as a mismatch, and would also stop terminals with differing builds from understanding
 * each other.
 */
#include "core/lan/lan_frames.h"

#include <gtest/gtest.h>

#include "base/crypto.h"
#include "core/lan/lan_hub.h"

namespace velto::lan {
namespace {

constexpr std::string_view kBranch = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";
// 64 hex digits, so 32 bytes of key material; several tests cut or extend texts of this length to
// cross the boundary between hex and text.
constexpr std::string_view kHexSecret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Checked with an independent HMAC (Python's hmac module).
TEST(LanFrameKey, DerivesTheKnownKeysFromHexAndTextSecrets) {
  // The first two secrets differ only in letter case and must give one key, because both spell the
  // same bytes. The third is not hex and is used as text.
  struct Case {
    std::string secret;
    std::string key_hex;
  } cases[] = {
      {std::string(kHexSecret), "d0bf9f815488c8c653cd41d240e8f7330c70aabe46deef2e354870923a1d8799"},
      {"00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF",
       "d0bf9f815488c8c653cd41d240e8f7330c70aabe46deef2e354870923a1d8799"},
      {"not-hex-secret", "4f06eb5db058a3dd9b01afefaac880e352bc45fa1236bbab96e7334c74ae4d5d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crypto::to_hex(lan_frame_key(c.secret, kBranch)), c.key_hex) << c.secret;
  }
  // One digit fewer, or a "g", is text: its UTF-8 bytes are the key material.
  const std::string odd(kHexSecret.substr(1));
  // Dropping one digit leaves 63, an odd count, so the material is 63 bytes of text rather than 31
  // or 32 decoded ones. "0g" has an even length but a digit that is not hex, hence 2 bytes.
  EXPECT_EQ(lan_frame_key(odd, kBranch), crypto::hmac_sha256(odd, kBranch));
  EXPECT_EQ(lan_key_material_size(odd), 63u);
  EXPECT_EQ(lan_key_material_size("0g"), 2u);
  EXPECT_EQ(lan_key_material_size(kHexSecret), 32u);
  EXPECT_EQ(lan_key_material_size(""), 0u);
  // The same secret must give different keys for different branches, so a frame of one branch does
  // not check in another.
  EXPECT_NE(lan_frame_key(kHexSecret, kBranch), lan_frame_key(kHexSecret, "another-branch"));
}

LanMessage golden_message() {
  LanMessage m;
  m.msg_id = "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b";
  m.branch_id = std::string(kBranch);
  m.topic = "kitchen";
  m.event_type = "kitchen.item_bumped";
  m.data = R"({"item_id":"x"})";
  m.hop = 0;
  m.sender_id = "dev-a";
  m.sent_at_ms = 1700000000000;
  m.key = "kline:x";  // stays on this terminal
  return m;
}

TEST(LanFrames, MessageIsWrittenInItsOrderAndSignsToTheKnownValue) {
  const FrameKey key = lan_frame_key(kHexSecret, kBranch);
  const SignedFrame frame = lan_sign_message(key, golden_message());
  // The whole text is compared because the signature covers it byte for byte: a reordered member
  // or an extra space would change sig too. An absent replay_op is written as null, and key does
  // not appear at all.
  EXPECT_EQ(frame.msg,
            R"({"msg_id":"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b","branch_id":"8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10",)"
            R"("topic":"kitchen","event_type":"kitchen.item_bumped","data":"{\"item_id\":\"x\"}","hop":0,)"
            R"("sender_id":"dev-a","sent_at_ms":1700000000000,"replay_op":null})");
  EXPECT_EQ(frame.sig, "529d7719b3eb675530b4a16095027668e97c84290e9283eb7d3651e90a2ee44b");
  EXPECT_TRUE(encode_signed_frame(frame).starts_with(R"({"sig":"529d7719)"));

  auto opened = lan_open_message(key, *decode_signed_frame(encode_signed_frame(frame)));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->msg_id, "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b");
  EXPECT_EQ(opened->replay_op, std::nullopt);
  // The message was signed with a key set, so the empty text here shows that the field was not
  // carried.
  EXPECT_EQ(opened->key, "");
}

TEST(LanFrames, SignatureChecksTheExactMsgAndNothingElse) {
  const FrameKey key = lan_frame_key(kHexSecret, kBranch);
  const SignedFrame good = lan_sign_frame(key, R"({"a":1})");
  std::string upper = good.sig;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(lan_verify_frame(key, {upper, good.msg}));
  // In turn: 31 bytes, 33 bytes, and the right length with two characters that are not hex. Each
  // must fail without reaching a match.
  for (const std::string& sig : {good.sig.substr(2), good.sig + "00", "zz" + good.sig.substr(2)}) {
    EXPECT_FALSE(lan_verify_frame(key, {sig, good.msg})) << sig;
  }
  // The signature is genuine but belongs to other text; the next line keeps the text and changes
  // the key instead.
  EXPECT_FALSE(lan_verify_frame(key, {good.sig, R"({"a":2})"}));
  EXPECT_FALSE(lan_verify_frame(lan_frame_key(kHexSecret, "other"), good));
  // The outer object's spacing and member order do not matter.
  auto spaced = decode_signed_frame(R"( { "msg" : "{\"a\":1}" , "sig" : ")" + good.sig + "\" } ");
  ASSERT_TRUE(spaced);
  EXPECT_TRUE(lan_verify_frame(key, *spaced));
}

TEST(LanFrames, ReadingRules) {
  const FrameKey key = lan_frame_key(kHexSecret, kBranch);
  // Signs whatever text it is given with the right key, so that a refusal below comes from reading
  // the message and not from its signature.
  const auto open = [&](std::string msg) { return lan_open_message(key, lan_sign_frame(key, std::move(msg))); };
  const std::string head = R"("msg_id":"m","branch_id":"b","topic":"t","event_type":"e","data":"{}",)";
  const std::string tail = R"("sender_id":"s","sent_at_ms":5)";
  EXPECT_TRUE(open("{" + head + R"("hop":4,)" + tail + "}"));
  // Only the hop differs from the accepted message above: 4 reads, 300 does not.
  EXPECT_FALSE(open("{" + head + R"("hop":300,)" + tail + "}"));
  EXPECT_FALSE(open("{" + head + R"("hop":1,"sent_at_ms":5})"));                       // no sender_id
  EXPECT_FALSE(open("{" + head + R"("hop":1,"hop":1,)" + tail + "}"));                   // a member twice
  EXPECT_FALSE(open("{" + head + R"("hop":1,)" + tail + "} x"));                         // trailing text
  auto extra = open("{" + head + R"("hop":1,"later":[1,{"x":2}],)" + tail + R"(,"replay_op":"{}"})");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->replay_op, "{}");
  // The array form gives the members in the order in which they are written, with hop sixth and
  // replay_op last.
  auto positional = open(R"(["m","b","t","e","{}",2,"s",5,null])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->hop, 2);

  // A frame without msg fails, and so does one whose msg is an object: it has to be a string,
  // since the signature covers text.
  EXPECT_FALSE(decode_signed_frame(R"({"sig":"00"})"));
  EXPECT_FALSE(decode_signed_frame(R"({"sig":"00","msg":{}})"));
}

TEST(LanFrames, SyncEnvelopeIsWrittenInItsOrder) {
  SyncEnvelope e{"b", "dev-a", std::nullopt, 7, json::Value(json::Object{})};
  EXPECT_EQ(encode_sync_envelope(e), R"({"branch_id":"b","from":"dev-a","to":null,"sent_at_ms":7,"body":{}})");
  // With no addressee the member is still written, as null; with one, the value must survive
  // writing and reading back.
  e.to = "dev-b";
  auto back = json::from_json<SyncEnvelope>(encode_sync_envelope(e));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->to, "dev-b");
}

}  // namespace
}  // namespace velto::lan
