/*
 * Copies what the kit's two singletons report into lists of its own, so entries stay after the kit
 * has moved on. Both handlers append first and then emit changed.
 */
#include "feedback_log.h"

#include "design_system/motion.h"

namespace velto::ui::testing {

FeedbackLog::FeedbackLog(QObject* parent) : QObject(parent) {
  auto* toasts = AppToastNotifier::instance();
  connect(toasts, &AppToastNotifier::currentChanged, this, [this, toasts] {
    // A toast shown, not one taken away: ids only grow.
    const auto& now = toasts->current();
    // An empty current means the toast went away; the id logged last means the same toast
    // signalled again.
    if (!now || (!toasts_.isEmpty() && toasts_.last().id == now->id)) return;
    toasts_.append(*now);
    emit changed();
  });
  auto* haptics = Haptics::instance();
  // Haptics played before this log was made stay out of it.
  haptics_seen_ = haptics->calls().size();
  connect(haptics, &Haptics::called, this, [this, haptics] {
    const QStringList all = haptics->calls();
    // Haptics.clear() empties the kit's own record: start counting again from there.
    if (all.size() < haptics_seen_) haptics_seen_ = 0;
    // With 3 calls seen and 5 on record, mid(3) takes the last two.
    haptics_.append(all.mid(haptics_seen_));
    haptics_seen_ = all.size();
    emit changed();
  });
}

QVariantList FeedbackLog::qml_toasts() const {
  QVariantList out;
  for (const ToastData& t : toasts_) {
    out.append(QVariantMap{{QStringLiteral("id"), t.id},
                           {QStringLiteral("message"), t.message},
                           {QStringLiteral("tone"), t.tone},
                           {QStringLiteral("glyph"), t.glyph.value_or(QString())},
                           {QStringLiteral("actionLabel"), t.action_label.value_or(QString())},
                           {QStringLiteral("sticky"), t.sticky}});
  }
  return out;
}

// Leaves haptics_seen_ alone, since it counts the kit's record and not this list.
void FeedbackLog::clear() {
  toasts_.clear();
  haptics_.clear();
  emit changed();
}

}  // namespace velto::ui::testing
