/*
 * Turns catalog keys and core failures into text and hands messages to the toast layer. A failure
 * passes through `error_text`, which looks its words up with `core_text`, before `say_failure`
 * shows it.
 */
#include "frame/say.h"

#include <optional>
#include <utility>

#include "core_bridge/gen/stubs.h"
#include "core_bridge/ui_text.h"
#include "design_system/toasts.h"

namespace velto::ui::frame {

QString core_text(const core_bridge::CoreHandle& core, const QString& key) {
  const core_bridge::Reply<QString> r = core_bridge::api::tr(core, key);
  return r.ok() ? r.value() : key;
}

QString error_text(const core_bridge::CoreHandle& core, const core_bridge::VeltoError& error) {
  // All three conditions must hold for the generic text; an internal failure with a known message
  // or a storage refusal goes on to `human_message` like the other kinds.
  if (error.kind == core_bridge::VeltoError::Kind::Internal && core_bridge::known_message_key(error.detail).isEmpty() &&
      core_bridge::storage_refusal_key(error).isEmpty()) {
    return core_text(core, QStringLiteral("err.generic"));
  }
  return core_bridge::human_message(error, [&core](const QString& key) { return core_text(core, key); });
}

void show_toast(const QString& message, const QString& glyph, const QString& tone, double seconds,
                const QString& action_label, Done action) {
  AppToastNotifier::Options options;
  options.seconds = seconds;
  // Without an action the label is dropped, so no button text is passed on that does nothing.
  if (action) {
    options.action = std::move(action);
    options.action_label = action_label;
  }
  AppToastNotifier::instance()->show(message, glyph.isEmpty() ? std::nullopt : std::optional<QString>(glyph), tone,
                                     std::move(options));
}

void say_failure(const core_bridge::CoreHandle& core, const core_bridge::VeltoError& error) {
  show_toast(error_text(core, error), QStringLiteral("xmark.circle"), QStringLiteral("danger"));
}

}  // namespace velto::ui::frame
