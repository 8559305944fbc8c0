// What staff were told while a test ran: every toast the kit's AppToastNotifier showed (not only
// the current one, which the next toast replaces) and every haptic the kit's Haptics played, in
// order, from the log's making (or its last `clear`). GUI thread only.
//
//   FeedbackLog log;
//   notifier.refresh();
//   EXPECT_EQ(log.toasts().last().message, "till.already_open");
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "design_system/toasts.h"

namespace velto::ui::testing {

class FeedbackLog : public QObject {
  Q_OBJECT
  // Each toast as {id, message, tone, glyph, actionLabel, sticky}; glyph and label empty when none.
  Q_PROPERTY(QVariantList toasts READ qml_toasts NOTIFY changed)
  // "selection", "impact", "warning".
  Q_PROPERTY(QStringList haptics READ haptics NOTIFY changed)
 public:
  explicit FeedbackLog(QObject* parent = nullptr);

  const QList<ToastData>& toasts() const { return toasts_; }
  QStringList haptics() const { return haptics_; }
  QVariantList qml_toasts() const;
  Q_INVOKABLE void clear();

 signals:
  void changed();

 private:
  QList<ToastData> toasts_;
  QStringList haptics_;
  qsizetype haptics_seen_ = 0;
};

}  // namespace velto::ui::testing
