// What the frame says to staff for every family: the text of a catalog key in the core's language
// in force, a failure's text, and the toasts (the kit's one toast layer).
#pragma once

#include <QString>

#include "core_bridge/core_bridge.h"
#include "core_bridge/velto_error.h"
#include "frame/calls.h"

namespace velto::ui::frame {

// The text of a catalog key in the language in force (the key itself when the core lacks it).
QString core_text(const core_bridge::CoreHandle& core, const QString& key);
// A failure as staff read it; an internal failure's detail (the store's or the bridge's English)
// is never shown: its text is the generic one unless the detail is a known message or the store's
// refusal of a full or read-only disk (core_bridge/ui_text.h).
QString error_text(const core_bridge::CoreHandle& core, const core_bridge::VeltoError& error);
// A toast of `message` (no glyph when empty), with an action when `action` is given.
void show_toast(const QString& message, const QString& glyph = {}, const QString& tone = QStringLiteral("neutral"),
                double seconds = 2.6, const QString& action_label = {}, Done action = {});
// The danger toast of a failure.
void say_failure(const core_bridge::CoreHandle& core, const core_bridge::VeltoError& error);

}  // namespace velto::ui::frame
