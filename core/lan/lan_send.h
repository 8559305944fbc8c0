// The seam the core hands LAN messages to: one message (topic, event type, data as JSON text,
// and the command a peer mirrors, as JSON text, when there is one) published to the branch's
// other terminals. The LAN peers bind it (signing, the message log, the peer table are theirs);
// tests bind a recorder (testing/lan_recorder.h). Sending reports nothing back: whether a peer is
// reached never changes what the caller did.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace velto::lan {

using LanSend = std::function<void(std::string_view topic, std::string_view event_type, std::string_view data,
                                   std::optional<std::string_view> replay_op)>;

}  // namespace velto::lan
