// Every text of the catalog with a placeholder ("{item}", "{count}" ...) is filled where the UI
// shows it: a source file of the UI that names such a key also names each of its placeholders (the
// replace that fills it), or hands the key to the kit's `counted`, which fills its "{count}"; so no
// screen or toast shows the braces. And a family with forms ("1 device", "جهازان") is shown through
// the kit's `counted`/`plural`, never as a number put before its base text. Read from the source tree.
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

// The source files of the UI, without the tests, and without their comment lines.
QList<QPair<QString, QString>> ui_sources() {
  QList<QPair<QString, QString>> out;
  for (QDirIterator it(kUi, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = it.next();
    if (is_test_file(path)) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    QString code;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
      if (!line.trimmed().startsWith(QLatin1String("//"))) code += line + u'\n';
    }
    out.append({QDir(kUi).relativeFilePath(path), code});
  }
  return out;
}

TEST(FilledTexts, EveryPlaceholderOfAShownKeyIsFilledBesideIt) {
  const QHash<QString, QSet<QString>> keys = placeholder_keys();
  ASSERT_GT(keys.size(), 100) << "the catalog was not read";
  ASSERT_TRUE(keys.value(QStringLiteral("order.edit_failed")).contains(QStringLiteral("item")));
  static const QRegularExpression quoted(QStringLiteral("\"([a-z_]+\\.[a-z0-9_.]+)\""));
  // The first key a call of a counting picker names: counted("k", n), counted_with(tr, lang, "k", n).
  static const QRegularExpression counted(QStringLiteral("counted\\w*\\([^;\\n\"]*\"([a-z_]+\\.[a-z0-9_.]+)\""));
  QStringList raw;
  int files = 0;
  for (const auto& [path, code] : ui_sources()) {
    ++files;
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
          raw.append(path + QStringLiteral(": ") + key + QStringLiteral(" {") + name + u'}');
      }
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_TRUE(raw.isEmpty()) << "shown with their braces:\n" << raw.join(u'\n').toStdString();
}

// The catalog's families: every key whose "_one" form is a key too.
QSet<QString> family_keys() {
  QSet<QString> keys;
  QFile file(kUi + QStringLiteral("/../assets/texts/catalog.tsv"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) keys.insert(in.readLine().section(u'\t', 0, 0));
  QSet<QString> families;
  for (const QString& key : keys) {
    if (keys.contains(key + QStringLiteral("_one"))) families.insert(key);
  }
  return families;
}

TEST(FilledTexts, ACountIsShownThroughItsFamily) {
  const QSet<QString> families = family_keys();
  ASSERT_TRUE(families.contains(QStringLiteral("settings.lan_peers"))) << "the catalog was not read";
  static const QRegularExpression quoted(QStringLiteral("\"([a-z_]+\\.[a-z0-9_.]+)\""));
  // A call of the kit's plural pickers, to the end of its line.
  static const QRegularExpression picked(QStringLiteral("(?:counted\\w*|plural2?|loyalty_count)\\(([^;\\n]*)"));
  // A number, a space, then a looked-up text: the count put before a text in place of its family.
  static const QRegularExpression number_then_text(QStringLiteral(
      "(?:ltr\\((?:String|QString::number)\\([^()]*\\)\\)|QString::number\\([^()]*\\))\\s*\\+\\s*"
      "(?:\" \"|u' '|QLatin1Char\\(' '\\))\\s*\\+\\s*(?:[A-Za-z_.]+\\.)?(?:tr|t|tr_key)\\(\\s*(?:QStringLiteral\\()?\"([a-z_]+\\.[a-z0-9_.]+)\""));
  // Counts before a word that is no noun: a state or a quality ("3 open now", "2 queued").
  const QSet<QString> not_nouns = {QStringLiteral("chrome.queued")};
  QStringList wrong;
  for (const auto& [path, code] : ui_sources()) {
    QString in_pickers;
    for (auto m = picked.globalMatch(code); m.hasNext();) in_pickers += m.next().captured(1) + u'\n';
    for (auto m = quoted.globalMatch(code); m.hasNext();) {
      const QString key = m.next().captured(1);
      if (families.contains(key) && !in_pickers.contains(u'"' + key + u'"'))
        wrong.append(path + QStringLiteral(": ") + key + QStringLiteral(" outside counted/plural"));
    }
    for (auto m = number_then_text.globalMatch(code); m.hasNext();) {
      const auto match = m.next();
      if (!not_nouns.contains(match.captured(1)))
        wrong.append(path + QStringLiteral(": a number before ") + match.captured(1) + QStringLiteral(" (") +
                     match.captured(0) + u')');
    }
  }
  EXPECT_TRUE(wrong.isEmpty()) << "counts beside a noun without its family:\n" << wrong.join(u'\n').toStdString();
}

// Direction isolates are written by the kit alone (ltr, isolate, quantity, money, line_of), so that a
// text that has placed itself is never wrapped again: no UI source writes U+2066-U+2069 itself, and
// no ltr()/isolate() takes a money text, which is finished as it comes.
TEST(FilledTexts, IsolatesComeFromTheKit) {
  static const QRegularExpression written(QStringLiteral("\\\\u206[6-9]|QChar\\(0x206[6-9]\\)|[\u2066-\u2069]"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression wrapped_money(QStringLiteral("\\b(?:ltr|isolate)\\(\\s*(?:[A-Za-z_]+\\.)*money\\("));
  QStringList wrong;
  int files = 0;
  for (const auto& [path, code] : ui_sources()) {
    ++files;
    if (path == QLatin1String("design_system/format.cpp") || path.startsWith(QLatin1String("tests/"))) continue;
    if (const auto m = written.match(code); m.hasMatch())
      wrong.append(path + QStringLiteral(": writes an isolate (") + m.captured(0) + u')');
    for (auto m = wrapped_money.globalMatch(code); m.hasNext();)
      wrong.append(path + QStringLiteral(": isolates a money text again (") + m.next().captured(0) + u')');
  }
  ASSERT_GT(files, 100) << "the sources were not read";
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

}  // namespace
}  // namespace velto::ui::order
