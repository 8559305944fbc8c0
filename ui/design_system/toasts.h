// The app's one toast at a time: `AppToastNotifier` holds the current `ToastData` and its action;
// `ToastHost` (QML) animates it in and out, times it on the animation clock and routes a tap on the
// action back here. `AppToastLayer` lays the host over the whole app.
//
// Guarantees:
//   - Ids count from 1 for the first toast of the run; `show` makes the new toast current at once,
//     replacing any current one (and dropping its action).
//   - `dismiss(id)` clears only the toast with that id: a timer of a replaced toast does nothing.
//   - `runAction` takes the action and clears the toast before running it, so the action runs at
//     most once however often it is tapped.
//   - A toast is written in the language of its moment: a switch of language takes a passing one
//     off the screen, so no text of the old language stays on the new one's. A sticky toast (an
//     alert waiting for its "View") stays until its action or the next toast; its owner writes it
//     again in the new language (the shell's alert, `ChromeNotifier`).
//   - GUI thread only.
//
//   AppToastNotifier.show("Printer offline", "printer", "danger",
//                         { actionLabel: "Retry", action: () => retry(), seconds: 4 })
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

struct ToastData {
  int id = 0;
  QString message;
  QString tone = QStringLiteral("neutral");  // a ChipTone name
  std::optional<QString> action_label;       // only when the toast has an action
  double seconds = 2.6;
  std::optional<QString> glyph;
  bool sticky = false;
};

// The toast's time on screen in milliseconds: round(seconds x 1000).
int toast_duration_ms(double seconds);

class AppToastNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The current toast as {id, message, tone, actionLabel, seconds, glyph, sticky}, or undefined.
  Q_PROPERTY(QVariant current READ currentValue NOTIFY currentChanged)
  // How far the bottom bar of the screen shown (a phone's tab bar) rises from the window's bottom
  // edge: the toast sits 40 above it. 0 when none; the shell scaffold sets it while its bar shows.
  Q_PROPERTY(qreal bottomInset READ bottom_inset WRITE set_bottom_inset NOTIFY bottomInsetChanged)
 public:
  static AppToastNotifier* instance();
  static AppToastNotifier* create(QQmlEngine*, QJSEngine*);

  struct Options {
    std::function<void()> action;
    QString action_label;
    double seconds = 2.6;
    bool sticky = false;
  };
  int show(const QString& message, const std::optional<QString>& glyph, const QString& tone, Options options);
  // options: {action, actionLabel, seconds, sticky}; an empty glyph means none.
  Q_INVOKABLE int show(const QString& message, const QString& glyph, const QString& tone,
                       const QJSValue& options = QJSValue());
  Q_INVOKABLE void dismiss(int id);
  Q_INVOKABLE void runAction();

  const std::optional<ToastData>& current() const { return current_; }
  QVariant currentValue() const;
  qreal bottom_inset() const { return bottom_inset_; }
  void set_bottom_inset(qreal inset) {
    if (inset == bottom_inset_) return;
    bottom_inset_ = inset;
    emit bottomInsetChanged();
  }

 signals:
  void currentChanged();
  void bottomInsetChanged();

 private:
  AppToastNotifier();
  int next_id_ = 0;
  std::optional<ToastData> current_;
  std::function<void()> action_;
  qreal bottom_inset_ = 0;
};

}  // namespace velto::ui
