// org_logo_local_path: the local file of the organisation's logo, for the UI.
//
// kv "org_logo_url" names the logo; the result is the image cache's file of that URL once it has
// been downloaded. An absent or empty entry, a failed read, a core without an image cache and a
// logo not downloaded yet all give none. Never fails; cheap enough for the UI thread.
#pragma once

#include <optional>
#include <string>

namespace velto {

class Core;

std::optional<std::string> org_logo_local_path(Core& core);

}  // namespace velto
