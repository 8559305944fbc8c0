// A table's history over the scope's shared state (table_history), read again by `retry` only after
// an offline error. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core_bridge/gen/records.h"
#include "frame/providers.h"

namespace velto::ui::floor {

class TableHistoryNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The scope's shared state the history is read through.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
  // The id of the table whose history is shown; "" until set.
  Q_PROPERTY(QString tableId READ table_id WRITE set_table_id NOTIFY changed)
  // The history is being fetched: true until the first answer and during a retry.
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // The error's text key (empty: none); `canRetry` only for the offline one.
  Q_PROPERTY(QString errorKey READ error_key NOTIFY changed)
  // The last fetch failed offline, so a retry is offered.
  Q_PROPERTY(bool canRetry READ can_retry NOTIFY changed)
  // The history came and holds no sittings.
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // [{label key, value}] in the card order.
  Q_PROPERTY(QVariantList figures READ figures NOTIFY changed)
  // [{title, detail, minor (or undefined), tag key, tagTone}]
  Q_PROPERTY(QVariantList sittings READ sittings NOTIFY changed)
 public:
  explicit TableHistoryNotifier(QObject* parent = nullptr);
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  const QString& table_id() const { return table_id_; }
  void set_table_id(const QString& id);
  bool loading() const { return loading_; }
  const QString& error_key() const { return error_; }
  bool can_retry() const { return error_ == u"tables.history_offline"; }
  bool empty() const { return history_ && history_->sittings.isEmpty(); }
  QVariantList figures() const;
  QVariantList sittings() const;

  Q_INVOKABLE void load();
  Q_INVOKABLE void retry();

 signals:
  void changed();

 private:
  QPointer<frame::SharedState> shared_;
  QString table_id_;
  bool loading_ = true;
  QString error_;
  std::optional<core_bridge::TableHistoryView> history_;
  int generation_ = 0;
};

}  // namespace velto::ui::floor
