// Every text of the catalog with a placeholder ("{item}", "{count}" ...) is filled where the UI
// shows it: a source file of the UI that names such a key also names each of its placeholders (the
// replace that fills it), or hands the key to the kit's `counted`, which fills its "{count}"; so no
// screen or toast shows the braces. Read from the source tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace velto::ui::order {
namespace {

const QString kUi = QStringLiteral(VELTO_UI_TESTDATA_DIR "/..");

// Key to the placeholders of its English text.
QHash<QString, QSet<QString>> placeholder_keys() {
  QHash<QString, QSet<QString>> out;
  QFile file(kUi + QStringLiteral("/../assets/texts/catalog.tsv"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
  static const QRegularExpression holder(QStringLiteral("\\{([A-Za-z_]+)\\}"));
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QStringList cols = in.readLine().split(u'\t');
    if (cols.size() < 3 || cols[0] == QLatin1String("key")) continue;
    QSet<QString> names;
    for (auto it = holder.globalMatch(cols[1]); it.hasNext();) names.insert(it.next().captured(1));
    if (!names.isEmpty()) out.insert(cols[0], names);
  }
  return out;
}

bool is_test_file(const QString& path) {
  return path.endsWith(QLatin1String("_test.cpp")) || path.contains(QLatin1String("/qml_tests/")) ||
         path.contains(QLatin1String("/testing/")) || path.contains(QLatin1String("/gallery/")) ||
         path.endsWith(QLatin1String("test_support.h"));
}

TEST(FilledTexts, EveryPlaceholderOfAShownKeyIsFilledBesideIt) {
  const QHash<QString, QSet<QString>> keys = placeholder_keys();
  ASSERT_GT(keys.size(), 100) << "the catalog was not read";
  ASSERT_TRUE(keys.value(QStringLiteral("order.edit_failed")).contains(QStringLiteral("item")));
  static const QRegularExpression quoted(QStringLiteral("\"([a-z_]+\\.[a-z0-9_.]+)\""));
  static const QRegularExpression counted(QStringLiteral("counted\\w*\\((?:QStringLiteral\\()?\"([a-z_]+\\.[a-z0-9_.]+)\""));
  QStringList raw;
  int files = 0;
  for (QDirIterator it(kUi, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    if (is_test_file(path)) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    ++files;
    const QString text = QString::fromUtf8(file.readAll());
    // Comment lines name keys without showing them.
    QString code;
    for (const QString& line : text.split(u'\n')) {
      const QString t = line.trimmed();
      if (!t.startsWith(QLatin1String("//"))) code += line + u'\n';
    }
    QSet<QString> by_count;
    for (auto m = counted.globalMatch(code); m.hasNext();) by_count.insert(m.next().captured(1));
    QSet<QString> seen;
    for (auto m = quoted.globalMatch(code); m.hasNext();) {
      const QString key = m.next().captured(1);
      if (!keys.contains(key) || seen.contains(key)) continue;
      seen.insert(key);
      for (const QString& name : keys.value(key)) {
        if (name == QLatin1String("count") && by_count.contains(key)) continue;
        if (!code.contains(u'{' + name + u'}') && !code.contains(u'"' + name + u'"'))
          raw.append(QDir(kUi).relativeFilePath(path) + QStringLiteral(": ") + key + QStringLiteral(" {") + name + u'}');
      }
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_TRUE(raw.isEmpty()) << "shown with their braces:\n" << raw.join(u'\n').toStdString();
}

}  // namespace
}  // namespace velto::ui::order
