// QML's way to the queue's notifiers of a ready scope.
//
//   QueueScope.incoming(shared)   // the scope's one IncomingNotifier
//   QueueScope.kitchen(shared)    // the scope's KdsNotifier without a station
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "frame/providers.h"
#include "queue/incoming_notifier.h"
#include "queue/kds_notifier.h"

namespace velto::ui::queue {

class QueueScope : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE velto::ui::queue::IncomingNotifier* incoming(velto::ui::frame::SharedState* shared) const;
  Q_INVOKABLE velto::ui::queue::KdsNotifier* kitchen(velto::ui::frame::SharedState* shared) const;
};

}  // namespace velto::ui::queue
