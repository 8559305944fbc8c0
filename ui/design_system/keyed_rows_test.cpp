// The kit's keyed rows as the lists show them while they change in place: a keyed model under the
// kit's table and under a keyed list view whose rows carry their group's heading. After each step of
// a sequence (a row inserted ahead of the shown ones, removed, moved, changed in place, put in
// another group, a search narrowing and widening, a row arriving during a search), the model holds
// the rows asked for, every delegate drawn stands for the model's row at its place (its key, its
// text, its group's heading), no other delegate is drawn, and a tap on each drawn row answers that
// row.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design_system/keyed_rows.h"

namespace velto::ui {
namespace {

// Equality takes in the place too: when a group grows from 3 to 4, its other rows differ from the
// held ones by count alone, and apply_keyed still reports them changed.
struct Row {
  QString id;
  QString title;
  QString group;
  GroupPlace place;
  bool operator==(const Row&) const = default;
};

// Rows by key, grouped by `group` (the rows come sorted by group).
class GroupedRows : public KeyedListModel {
 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, GroupRole, FirstRole, CountRole };
  using KeyedListModel::KeyedListModel;
  // The places are marked on this copy before it is compared with the held rows. Rows of one group
  // must stand together: among the twelve tables T4 is marked first and T7 last, each with a count
  // of 4, while a group split in two runs would be headed twice.
  void set(QList<Row> next) {
    mark_groups(next, [](const Row& r) { return r.group; }, [](Row& r, GroupPlace place) { r.place = place; });
    apply_keyed(rows_, next, [](const Row& r) { return r.id; });
  }
  const QList<Row>& rows() const { return rows_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& r = rows_[index.row()];
    switch (role) {
      case IdRole: return r.id;
      case TitleRole: return r.title;
      case GroupRole: return r.group;
      case FirstRole: return r.place.first;
      case CountRole: return r.place.count;
      default: return {};
    }
  }
  QHash<int, QByteArray> roleNames() const override {
    // These names must match the required properties of the delegate in kLists and the roles its
    // table names, since QML binds them by name.
    return {{IdRole, "rowId"}, {TitleRole, "title"}, {GroupRole, "group"}, {FirstRole, "groupFirst"}, {CountRole, "groupCount"}};
  }

 protected:
  qsizetype size() const override { return rows_.size(); }

 private:
  QList<Row> rows_;
};

// One model feeds two lists side by side, and both write the tapped row's id into the same
// window.tapped. The first row of a group is 30 taller to hold its heading, so twelve tables in
// three groups need at least 12 * 50 + 3 * 30 = 690, more than the 600 of the grouped list: some
// rows start out of view.
constexpr const char* kLists = R"(
import QtQuick
import Velto.DesignSystem
Window {
    id: window
    width: 900; height: 660; visible: true
    property var rows: null
    property string tapped: ""
    property alias table: table
    property alias grouped: grouped
    VeltoDataTable {
        id: table
        width: 440; height: 645
        fillHeight: true
        phoneRows: false
        model: window.rows
        keyRole: "rowId"
        rowsTappable: true
        onRowTapped: (index, key) => window.tapped = key
        VeltoColumn { label: "Title"; textRole: "title"; emphasis: true }
    }
    VeltoKeyedListView {
        id: grouped
        x: 460; width: 440; height: 600
        clip: true
        model: window.rows
        delegate: VeltoListSlot {
            id: slot
            required property string rowId
            required property string title
            required property string group
            required property bool groupFirst
            required property int groupCount
            readonly property string key: rowId
            width: 440
            height: (groupFirst ? 30 : 0) + 50
            Text { objectName: "head"; visible: slot.groupFirst; height: 30; text: slot.group + " " + slot.groupCount }
            Text { objectName: "cell-title"; y: slot.groupFirst ? 30 : 0; height: 50; text: slot.title }
            TapHandler { onTapped: window.tapped = slot.rowId }
        }
    }
}
)";

// Depth first through the visual children, the item itself included; the first match wins, and
// null means that no item below has the name.
QQuickItem* named(QQuickItem* at, const QString& name) {
  if (at->objectName() == name) return at;
  for (QQuickItem* child : at->childItems())
    if (QQuickItem* hit = named(child, name)) return hit;
  return nullptr;
}

// Holds one window over one model. A test sets rows on the model, calls draw, then asks faults_of
// for each list; without the draw in between, the delegates may still stand for the rows before.
class KeyedRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kLists, QUrl(QStringLiteral("qrc:/keyed_rows_test.qml")));
    root.reset(component.create());
    // A component that fails to load stops the set-up here, before the window is used.
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window = qobject_cast<QQuickWindow*>(root.get());
    // Set after creation, so the lists start with no model and take it as a change.
    root->setProperty("rows", QVariant::fromValue(static_cast<QObject*>(&model)));
  }
  void TearDown() override {
    // The window goes first by hand: model is declared after root and would otherwise be destroyed
    // while the lists still use it.
    root.reset();
    // Carries out the deletions left queued by deleteLater while the engine and the model still
    // stand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A frame drawn: the lists laid out for what they hold now.
  void draw() {
    // Queued events are delivered first; grabbing the window then renders a frame at once, and
    // with it the pending layout, so no waiting is needed.
    QCoreApplication::processEvents();
    window->grabWindow();
  }
  // What is wrong with a list now, one line a fault.
  QStringList faults_of(const char* which, bool groups) {
    // Two passes: from the drawn delegates to the model's rows, then from the rows to the
    // delegates. The first finds wrong or leftover delegates, the second finds rows hidden or
    // answering for another. An empty list means that both agree.
    QStringList faults;
    // Wrapping the literal in std::string compares the text, not the pointers. The table keeps its
    // list view in its `list` property, while the grouped one is the list view itself.
    auto* list = which == std::string("table") ? root->property("table").value<QQuickItem*>()->property("list").value<QQuickItem*>()
                                               : root->property("grouped").value<QQuickItem*>();
    auto* content = list->property("contentItem").value<QQuickItem*>();
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    // Called by name, since the list is held as a plain QQuickItem; the result stays null where
    // the list has no delegate for the place.
    const auto at = [&](int i) {
      QQuickItem* item = nullptr;
      QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
      return item;
    };
    // Every delegate drawn is the list's item at its place, and shows that row.
    for (QQuickItem* d : content->childItems()) {
      // The content item can have children that are no delegates; only those with a `pooled`
      // property are looked at, and hidden ones are passed over.
      if (!d->property("pooled").isValid() || !d->isVisible()) continue;
      const int i = d->property("index").toInt();
      const QString key = d->property("key").toString();
      // The last test catches two delegates claiming one place: if both say index 3,
      // itemAtIndex(3) returns just one of them and the other is reported. The range is checked
      // here because rows()[i] is read below.
      if (i < 0 || i >= model.rowCount() || at(i) != d) {
        faults << QStringLiteral("%1: a delegate of no row stands drawn or tappable (%2 at %3)").arg(which, key).arg(i);
        continue;
      }
      const Row& want = model.rows()[i];
      QQuickItem* title = named(d, QStringLiteral("cell-title"));
      if (key != want.id || !title || title->property("text").toString() != want.title)
        faults << QStringLiteral("%1: row %2 (%3) drawn as %4 \"%5\"").arg(which).arg(i).arg(want.id, key, title ? title->property("text").toString() : QString());
      if (groups) {
        QQuickItem* head = named(d, QStringLiteral("head"));
        // A hidden heading counts as empty, and so does the heading wanted of a row that is not
        // first. Thus T4 must show "seated 4" and T5 nothing, and a missing heading is reported as
        // well as one left over.
        const QString shown = head && head->isVisible() ? head->property("text").toString() : QString();
        const QString heading = want.place.first ? want.group + u' ' + QString::number(want.place.count) : QString();
        if (shown != heading) faults << QStringLiteral("%1: row %2 (%3) headed \"%4\", not \"%5\"").arg(which).arg(i).arg(want.id, shown, heading);
      }
    }
    // Every row in view is drawn, and a tap on it answers it.
    for (int i = 0; i < model.rowCount(); ++i) {
      QQuickItem* d = at(i);
      if (!d) continue;
      QQuickItem* title = named(d, QStringLiteral("cell-title"));
      // A row without a title gets a point outside the view, so it is not tapped; the first pass
      // reports it if it is drawn.
      const QPointF mid = title ? title->mapToScene(QPointF(title->width() / 2, title->height() / 2)) : QPointF(-1, -1);
      // Only rows whose title has its middle at least 8 inside the top and bottom edges are
      // tapped: in the grouped list, from 8 to 592 of its 600.
      if (!view.adjusted(0, 8, 0, -8).contains(mid)) continue;
      if (!d->isVisible()) {
        faults << QStringLiteral("%1: row %2 (%3) in view is not drawn").arg(which).arg(i).arg(model.rows()[i].id);
        continue;
      }
      ++taps;
      // Emptied before each tap, so that the answer of the row or list tapped before cannot pass
      // for this one.
      root->setProperty("tapped", QString());
      QTest::mouseClick(window, Qt::LeftButton, {}, mid.toPoint());
      const QString tapped = root->property("tapped").toString();
      if (tapped != model.rows()[i].id)
        faults << QStringLiteral("%1: a tap on row %2 (%3) answered \"%4\"").arg(which).arg(i).arg(model.rows()[i].id, tapped);
    }
    return faults;
  }

  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
  GroupedRows model;
  int taps = 0;  // rows tapped so far
};

// The rows of groups in this order, each group's rows in the order given.
const QStringList kGroups = {QStringLiteral("ready"), QStringLiteral("seated"), QStringLiteral("free")};

// The place is left at its default here; GroupedRows::set works it out on its own copy.
Row row(const QString& id, const QString& group) { return {id, QStringLiteral("Table ") + id, group, {}}; }

QList<Row> by_group(QList<Row> rows) {
  // The sort must be stable: it gathers the groups in the order of kGroups and leaves the rows of
  // each group in the order they had.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return kGroups.indexOf(a.group) < kGroups.indexOf(b.group); });
  return rows;
}

// Twelve tables: 3 ready, 4 seated, 5 free.
QList<Row> floor_of_twelve() {
  QList<Row> rows;
  for (int n = 1; n <= 12; ++n) rows.append(row(QStringLiteral("T%1").arg(n), n <= 3 ? kGroups[0] : n <= 7 ? kGroups[1] : kGroups[2]));
  return rows;
}

using Step = std::function<QList<Row>(QList<Row>)>;
struct Named {
  const char* what;
  Step step;
};

// `at` counts before the regrouping. T21, seated, put at 3 of T20, T1, T2, T3, T4 lands ahead of
// T3, and by_group then carries it behind T3 to the head of the seated. The id and group are kept
// as pointers until the step runs, so they must be literals or live as long.
Step insert_at(int at, const char* id, const char* group) {
  return [=](QList<Row> rows) {
    rows.insert(at, row(QString::fromLatin1(id), QString::fromLatin1(group)));
    return by_group(rows);
  };
}
Step remove(const char* id) {
  return [=](QList<Row> rows) {
    rows.removeIf([&](const Row& r) { return r.id == QLatin1String(id); });
    return rows;
  };
}
Step move(const char* id, int to) {
  return [=](QList<Row> rows) {
    // The loop runs on after the move: a row moved down is met again at `to` and moved onto its
    // own place, which changes nothing. The list is not regrouped, so `to` has to lie within the
    // row's own group.
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].id == QLatin1String(id)) rows.move(i, to);
    return rows;
  };
}
Step retitle(const char* id, const char* title) {
  return [=](QList<Row> rows) {
    for (Row& r : rows)
      if (r.id == QLatin1String(id)) r.title = QString::fromLatin1(title);
    return rows;
  };
}
// The row enters its new group by where it stood: T4 set free comes ahead of T8, and T9 seated
// comes after T7.
Step regroup(const char* id, const char* group) {
  return [=](QList<Row> rows) {
    for (Row& r : rows)
      if (r.id == QLatin1String(id)) r.group = QString::fromLatin1(group);
    return by_group(rows);
  };
}
// Only the rows whose id is one of `ids` (a search), in their order.
Step only(const QStringList& ids) {
  return [=](QList<Row> rows) {
    rows.removeIf([&](const Row& r) { return !ids.contains(r.id); });
    return rows;
  };
}
Step all(const std::function<QList<Row>()>& rows) {
  // Drops the rows it is given and starts again from a fresh list.
  return [=](QList<Row>) { return rows(); };
}

// Each step works on the list the step before left. Each sequence begins again with the twelve
// tables on the same model, so going from one sequence to the next is applied row by row too.
TEST_F(KeyedRowsTest, EveryDrawnRowIsTheModelsRowAtItsPlaceAndATapOpensIt) {
  // The rows a search found among the twelve, with a table seated since.
  QList<Row> seated_t13 = floor_of_twelve();
  // Place 3 is the head of the seated; the list must stay sorted by group, as set does not sort
  // it.
  seated_t13.insert(3, row(QStringLiteral("T13"), kGroups[1]));
  const struct Sequence {
    const char* what;
    std::vector<Named> steps;
  } sequences[] = {
      {"rows come and go ahead of the shown ones",
       {{"a table seated ahead of all", insert_at(0, "T20", "ready")},
        {"another at the head of the seated", insert_at(3, "T21", "seated")},
        {"the first gone", remove("T20")},
        {"a seated one gone", remove("T5")},
        {"the last free one gone", remove("T12")}}},
      {"rows move and change in place",
       {{"the first ready moved last of its group", move("T1", 2)},
        {"its title changed", retitle("T1", "Window table")},
        {"moved back", move("T1", 0)},
        {"a free table moved to the group's head", move("T12", 7)}}},
      {"rows change their group",
       {{"a seated table needs nothing now: free", regroup("T4", "free")},
        {"a free table seated", regroup("T9", "seated")},
        {"every ready one seated", [](QList<Row> rows) {
           // No row changes place here, only headings do: T1 now heads seven seated rows, and T5
           // loses the heading it had.
           for (Row& r : rows)
             if (r.group == QLatin1String("ready")) r.group = QStringLiteral("seated");
           return by_group(rows);
         }},
        {"one ready again", regroup("T2", "ready")}}},
      {"a search narrows and widens, and a table is seated during it",
       {{"one row found", only({QStringLiteral("T1")})},
        {"three found", only({QStringLiteral("T1"), QStringLiteral("T10"), QStringLiteral("T11")})},
        {"one again", only({QStringLiteral("T1")})},
        {"a table seated meanwhile is found too", [](QList<Row> rows) {
           rows.append(row(QStringLiteral("T13"), kGroups[1]));
           return by_group(rows);
         }},
        {"the search cleared", all([=] { return seated_t13; })},
        {"a search that finds none", only({})},
        {"cleared again", all([=] { return seated_t13; })}}},
      {"rows spread in, then most of them out at once",
       {{"four spread in", [](QList<Row> rows) {
           // Each new row takes the group of the row it pushes down, which keeps the list sorted:
           // T14 at 5 pushes down T4 and is seated. The next step keeps 6 of these 16 rows, and
           // apply_keyed removes the ten in four runs from the bottom: T11, T7 to T9, T3 to T6,
           // T16.
           for (const auto& [at, id] : {std::pair{0, "T16"}, std::pair{2, "T13"}, std::pair{5, "T14"}, std::pair{9, "T15"}})
             rows.insert(at, row(QString::fromLatin1(id), rows[at].group));
           return rows;
         }},
        {"ten out", only({QStringLiteral("T1"), QStringLiteral("T13"), QStringLiteral("T2"), QStringLiteral("T15"),
                          QStringLiteral("T10"), QStringLiteral("T12")})}}},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.what);
    QList<Row> rows = floor_of_twelve();
    model.set(rows);
    draw();
    for (const Named& named_step : sequence.steps) {
      SCOPED_TRACE(named_step.what);
      rows = named_step.step(rows);
      model.set(rows);
      draw();
      QStringList ids, held;
      for (const Row& r : rows) ids << r.id;
      for (const Row& r : model.rows()) held << r.id;
      // Ids alone are compared, since the model's rows carry places that these rows do not.
      EXPECT_EQ(held, ids) << "the model holds the rows asked for";
      const int tapped = taps;
      EXPECT_EQ(faults_of("table", false).join(u'\n').toStdString(), "");
      EXPECT_EQ(faults_of("grouped", true).join(u'\n').toStdString(), "");
      if (!rows.isEmpty()) {
        // Even a single row is tapped once in each list, so at least two taps are wanted; without
        // this, lists that showed nothing to tap could pass.
        EXPECT_GT(taps, tapped + 1) << "both lists' rows were tapped";
      }
    }
  }
}

// A long walk of changes of every kind, drawn after each: the lists never show a row that is not
// the model's at that place.
TEST_F(KeyedRowsTest, AWalkOfChangesOfEveryKindKeepsEveryDrawnRowTrue) {
  // A fixed seed, so that a failing step comes back when the same build runs again.
  unsigned seed = 6;
  const auto next = [&](int n) {
    // Unsigned arithmetic wraps by definition. The low 8 bits are dropped because they repeat
    // quickly in a generator of this kind. `n` must be above 0. From seed 6 the first next(7)
    // gives 1, so the walk opens with a removal.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  QList<Row> rows = floor_of_twelve();
  // Counts the ids ever given out, so a new row never takes the key of one that is gone; the first
  // one added is T13.
  int made = 12;
  model.set(rows);
  draw();
  for (int step = 0; step < 300; ++step) {
    QList<Row> was = rows;
    switch (next(7)) {
      case 0: rows.insert(next(static_cast<int>(rows.size()) + 1), row(QStringLiteral("T%1").arg(++made), kGroups[next(3)])); break;
      case 1: if (!rows.isEmpty()) rows.removeAt(next(static_cast<int>(rows.size()))); break;
      case 2: if (!rows.isEmpty()) rows[next(static_cast<int>(rows.size()))].group = kGroups[next(3)]; break;
      case 3: if (!rows.isEmpty()) rows[next(static_cast<int>(rows.size()))].title += u'\''; break;
      // Keeps about one row in three, so that several separate runs can go in one change.
      case 4: rows.removeIf([&](const Row&) { return next(3) != 0; }); break;
      case 5:
        // Between none and five rows; with none, the model is given the rows it already holds.
        for (int k = next(6); k > 0; --k)
          rows.insert(next(static_cast<int>(rows.size()) + 1), row(QStringLiteral("T%1").arg(++made), kGroups[next(3)]));
        break;
      case 6:
        if (rows.size() > 1) {
          const int from = next(static_cast<int>(rows.size()));
          rows.move(from, next(static_cast<int>(rows.size())));
        }
        break;
    }
    // Regrouped before it is set, because mark_groups takes only neighbours for one group.
    rows = by_group(rows);
    model.set(rows);
    draw();
    const QStringList faults = faults_of("table", false) + faults_of("grouped", true);
    // Stops at the first wrong step, as the ones after it would build on a list already wrong.
    ASSERT_TRUE(faults.isEmpty()) << "step " << step << ":\n" << faults.join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace velto::ui
