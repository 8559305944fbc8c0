#include "design_system/texts.h"

#include <QJSEngine>
#include <QMetaProperty>

#include "design_system/format.h"

namespace velto::ui {

Texts* Texts::instance() {
  static Texts* t = new Texts;
  return t;
}

Texts* Texts::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

namespace {

// A property of the gadget `v` holds, or an invalid value when it holds none of that name.
QVariant gadget_property(const QVariant& v, const char* name) {
  const QMetaType type = v.metaType();
  const QMetaObject* mo = type.metaObject();
  if (mo == nullptr || !(type.flags() & QMetaType::IsGadget)) return {};
  const int i = mo->indexOfProperty(name);
  return i < 0 ? QVariant() : mo->property(i).readOnGadget(v.constData());
}

bool is_set(const QVariant& v) { return v.isValid() && !v.isNull(); }

}  // namespace

QString Texts::unresolved(const QVariant& text) {
  if (!(text.metaType().flags() & QMetaType::IsGadget)) return text.toString();
  for (const char* name : {"key", "literal"}) {
    const QVariant v = gadget_property(text, name);
    if (is_set(v)) return v.toString();
  }
  const QVariant error = gadget_property(text, "error");
  if (is_set(error)) {
    const QVariant detail = gadget_property(error, "detail");
    if (is_set(detail) && !detail.toString().isEmpty()) return detail.toString();
    return gadget_property(error, "kindName").toString();
  }
  return {};
}

void Texts::bump() {
  ++revision_;
  emit revisionChanged();
}

VeltoLocale* VeltoLocale::instance() {
  static VeltoLocale* l = new VeltoLocale;
  return l;
}

VeltoLocale* VeltoLocale::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void VeltoLocale::set(const QString& code) {
  const QString c = code.trimmed().isEmpty() ? QStringLiteral("en") : code.trimmed();
  if (c == code_) return;
  code_ = c;
  rtl_ = is_arabic(c);
  emit localeChanged();
  Texts::instance()->bump();
}

}  // namespace velto::ui
