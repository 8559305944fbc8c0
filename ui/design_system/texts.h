// The text look-up and the language in force.
//
// `Texts.tr(key)` answers through the installed provider (the core's text catalog, installed by the
// program that loads the core); without one, a key comes back as itself (as the catalog does for a
// missing key). `Texts.of(text)` resolves a text value (a key, an error or a literal held as one
// value) through the installed resolver; without one it shows the value as text. Bindings that show
// a text also read `revision`, which moves whenever the language changes, so every label is looked
// up again. The kit knows no core: both are plain functions.
// `VeltoLocale` holds the language code and whether it reads right to left; the shell mirrors the
// layout from it and money text formats in it. GUI thread only.
#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

// The rule of `Texts::counted` over a look-up of the caller's (`tr` answers a key with its text, or
// with the key itself when it has none) in `language`.
QString counted_with(const std::function<QString(const QString& key)>& tr, const QString& language, const QString& key,
                     qint64 count);

class Texts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Counts language changes from 0; a binding that shows a text reads it so it looks up again.
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
 public:
  static Texts* instance();
  static Texts* create(QQmlEngine*, QJSEngine*);
  using Provider = std::function<QString(const QString& key)>;
  using Resolver = std::function<QString(const QVariant& text)>;
  // Both before the first look-up; an empty function removes them.
  void set_provider(Provider provider) { provider_ = std::move(provider); }
  void set_resolver(Resolver resolver) { resolver_ = std::move(resolver); }
  Q_INVOKABLE QString tr(const QString& key) const { return provider_ ? provider_(key) : key; }
  // The count's plural form of `key`: the text of `key` + "_" + the category of `count` in the
  // language in force, as the core's catalog picks it (English: "one" for 1, else "other"; Arabic,
  // a tag whose language part is exactly "ar": zero, one, two, few, many, other), else the text of
  // `key` itself, the general form. A family's forms are `_one`, `_two`, `_few` and `_many`: zero
  // and other always take the general form, never a "_zero" or "_other" key.
  Q_INVOKABLE QString plural(const QString& key, qint64 count) const;
  // A count with its noun: the plural form of the family `key` with "{count}" replaced by the
  // count, left to right ("3 orders"; in Arabic "3 طلبات", and "طلبان" for two). Where no form of
  // its own answers and the family's base text is a bare noun without "{count}" ("devices"), the
  // count and a space go before it: "2 devices". A key without a text shows as "<count> <key>".
  Q_INVOKABLE QString counted(const QString& key, qint64 count) const;
  static QString plural_category(const QString& language, qint64 count);
  Q_INVOKABLE QString of(const QVariant& text) const { return resolver_ ? resolver_(text) : unresolved(text); }
  // What `of` shows without a resolver: a text as itself; a text value (a gadget holding `key`,
  // `literal` or `error`) as its key, else its literal, else its error's detail or kind, so a
  // notice that carries one never shows empty.
  static QString unresolved(const QVariant& text);
  int revision() const { return revision_; }
  void bump();

 signals:
  void revisionChanged();

 private:
  Texts() = default;  // one instance: QML reaches it through create()
  int revision_ = 0;
  Provider provider_;
  Resolver resolver_;
};

class VeltoLocale : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The language in force as a code ("en", "ar", "ar-EG"); "en" until set, a blank code means "en".
  Q_PROPERTY(QString code READ code NOTIFY localeChanged)
  // True while the language reads right to left (Arabic), so the shell mirrors the layout.
  Q_PROPERTY(bool rtl READ rtl NOTIFY localeChanged)
  // The reading direction as a layout direction (a row's `layoutDirection`): a binding to it reads
  // no enum of Qt's by name, whose first look-up in a run indexes every enum of the namespace.
  Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection NOTIFY localeChanged)
 public:
  static VeltoLocale* instance();
  static VeltoLocale* create(QQmlEngine*, QJSEngine*);
  QString code() const { return code_; }
  bool rtl() const { return rtl_; }
  Qt::LayoutDirection layoutDirection() const { return rtl_ ? Qt::RightToLeft : Qt::LeftToRight; }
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
