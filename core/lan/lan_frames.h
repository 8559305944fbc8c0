// Signed frames: everything one terminal tells another travels as the JSON text of a SignedFrame,
// {"sig":"<64 hex>","msg":"<the signed JSON text, as a string>"}, where sig is HMAC-SHA-256 of the
// exact bytes of msg under the branch's frame key. Lines are "MSG " + a frame holding a LanMessage
// (core/lan/lan_send.h) and "SYNC " + a frame holding a SyncEnvelope; a beacon datagram is a frame
// alone.
//
// The frame key is HMAC-SHA-256 of the branch id under the key material of the branch's LAN
// secret: the bytes the secret spells when it is hexadecimal (an even number of hex digits, either
// case), else its UTF-8 bytes. lan_key_material_size lets the start refuse a secret that gives
// fewer than 16 bytes: with an empty or short key anyone on the network could sign frames.
//
// Checking reads sig as hex (either case) of exactly 32 bytes and compares in constant time over
// msg as it arrived; records are never written again to be checked. Readers take members in any
// order, skip unknown ones, fail on a member given twice, and read the positional form too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "core/lan/lan_send.h"

namespace velto::lan {

using FrameKey = std::array<std::uint8_t, 32>;

struct SignedFrame {
  std::string sig;
  std::string msg;

  static constexpr std::string_view json_name = "SignedFrame";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SignedFrame;
    return std::make_tuple(VELTO_FIELD(sig), VELTO_FIELD(msg));
  }
};

// The JSON text inside the frame of a "SYNC " line; `body` is one catch-up body, nested.
struct SyncEnvelope {
  std::string branch_id;
  std::string from;
  std::optional<std::string> to;  // none: any terminal of the branch
  std::int64_t sent_at_ms = 0;
  json::Value body;

  static constexpr std::string_view json_name = "SyncEnvelope";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SyncEnvelope;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(from), VELTO_FIELD(to).emit(json::Emit::null_when_none),
                           VELTO_FIELD(sent_at_ms), VELTO_FIELD(body));
  }
};

// The bytes an even-length text of hex digit pairs spells (empty text: no bytes); else none.
std::optional<std::vector<std::uint8_t>> hex_to_bytes(std::string_view text);
// How many bytes of key material `secret` gives.
std::size_t lan_key_material_size(std::string_view secret);
FrameKey lan_frame_key(std::string_view secret, std::string_view branch_id);

SignedFrame lan_sign_frame(const FrameKey& key, std::string msg);
// The msg text when the signature checks; none otherwise.
std::optional<std::string> lan_verify_frame(const FrameKey& key, const SignedFrame& frame);

std::string encode_signed_frame(const SignedFrame& frame);
json::JsonResult<SignedFrame> decode_signed_frame(std::string_view text);

SignedFrame lan_sign_message(const FrameKey& key, const LanMessage& message);
// The message when the frame checks and its msg reads as a LanMessage; none for either failure.
std::optional<LanMessage> lan_open_message(const FrameKey& key, const SignedFrame& frame);
// "MSG " + the signed frame of `message`.
std::string lan_message_line(const FrameKey& key, const LanMessage& message);

std::string encode_sync_envelope(const SyncEnvelope& envelope);

}  // namespace velto::lan
