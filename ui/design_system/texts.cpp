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

QString Texts::plural_category(const QString& language, qint64 count) {
  // The magnitude in unsigned arithmetic: the most negative count has one too.
  const quint64 n = count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
  if (is_arabic(language)) {
    if (n == 0) return QStringLiteral("zero");
    if (n == 1) return QStringLiteral("one");
    if (n == 2) return QStringLiteral("two");
    const quint64 r = n % 100;
    if (r >= 3 && r <= 10) return QStringLiteral("few");
    if (r >= 11) return QStringLiteral("many");
    return QStringLiteral("other");
  }
  return n == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

namespace {

// The text of the count's own form of `key` ("_one", "_two", "_few" or "_many"), or "" when the
// catalog has none: zero and other have no form of their own and read the family's base.
QString own_form(const std::function<QString(const QString& key)>& tr, const QString& language, const QString& key,
                 qint64 count) {
  const QString category = Texts::plural_category(language, count);
  if (category == u"zero" || category == u"other") return {};
  const QString form = key + QLatin1Char('_') + category;
  const QString text = tr(form);
  return text.isEmpty() || text == form ? QString() : text;
}

}  // namespace

QString Texts::plural(const QString& key, qint64 count) const {
  const QString form =
      own_form([this](const QString& k) { return tr(k); }, VeltoLocale::instance()->code(), key, count);
  return form.isEmpty() ? tr(key) : form;
}

QString counted_with(const std::function<QString(const QString& key)>& tr, const QString& language, const QString& key,
                     qint64 count) {
  const QString number = QString::number(count);
  QString form = own_form(tr, language, key, count);
  if (!form.isEmpty()) return form.replace(QStringLiteral("{count}"), ltr(number));
  QString base = tr(key);
  // A family the catalog has no text for shows as its key, the count still before it.
  if (base == key) return number + u' ' + key;
  if (!base.contains(QStringLiteral("{count}"))) return ltr(number) + u' ' + base;
  return base.replace(QStringLiteral("{count}"), ltr(number));
}

QString Texts::counted(const QString& key, qint64 count) const {
  return counted_with([this](const QString& k) { return tr(k); }, VeltoLocale::instance()->code(), key, count);
}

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
