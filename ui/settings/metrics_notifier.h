// The sales figures of a period for the metrics screen: made with its page (every visit starts at
// "today"), it asks the core for the figures of the chosen preset, or of a custom window.
//
// | state    | loading | error       | data                         |
// |----------|---------|-------------|------------------------------|
// | reading  | true    | none        | the figures before (kept)    |
// | read     | false   | none        | the answer's                 |
// | failed   | false   | the error   | the figures before (kept)    |
//
// Guarantees:
//   - Days are sent only for "custom"; any other preset sends none, even after a custom window.
//   - Reads are numbered: only the last one started counts, so a slow "yesterday" answered after
//     "today" changes nothing.
//   - A reply after the notifier is gone is dropped. GUI thread only.
//
//   MetricsNotifier metrics(core, &shared);   // reads "today" at once
//   metrics.load("custom", "2026-01-01", "2026-01-31");
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

#include "core_bridge/call.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"

namespace velto::ui::settings {

class MetricsNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state (its core); handing it starts the first read.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // The period in force: a preset id ("today", "this_week", "last_7_days", …, "custom"); "today" at first.
  Q_PROPERTY(QString preset READ preset NOTIFY changed)
  // The custom window's first day, "YYYY-MM-DD"; "" until a custom window is applied.
  Q_PROPERTY(QString customFrom READ custom_from NOTIFY changed)
  // The custom window's last day, "YYYY-MM-DD"; "" until a custom window is applied.
  Q_PROPERTY(QString customTo READ custom_to NOTIFY changed)
  // The period's figures (a posMetricsView) from the last good read; undefined before the first.
  Q_PROPERTY(QVariant data READ qml_data NOTIFY changed)
  // True while the latest read is under way; the figures before stay shown.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // Why the latest read failed (a UiText); undefined while reading or once one succeeded.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)
  // The date range picker's window: {preset, from, to} (the days only for "custom").
  Q_PROPERTY(QVariantMap window READ window NOTIFY changed)

 public:
  // Made from QML: reads once its shared state is handed.
  explicit MetricsNotifier(QObject* parent = nullptr);
  // Over a core: reads "today" at once.
  MetricsNotifier(core_bridge::CoreHandle core, frame::SharedState* shared, QObject* parent = nullptr);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  QString preset() const { return preset_; }
  QString custom_from() const { return from_; }
  QString custom_to() const { return to_; }
  const std::optional<core_bridge::PosMetricsView>& data() const { return data_; }
  bool loading() const { return loading_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_data() const { return data_ ? QVariant::fromValue(*data_) : QVariant(); }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

  // Reads the figures again; an empty argument keeps the one in force (an empty day of a custom
  // window: pass it through `apply`).
  Q_INVOKABLE void load(const QString& preset = QString(), const QString& from = QString(), const QString& to = QString());
  // A window of the date picker: its preset and, for "custom", its days (empty when missing).
  Q_INVOKABLE void apply(const QString& preset, const QString& from, const QString& to);
  QVariantMap window() const;
  // What the date range picker draws, from the core in the current language, read on each call:
  // {today, firstWeekday, weekdayNames, monthNames, shortMonthNames} and the presets [{id, label}].
  Q_INVOKABLE QVariantMap pickerChrome() const;
  Q_INVOKABLE QVariantList pickerPresets() const;

 signals:
  void changed();
  void sharedChanged();

 private:
  void read();
  void follow_language();
  core_bridge::CoreHandle core() const { return shared_ && shared_->core().valid() ? shared_->core() : core_; }

  core_bridge::CoreHandle core_;
  QPointer<frame::SharedState> shared_;
  QString preset_ = QStringLiteral("today");
  QString from_, to_;
  std::optional<core_bridge::PosMetricsView> data_;
  bool loading_ = false;
  std::optional<core_bridge::UiText> error_;
  std::uint64_t reads_ = 0;
};

}  // namespace velto::ui::settings
