// The customer linked to an order, looked up by id: `customer_by_id` on every look-up; a failure
// counts as no customer. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "frame/providers.h"

namespace velto::ui::checkout {

class LinkedCustomerNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state the look-up reaches the core through; set by the host.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY changed)
 public:
  explicit LinkedCustomerNotifier(QObject* parent = nullptr) : QObject(parent) {}
  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared) {
    shared_ = shared;
    emit changed();
  }
  // The customerView, or undefined when the core knows none or the look-up fails.
  Q_INVOKABLE QVariant lookup(const QString& customer_id) const;

 signals:
  void changed();

 private:
  QPointer<frame::SharedState> shared_;
};

}  // namespace velto::ui::checkout
