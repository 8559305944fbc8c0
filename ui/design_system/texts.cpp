#include "design_system/texts.h"

#include <QJSEngine>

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
