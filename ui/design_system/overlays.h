// How screens open the kit's overlays: bottom sheets (or side-panel pages), dialogs, the confirm
// and the top card, and how content closes the surface it stands in.
//
// Each window has one overlay host (`VeltoOverlayHost`, laid by `VeltoShell` over the app and under
// the toast layer). It keeps a stack of entries (sheets, dialogs, top cards); Back and Escape go to
// the top entry. Every `show...` returns an `OverlayAnswer` that answers exactly once, when its
// surface is gone: with the value it was closed with, or undefined ("none") when it was dismissed.
//
//   const a = Overlays.showVeltoSheet(button, itemSheet, { size: "hug" })
//   a.answered.connect(result => { if (result !== undefined) ... })
//
// `showVeltoSheet` looks for the nearest `VeltoPanelHost` above the opening item first and shows
// the content as a page of that panel when the panel's navigator is there. The opener may put its
// surface away again by its answer (`a.dismiss()`). GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickWindow;

namespace velto::ui {

// A result that arrives once. `settle` after the first answer changes nothing.
class OverlayAnswer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("answers come from Overlays")
  // False until the overlay or page answers; true from the first answer on.
  Q_PROPERTY(bool done READ done NOTIFY answered)
  // The value it answered with (the confirm's true, a popped page's value); undefined until done.
  Q_PROPERTY(QVariant result READ result NOTIFY answered)
 public:
  using QObject::QObject;
  bool done() const { return done_; }
  QVariant result() const { return result_; }
  // True when this call gave the answer.
  Q_INVOKABLE bool settle(const QVariant& result = QVariant());
  // Puts away the sheet, dialog, top card or side panel page that gives this answer, as a dismissal
  // (it answers none; a confirm, false): for a surface whose subject went from under it, as a
  // question about a till closed meanwhile from another device. Nothing once it has answered.
  Q_INVOKABLE void dismiss();

 signals:
  void answered(const QVariant& result);
  // `dismiss` was asked of an answer still to come: its surface goes.
  void dismissRequested();

 private:
  bool done_ = false;
  QVariant result_;
};

class Overlays : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  static Overlays* instance();
  static Overlays* create(QQmlEngine*, QJSEngine*);

  // The root host registers itself when made and again whenever it moves to a window; of the hosts
  // in an item's window (as they stand at the look-up, whichever order the root, the window and
  // the host were made in), the last one registered and still alive serves it.
  Q_INVOKABLE void registerHost(QQuickItem* host);
  Q_INVOKABLE QQuickItem* hostOf(QQuickItem* item) const;
  // The nearest `VeltoPanelHost` above `item`, or null.
  Q_INVOKABLE QQuickItem* panelHostOf(QQuickItem* item) const;
  // True when `item` stands in a page of a side panel.
  Q_INVOKABLE bool isPanelPage(QQuickItem* item) const;

  Q_INVOKABLE QObject* claimScrim(QObject* owner) const;
  Q_INVOKABLE QObject* newAnswer() const;

  // options: size ("auto", "large", "hug"), maxWidth (600), tone ("surface", "ground").
  Q_INVOKABLE QObject* showVeltoSheet(QQuickItem* from, QQmlComponent* content, const QVariantMap& options = {});
  // The content on the dialog route, with the kit's scrim; options: dismissible (true).
  Q_INVOKABLE QObject* showVeltoDialogSurface(QQuickItem* from, QQmlComponent* content, const QVariantMap& options = {});
  // The content on the standard dialog card.
  Q_INVOKABLE QObject* showVeltoModal(QQuickItem* from, QQmlComponent* content, const QVariantMap& options = {});
  // Answers true for the confirm button, false for anything else. A tap outside does nothing.
  Q_INVOKABLE QObject* showVeltoConfirm(QQuickItem* from, const QString& cancelLabel, const QString& confirmLabel,
                                        const QString& title, const QString& body = QString());
  // insets: {start, top, end, bottom}; `dismissalResult` answers a card put away by a touch outside.
  // options: guard (a rect in the window's coordinates, none by default): where the sheet the card
  // follows stood; while the card is drawn a press there only puts the card away and reaches
  // nothing beneath, so a second tap meant for that sheet acts on nothing the person did not see.
  Q_INVOKABLE QObject* showVeltoTopCard(QQuickItem* from, QQmlComponent* content, const QVariantMap& insets,
                                        const QVariant& dismissalResult, const QVariantMap& options = {});

  // Closes the surface (sheet page, panel page, top card) that holds `item`; else the overlay that
  // holds it (it may refuse and play its own dismissal); nothing when that overlay already leaves;
  // outside any overlay, the top overlay, else the nearest page stack to pop.
  Q_INVOKABLE void close(QQuickItem* item, const QVariant& result = QVariant());
  // Holds (or lets go) the overlay entry `item` stands in against Back, Escape, a tap beside and a
  // drag, or the side panel's page against its back row and Escape, while its content must not
  // be put away (a charge being placed).
  Q_INVOKABLE void holdPop(QQuickItem* item, bool held);

  // Once the surfaces that held them have gone: the script engine of `item` collects its garbage
  // (the objects a sheet's script owned, its model among them, go now, not at a later collection
  // while the next sheet is made), then the whole free pages inside the heap (every thread's) are
  // given back to the system, the heap's 32 MiB free top kept as the process is tuned to keep it.
  // A surface's blocks are freed between blocks that live on, where no trim of the top reaches:
  // without this the heap kept the peak of each surface made again.
  Q_INVOKABLE void releaseFreeHeap(QQuickItem* item) const;

  // The sheet's measures for QML: {available, budget, slideDistance}; {dismiss, velocity}.
  Q_INVOKABLE QVariantMap sheetMetrics(const QString& size, double pageHeight, double keyboardInset) const;
  Q_INVOKABLE QVariantMap sheetDragRelease(double drag, double budget, double velocity, double slideDistance) const;

 private:
  Overlays() = default;
  QObject* push_entry(QQuickItem* from, const QString& kind, QQmlComponent* content, const QVariantMap& props);

  QList<QPointer<QQuickItem>> hosts_;  // oldest registration first
};

}  // namespace velto::ui
