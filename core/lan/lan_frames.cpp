/*
 * Derives the branch's frame key, signs and checks frames, and converts messages and envelopes to
 * and from their JSON text. Sending goes from message to JSON to signature to line; reading goes
 * back the same way and parses a message only after its signature has checked.
 */
#include "core/lan/lan_frames.h"

#include <span>

#include "base/crypto.h"
#include "base/hex.h"

namespace velto::lan {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> hex_to_bytes(std::string_view text) {
  // An odd length cannot be digit pairs. Each pair gives one byte, high digit first: "1F" is 1 *
  // 16 + 15 = 31.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_digit(text[i]);
    const int lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

std::size_t lan_key_material_size(std::string_view secret) {
  // Must choose between hex and text just as lan_frame_key does, or the size would describe
  // another key: "abcd" counts as 2 bytes, not 4.
  if (auto bytes = hex_to_bytes(secret)) return bytes->size();
  return secret.size();
}

FrameKey lan_frame_key(std::string_view secret, std::string_view branch_id) {
  if (auto bytes = hex_to_bytes(secret)) return crypto::hmac_sha256(*bytes, bytes_of(branch_id));
  return crypto::hmac_sha256(bytes_of(secret), bytes_of(branch_id));
}

SignedFrame lan_sign_frame(const FrameKey& key, std::string msg) {
  // Signed before msg is moved into the frame below; the other order would sign an emptied string.
  std::string sig = crypto::to_hex(crypto::hmac_sha256(key, bytes_of(msg)));
  return SignedFrame{std::move(sig), std::move(msg)};
}

std::optional<std::string> lan_verify_frame(const FrameKey& key, const SignedFrame& frame) {
  const auto sig = hex_to_bytes(frame.sig);
  // The comparison needs two values of 32 bytes, so a shorter or longer signature is turned away
  // first.
  if (!sig || sig->size() != 32) return std::nullopt;
  const auto mac = crypto::hmac_sha256(key, bytes_of(frame.msg));
  if (!crypto::constant_time_equal(mac, *sig)) return std::nullopt;
  return frame.msg;
}

std::string encode_signed_frame(const SignedFrame& frame) { return json::to_json(frame); }

json::JsonResult<SignedFrame> decode_signed_frame(std::string_view text) { return json::from_json<SignedFrame>(text); }

SignedFrame lan_sign_message(const FrameKey& key, const LanMessage& message) {
  return lan_sign_frame(key, json::to_json(message));
}

std::optional<LanMessage> lan_open_message(const FrameKey& key, const SignedFrame& frame) {
  auto msg = lan_verify_frame(key, frame);
  if (!msg) return std::nullopt;
  auto message = json::from_json<LanMessage>(*msg);
  if (!message) return std::nullopt;
  return std::move(*message);
}

std::string lan_message_line(const FrameKey& key, const LanMessage& message) {
  return "MSG " + encode_signed_frame(lan_sign_message(key, message));
}

std::string encode_sync_envelope(const SyncEnvelope& envelope) { return json::to_json(envelope); }

}  // namespace velto::lan
