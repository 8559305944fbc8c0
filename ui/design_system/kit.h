// The kit's C++ helpers as QML singletons: formatting (`VeltoFormat`), field rules (`Controls`),
// icon names (`Icons`), layout classes (`VeltoLayout`), the keyboard done strip (`KeyboardDone`)
// and the hold-hint scopes (`Hints`). Thin wrappers over the pure functions of format.h, input.h,
// icon_names.h and responsive.h; GUI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

class VeltoFormat : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  Q_INVOKABLE bool isArabic(const QString& language) const;
  Q_INVOKABLE QString ltr(const QString& text) const;
  Q_INVOKABLE QString isolate(const QString& text) const;
  // A count and its multiplication sign as one left-to-right run, "2×" (format.h).
  Q_INVOKABLE QString quantity(qint64 qty) const;
  // Pieces of one line joined by " · ", the empty ones left out, reading in the language (format.h).
  Q_INVOKABLE QString line(const QStringList& parts, const QString& language) const;
  Q_INVOKABLE QString currencyLabel(const QString& code, const QString& language) const;
  Q_INVOKABLE QString groupAmount(qint64 amount) const;
  Q_INVOKABLE QString money(qint64 amount, const QString& currency, const QString& language, bool signed_ = false) const;
  // The money text in pieces for the quiet-currency form: {number, label, arabic}; number carries the
  // sign (and, in Arabic, its isolate and a trailing space).
  Q_INVOKABLE QVariantMap moneyParts(qint64 amount, const QString& currency, const QString& language, bool signed_ = false) const;
  Q_INVOKABLE QString elapsed(qint64 seconds, const QString& language) const;
  Q_INVOKABLE QString ratePercent(double rate) const;
};

class Controls : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  // {text, caret, changed} for an edit of a field of `kind`.
  Q_INVOKABLE QVariantMap filter(const QString& kind, const QString& text, int caret) const;
  Q_INVOKABLE QString foldDigits(const QString& text) const;
  Q_INVOKABLE bool forcesLtr(const QString& kind) const;
  Q_INVOKABLE bool needsDoneBar(const QString& kind) const;
  Q_INVOKABLE bool obscured(const QString& kind) const;
  Q_INVOKABLE int inputHints(const QString& kind) const;
  Q_INVOKABLE double textToMinor(const QString& text) const;
  // An amount, or undefined when nothing is typed.
  Q_INVOKABLE QVariant amountTextToMinor(const QString& text) const;
  Q_INVOKABLE QString minorToText(const QVariant& minor) const;
};

class Icons : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  // The built-in glyph of an icon name, or "".
  Q_INVOKABLE QString glyphFor(const QString& name) const;
  // The icon font's character for a name (after the right-to-left swap), or "".
  Q_INVOKABLE QString fontCharFor(const QString& name, bool rtl) const;
};

class VeltoLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  Q_INVOKABLE bool isPhone(double width, double height) const;
  Q_INVOKABLE double gutter(double width, double height) const;
  Q_INVOKABLE QString room(double width, double height) const;
  Q_INVOKABLE double cartColumnWidth(double width, double height) const;
};

// The field whose on-screen keyboard shows the done strip, and the strip's label.
class KeyboardDone : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The field whose on-screen keyboard shows the done strip now; null when no field holds it.
  Q_PROPERTY(QQuickItem* node READ node NOTIFY nodeChanged)
  // The done strip's button text, as the holding field sets it; "" until one does.
  Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
  // The on-screen keyboard's height; the input method's unless a test sets one.
  Q_PROPERTY(double keyboardInset READ keyboardInset WRITE setKeyboardInset NOTIFY keyboardInsetChanged)
 public:
  static KeyboardDone* instance();
  static KeyboardDone* create(QQmlEngine*, QJSEngine*);
  QQuickItem* node() const { return node_; }
  Q_INVOKABLE void set(QQuickItem* item);
  // Clears the hold only when `item` holds it: a field losing focus never clears another's.
  Q_INVOKABLE void release(QQuickItem* item);
  QString label() const { return label_; }
  void setLabel(const QString& l);
  double keyboardInset() const;
  void setKeyboardInset(double v);

 signals:
  void nodeChanged();
  void labelChanged();
  void keyboardInsetChanged();

 private:
  KeyboardDone();
  QPointer<QQuickItem> node_;
  QString label_;
  double inset_override_ = -1;
};

// The brand's colour rule: the satellite of the brand mark on a mark of a given colour.
class VeltoBrandColors : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  Q_INVOKABLE QColor satelliteFor(const QColor& color) const;
};

class Hints : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  // False when a `VeltoHoldHints` scope stands above `item`.
  Q_INVOKABLE bool enabledAt(QQuickItem* item) const;
  // The nearest `VeltoRevealHints` area above `item` (not `item` itself), or null.
  Q_INVOKABLE QQuickItem* revealScopeAt(QQuickItem* item) const;
  // The unrounded advance of `text` in `font` (as a TextMetrics of them gives it), asked only of a
  // text that may be cut: no metrics object is made for each text.
  Q_INVOKABLE double advance(const QFont& font, const QString& text) const;
};

// Counts the `VeltoRevealHints` areas alive (each holds one, made with it, before its content):
// while there is none, a clipped text finds no area above it without walking up to the window.
class RevealScopeMark : public QObject {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit RevealScopeMark(QObject* parent = nullptr);
  ~RevealScopeMark() override;
  static int alive();
};

}  // namespace velto::ui
