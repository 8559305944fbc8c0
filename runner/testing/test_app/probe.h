// The test-only Velto.App's one type: what its root saw, printed to standard output, and the
// window closed after its first frame.
//
//   exposed before root: no
//   arguments: 2
//   argument: a
//   argument: b c
#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>


namespace velto::runner::testing {

class Probe : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // Called by the root once it is complete: reports whether any window was already exposed (or
  // visible), then the root's arguments, and closes the root's window after its first frame.
  Q_INVOKABLE void start(QQuickItem* root, const QStringList& arguments);
};

}  // namespace velto::runner::testing
