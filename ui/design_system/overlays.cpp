/*
 * Finds the surface for each request by climbing the parent chain from the given item and reading
 * marker properties, then calls QML functions by name on what it finds. The show functions turn
 * their options into a property map and hand it to the host through push_entry, which returns the
 * answer object; a sheet tries the side panel first. Closing climbs from the content outwards and
 * falls back to the host, then to a page stack. The shared state is the list of registered hosts,
 * so a host has to register before it can serve items that do not stand beneath it.
 */
#include "design_system/overlays.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRectF>

#include "design_system/scrim_claim.h"
#include "design_system/sheet.h"

namespace velto::ui {

namespace {

// An item without the property gives an invalid QVariant, which reads as false, so unmarked items
// are simply passed over.
bool has_flag(const QObject* o, const char* name) { return o->property(name).toBool(); }

// The climb starts at the item itself, so a marked item finds itself; a null item gives null.
QQuickItem* nearest_with(QQuickItem* item, const char* flag) {
  for (QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    if (has_flag(p, flag)) return p;
  }
  return nullptr;
}

QObject* as_object(const QVariant& v) { return v.value<QObject*>(); }

// Calls a function declared in QML (its parameters and result are QVariants).
QVariant call(QObject* target, const char* method, const QVariant& a) {
  QVariant out;
  // When the target has no such method the call fails and `out` stays invalid, which callers then
  // read as null or false.
  QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, a));
  return out;
}

QVariant call(QObject* target, const char* method, const QVariant& a, const QVariant& b, const QVariant& c) {
  QVariant out;
  QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, a), Q_ARG(QVariant, b),
                            Q_ARG(QVariant, c));
  return out;
}

}  // namespace

bool OverlayAnswer::settle(const QVariant& result) {
  if (done_) return false;
  // Both fields are set before the signal goes out, so a slot that calls settle or dismiss again
  // finds the answer given and cannot cause a second one.
  done_ = true;
  result_ = result;
  emit answered(result_);
  return true;
}

void OverlayAnswer::dismiss() {
  // This only asks: `done_` stays false until settle is called, so asking again before then emits
  // again.
  if (!done_) emit dismissRequested();
}

Overlays* Overlays::instance() {
  static Overlays* o = new Overlays;
  return o;
}

Overlays* Overlays::create(QQmlEngine*, QJSEngine*) {
  // The static pointer in instance() outlives any engine, so the engine must not delete the object
  // it points to.
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void Overlays::registerHost(QQuickItem* host) {
  if (host == nullptr) return;
  // Destroyed hosts have become null pointers and are swept here. Removing the host before
  // appending moves a repeated registration to the end: with [A, B], registering A again gives [B,
  // A], and hostOf then tries A first.
  hosts_.removeAll(nullptr);
  hosts_.removeAll(host);
  hosts_.append(host);
}

QQuickItem* Overlays::hostOf(QQuickItem* item) const {
  if (item == nullptr) return nullptr;
  if (QQuickItem* own = nearest_with(item, "veltoOverlayHost")) return own;
  QQuickWindow* window = item->window();
  if (window == nullptr) return nullptr;
  // Entries may have turned null since the last registration, so each is tested before its window
  // is read.
  for (auto h = hosts_.crbegin(); h != hosts_.crend(); ++h) {
    if (*h && (*h)->window() == window) return *h;
  }
  return nullptr;
}

QQuickItem* Overlays::panelHostOf(QQuickItem* item) const { return nearest_with(item, "veltoPanelHost"); }

bool Overlays::isPanelPage(QQuickItem* item) const { return nearest_with(item, "veltoPanelPage") != nullptr; }

QObject* Overlays::claimScrim(QObject* owner) const { return ScrimClaim::claim(owner); }

QObject* Overlays::newAnswer() const {
  auto* a = new OverlayAnswer;
  // The answer has no parent, so the script engine frees it once no script refers to it; C++ code
  // must not hold a bare pointer to it for long.
  QJSEngine::setObjectOwnership(a, QJSEngine::JavaScriptOwnership);
  return a;
}

QObject* Overlays::push_entry(QQuickItem* from, const QString& kind, QQmlComponent* content, const QVariantMap& props) {
  QQuickItem* host = hostOf(from);
  if (host == nullptr) {
    qWarning("Overlays: no VeltoOverlayHost in this window; nothing shown");
    auto* answer = qobject_cast<OverlayAnswer*>(newAnswer());
    // This answer is returned already settled, with an undefined result: `done` is true before the
    // caller can connect to it.
    answer->settle();
    return answer;
  }
  return as_object(call(host, "pushEntry", kind, QVariant::fromValue<QObject*>(content), props));
}

QObject* Overlays::showVeltoSheet(QQuickItem* from, QQmlComponent* content, const QVariantMap& options) {
  const QString tone = options.value(QStringLiteral("tone"), QStringLiteral("surface")).toString();
  // The panel receives just the tone; size and width matter to the bottom sheet alone. A null
  // answer from the panel falls through to the host's sheet.
  if (QQuickItem* panel = panelHostOf(from)) {
    QObject* answer = as_object(call(panel, "present", QVariant::fromValue<QObject*>(from),
                                     QVariant::fromValue<QObject*>(content), tone));
    if (answer != nullptr) return answer;
  }
  QVariantMap props;
  props[QStringLiteral("size")] = options.value(QStringLiteral("size"), QStringLiteral("auto"));
  props[QStringLiteral("maxWidth")] = options.value(QStringLiteral("maxWidth"), 600);
  props[QStringLiteral("tone")] = tone;
  return push_entry(from, QStringLiteral("sheet"), content, props);
}

QObject* Overlays::showVeltoDialogSurface(QQuickItem* from, QQmlComponent* content, const QVariantMap& options) {
  return push_entry(from, QStringLiteral("dialog"), content,
                    {{QStringLiteral("dismissible"), options.value(QStringLiteral("dismissible"), true)}});
}

QObject* Overlays::showVeltoModal(QQuickItem* from, QQmlComponent* content, const QVariantMap& options) {
  // Same entry kind as the plain dialog surface; the `card` property is what sets the two apart.
  return push_entry(from, QStringLiteral("dialog"), content,
                    {{QStringLiteral("dismissible"), options.value(QStringLiteral("dismissible"), true)},
                     {QStringLiteral("card"), true}});
}

QObject* Overlays::showVeltoConfirm(QQuickItem* from, const QString& cancelLabel, const QString& confirmLabel,
                                    const QString& title, const QString& body) {
  // No component is passed: the texts travel in the `confirm` map instead.
  return push_entry(from, QStringLiteral("dialog"), nullptr,
                    {{QStringLiteral("dismissible"), false},
                     {QStringLiteral("card"), true},
                     {QStringLiteral("confirm"), QVariantMap{{QStringLiteral("title"), title},
                                                             {QStringLiteral("message"), body},
                                                             {QStringLiteral("confirmLabel"), confirmLabel},
                                                             {QStringLiteral("cancelLabel"), cancelLabel}}}});
}

QObject* Overlays::showVeltoTopCard(QQuickItem* from, QQmlComponent* content, const QVariantMap& insets,
                                    const QVariant& dismissalResult, const QVariantMap& options) {
  QVariantMap props{{QStringLiteral("insets"), insets}, {QStringLiteral("dismissalResult"), dismissalResult}};
  const QVariant guard = options.value(QStringLiteral("guard"));
  // A missing guard is an invalid variant that cannot convert, so the key is left out altogether
  // rather than sent as an empty rectangle.
  if (guard.canConvert<QRectF>()) props[QStringLiteral("guard")] = guard.toRectF();
  return push_entry(from, QStringLiteral("topCard"), content, props);
}

void Overlays::holdPop(QQuickItem* item, bool held) {
  // The nearest surface that can be put away: an overlay entry, or a side panel's page.
  for (QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    if (has_flag(p, "veltoOverlayEntry") || has_flag(p, "veltoPanelPage")) {
      // The climb ends at the first match, so surfaces further out keep their own state. Holds are
      // not counted here: one call with false undoes several with true.
      p->setProperty("popHeld", held);
      return;
    }
  }
}

void Overlays::close(QQuickItem* item, const QVariant& result) {
  // Content closes the overlay it stands in, never the one that happens to be on top: a button of
  // a dialog that is already leaving must not answer the next dialog.
  if (QQuickItem* entry = nearest_with(item, "veltoOverlayEntry"); entry != nullptr && has_flag(entry, "popped")) return;
  if (QQuickItem* surface = nearest_with(item, "veltoDismissible")) {
    call(surface, "dismissWith", result);
    return;
  }
  if (QQuickItem* entry = nearest_with(item, "veltoOverlayEntry")) {
    // The outcome is not read, so an entry that refuses ends the search here and the request does
    // not go on to the host or a page stack.
    QMetaObject::invokeMethod(entry, "requestPop", Q_ARG(QVariant, result));
    return;
  }
  // A host that returns false has not taken the request, which then passes to the page stacks.
  if (QQuickItem* host = hostOf(item); host != nullptr && call(host, "requestPop", result).toBool()) return;
  for (QQuickItem* p = item; p != nullptr; p = p->parentItem()) {
    // The lookup needs this exact signature, so a `popPage` without a parameter is passed over.
    if (p->metaObject()->indexOfMethod("popPage(QVariant)") >= 0) {
      call(p, "popPage", result);
      return;
    }
  }
}

void Overlays::releaseFreeHeap(QQuickItem* item) const {
  // Collecting first lets the trim below return what the collection freed. A null item, or one
  // without an engine, skips the collection but not the trim.
  if (QQmlEngine* engine = item != nullptr ? qmlEngine(item) : nullptr) engine->collectGarbage();
#if defined(__GLIBC__)
  (void)malloc_trim(32 << 20);
#endif
}

QVariantMap Overlays::sheetMetrics(const QString& size, double pageHeight, double keyboardInset) const {
  // An unrecognised size name is treated as automatic.
  const SheetMetrics m = sheet_metrics(sheet_size_from_name(size).value_or(SheetSize::automatic), pageHeight, keyboardInset);
  return {{QStringLiteral("available"), m.available},
          {QStringLiteral("budget"), m.budget},
          {QStringLiteral("slideDistance"), m.slide_distance}};
}

QVariantMap Overlays::sheetDragRelease(double drag, double budget, double velocity, double slideDistance) const {
  const DragRelease r = sheet_drag_release(drag, budget, velocity, slideDistance);
  return {{QStringLiteral("dismiss"), r.dismiss}, {QStringLiteral("velocity"), r.velocity}};
}

}  // namespace velto::ui
