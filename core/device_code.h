// set_device_code: the terminal's short code, which names it in order references.
//
// Keeps the ASCII letters and digits of the text, in order, at most 6, upper-cased; nothing
// kept ends it without effect. Stores the code in kv "device_code" (a storage failure is
// ignored), then, when the LAN device id is a UUID and someone is signed in online with a branch
// whose id is a UUID, tells the service in a background task (net::register_device with kind
// "pos", platform "windows", the trimmed app version or "0.7.0", no label). Nothing waits for
// the registration and its outcome is dropped; nothing here fails.
//
// Small version: the LAN beacon's list of open tills is not refreshed yet (the LAN service does
// not exist yet).
#pragma once

#include <string>
#include <string_view>

namespace velto {

class Core;

// The code as stored: ASCII letters and digits only, at most 6, upper-case.
std::string normalize_device_code(std::string_view text);

void set_device_code(Core& core, std::string_view text);

}  // namespace velto
