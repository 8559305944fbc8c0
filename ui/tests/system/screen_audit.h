// What the screen audits share (terminal_audit_floor_test.cpp, terminal_audit_sell_test.cpp): the
// looks and window sizes they walk, a picture of a step with every word under it read whole, a
// control in reach, a sheet closed as a person's back key closes it. Header only, over the day's
// walk and the driver.
#pragma once

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTest>

#include <string>

#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud::audit {

// One walk of an audit: a look at a window's size.
struct Audit {
  const day::Look* look;
  QSize size;
};

// Each look at a phone's 390x844, an upright tablet's 800x1280 and a landscape one's 1280x800.
inline const Audit kAudits[] = {
    {&day::kEnglishLight, QSize(390, 844)}, {&day::kEnglishLight, QSize(800, 1280)},
    {&day::kEnglishLight, QSize(1280, 800)}, {&day::kArabicDark, QSize(390, 844)},
    {&day::kArabicDark, QSize(800, 1280)},   {&day::kArabicDark, QSize(1280, 800)},
};

// A walk's name among the tests ("en_390x844"), which the CTest tests filter by.
inline std::string name_of(const ::testing::TestParamInfo<Audit>& info) {
  const Audit& a = info.param;
  return std::string(a.look == &day::kEnglishLight ? "en" : "ar") + "_" + std::to_string(a.size.width()) + "x" +
         std::to_string(a.size.height());
}

// The item's rectangle in the window.
inline QRectF in_window(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// A picture of the step, and every word shown in `at` (which is there) whole.
inline void look_at(day::Walk& walk, const char* step, const QQuickItem* at) {
  walk.shot(step);
  EXPECT_NE(at, nullptr) << step;
  EXPECT_EQ(cut(at), "") << step;
}

// The same of the item named `name` (none: the whole window).
inline void look_at(Terminal& t, day::Walk& walk, const char* step, const QString& name = {}) {
  look_at(walk, step, name.isEmpty() ? t.view().contentItem() : t.find(name));
}

// The item named `name` is shown, inside the window whole.
inline void in_reach(Terminal& t, const QString& name) {
  const QQuickItem* item = t.find(name);
  ASSERT_NE(item, nullptr) << name.toStdString();
  EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(t.view().size())).contains(in_window(item))) << name.toStdString();
}

// The top sheet closed by the keyboard's Escape, as a person's back key closes it.
inline bool close_by_escape(Terminal& t, const QString& sheet) {
  (void)t.settled();
  QTest::keyClick(&t.view(), Qt::Key_Escape);
  return t.gone(sheet);
}

}  // namespace velto::devcloud::audit
