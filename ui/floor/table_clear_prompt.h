// The one listener of pending table clears in the signed-in frame: whichever screen settles a
// table's sale offers the clear here, and one prompt opens per pending value. An equal value
// offered again while it is pending opens nothing; once answered, the next sale prompts again.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "frame/providers.h"

namespace velto::ui::floor {

class TableClearPrompt : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The signed-in frame's shared state, through which a yes clears the table.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
  // A clear is offered and not yet answered.
  Q_PROPERTY(bool pending READ pending NOTIFY changed)
  // The id of the table whose clear is asked; "" when none is pending.
  Q_PROPERTY(QString tableId READ table_id NOTIFY changed)
  // "tables.clear_ask <label>", or "tables.clear_ask_generic" without a label.
  Q_PROPERTY(QString title READ title NOTIFY changed)
 public:
  explicit TableClearPrompt(QObject* parent = nullptr) : QObject(parent) {}
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  bool pending() const { return table_.has_value(); }
  QString table_id() const { return table_.value_or(QString()); }
  QString title() const;

  // A table's sale settled: prompts unless this very value is pending already.
  Q_INVOKABLE void offer(const QString& table_id, const QVariant& table_label);
  // A cart's charge ended with `outcome` (none: nothing was charged) for the cart of `table_id`
  // (none: the walk-in cart). A table's sale is offered here unless its outcome names a table:
  // then the done card asks with its own Cleared, and one ask is enough.
  Q_INVOKABLE void afterCartCharge(const QVariant& outcome, const QVariant& table_id);
  // The prompt's answer: true clears the table now; false (later, or dismissed) only forgets it.
  Q_INVOKABLE void answer(bool clear_now);

 signals:
  void changed();
  void promptRequested();

 private:
  QPointer<frame::SharedState> shared_;
  std::optional<QString> table_;
  std::optional<QString> label_;
};

}  // namespace velto::ui::floor
