// The text look-up and the language in force.
//
// `Texts.tr(key)` is where the core's text catalog will answer; until it exists, a key comes back
// as itself (as the catalog does for a missing key). Bindings that show a text also read `revision`,
// which moves whenever the language changes, so every label is looked up again.
// `VeltoLocale` holds the language code and whether it reads right to left; the shell mirrors the
// layout from it and money text formats in it. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

class Texts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
 public:
  static Texts* instance();
  static Texts* create(QQmlEngine*, QJSEngine*);
  Q_INVOKABLE QString tr(const QString& key) const { return key; }
  int revision() const { return revision_; }
  void bump();

 signals:
  void revisionChanged();

 private:
  Texts() = default;  // one instance: QML reaches it through create()
  int revision_ = 0;
};

class VeltoLocale : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString code READ code NOTIFY localeChanged)
  Q_PROPERTY(bool rtl READ rtl NOTIFY localeChanged)
 public:
  static VeltoLocale* instance();
  static VeltoLocale* create(QQmlEngine*, QJSEngine*);
  QString code() const { return code_; }
  bool rtl() const { return rtl_; }
  // Switches the language ("en", "ar", "ar-EG" ...) and moves the text revision.
  Q_INVOKABLE void set(const QString& code);

 signals:
  void localeChanged();

 private:
  VeltoLocale() = default;
  QString code_ = QStringLiteral("en");
  bool rtl_ = false;
};

}  // namespace velto::ui
