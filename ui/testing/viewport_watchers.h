// The items under `root`, itself included, that Qt Quick walks on every move of any item above
// them: those flagged `ItemObservesViewport`. A `Text` takes that flag when it is made and drops it
// once it has laid a text out, so a text that never had one has every list it stands in walk its
// whole content on each frame of a scroll. Each is named by its object name, else its class.
#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>
#include <QStringList>

namespace velto::ui {

inline QStringList viewport_watchers(const QQuickItem* root) {
  QStringList found;
  if (root == nullptr) return found;
  if (root->flags().testFlag(QQuickItem::ItemObservesViewport)) {
    found.append(root->objectName().isEmpty() ? QString::fromLatin1(root->metaObject()->className()) : root->objectName());
  }
  const QList<QQuickItem*> children = root->childItems();
  for (const QQuickItem* child : children) found.append(viewport_watchers(child));
  return found;
}

}  // namespace velto::ui
