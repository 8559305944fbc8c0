// The UI's codec: its fixed bytes, its reads, and the round trip of every record against the
// core's own codec.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core_bridge/gen/cases.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_error.h"

namespace velto::ui::core_bridge {
namespace {

// Takes ints so that values such as 0xF7 can be listed without a narrowing error; the cast keeps
// the low eight bits.
QByteArray bytes(std::initializer_list<int> b) {
  QByteArray out;
  for (int v : b) out.append(static_cast<char>(v));
  return out;
}

// Does not look at w.ok(), so it suits only values that have a wire form; the test of bad
// enumerators drives the writer itself.
template <class T>
QByteArray encode(const T& v) {
  WireWriter w;
  put(w, v);
  return w.take();
}

// Gives nullopt when the read fails and fills error only then. Bytes left after the value are not
// checked; a test that cares holds its own reader and asks left().
template <class T>
std::optional<T> decode(const QByteArray& in, QString* error = nullptr) {
  WireReader r(in);
  T v{};
  if (!get(r, v)) {
    if (error != nullptr) *error = r.error();
    return std::nullopt;
  }
  return v;
}

TEST(UiCodecTest, FixedBytes) {
  EXPECT_EQ(encode(QString()), bytes({0, 0, 0, 0}));
  EXPECT_EQ(encode(QStringLiteral("abc")), bytes({3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(encode(std::optional<qint64>()), bytes({0}));
  EXPECT_EQ(encode(std::optional<qint64>(1)), bytes({1, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(encode(QList<QString>()), bytes({0, 0, 0, 0}));
  // The error's tag 4 takes four bytes and the status two, low byte first: 503 is 0x01F7, so F7
  // 01. Each text follows with its own count.
  EXPECT_EQ(encode(VeltoError::server(503, QStringLiteral("x"), QStringLiteral("y"))),
            bytes({4, 0, 0, 0, 0xF7, 0x01, 1, 0, 0, 0, 'x', 1, 0, 0, 0, 'y'}));
  // A lone surrogate has no UTF-8 form: it travels as U+FFFD.
  EXPECT_EQ(encode(QString(QChar(0xD800))), bytes({3, 0, 0, 0, 0xEF, 0xBF, 0xBD}));
  EXPECT_EQ(encode(CoreEnums::AppRoute::Order), bytes({3, 0, 0, 0}));
}

TEST(UiCodecTest, Reads) {
  EXPECT_EQ(decode<bool>(bytes({2})), true);
  EXPECT_EQ(decode<quint64>(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), 18446744073709551615ull);
  // A count of -1 is an empty list that took its four bytes.
  const QByteArray counted = bytes({0xFF, 0xFF, 0xFF, 0xFF, 9});
  WireReader r(counted);
  // Starts with one element, so the test also shows that reading an empty list clears what the
  // target held.
  QList<CategoryView> list{CategoryView{}};
  ASSERT_TRUE(get(r, list));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(r.left(), 1);

  // The four bytes are read as a signed number, so FF FF FF FF is -1 and the range check must
  // refuse values below zero as well as those too large.
  struct Case {
    QByteArray in;
    const char* error;
  } failing[] = {
      {bytes({5, 0, 0, 0}), "AppRoute 5 is out of range"},
      {bytes({0xFF, 0xFF, 0xFF, 0xFF}), "AppRoute -1 is out of range"},
  };
  for (const Case& c : failing) {
    QString error;
    EXPECT_FALSE(decode<CoreEnums::AppRoute>(c.in, &error));
    EXPECT_EQ(error, QString::fromLatin1(c.error));
  }
  QString error;
  EXPECT_FALSE(decode<VeltoError>(bytes({7, 0, 0, 0}), &error));
  EXPECT_EQ(error, QStringLiteral("VeltoError tag 7 is not implemented"));
  // Each count matches its bytes, so only the text itself can fail: an overlong NUL, the surrogate
  // U+D800, U+110000 just past the last code point, and a three-byte sequence cut after two.
  for (const QByteArray& bad : {bytes({2, 0, 0, 0, 0xC0, 0x80}), bytes({3, 0, 0, 0, 0xED, 0xA0, 0x80}),
                                bytes({4, 0, 0, 0, 0xF4, 0x90, 0x80, 0x80}), bytes({2, 0, 0, 0, 0xE2, 0x82})}) {
    EXPECT_FALSE(decode<QString>(bad, &error));
    EXPECT_EQ(error, QStringLiteral("text is not valid UTF-8"));
  }
  EXPECT_EQ(decode<QString>(bytes({4, 0, 0, 0, 0xF0, 0x9F, 0x98, 0x80})), QString::fromUtf8("\xF0\x9F\x98\x80"));
  // The count takes four bytes and promises five more; one is there, so four are missing. The
  // position reported is the one after the count.
  EXPECT_FALSE(decode<QString>(bytes({5, 0, 0, 0, 'a'}), &error));
  EXPECT_EQ(error, QStringLiteral("the reply ends after 4 bytes, 4 more needed"));
  // 0x7FFFFFFF passes as a positive count, but nothing follows it; the count is held against the
  // bytes left.
  EXPECT_FALSE(decode<QList<QString>>(bytes({0xFF, 0xFF, 0xFF, 0x7F}), &error));
  EXPECT_EQ(error, QStringLiteral("list count 2147483647 exceeds the 0 bytes left"));
}

TEST(UiCodecTest, EnumeratorsWithoutAWireFormAreNotWritten) {
  WireWriter w;
  // The put itself reports nothing: the failure stays in the writer, so a caller must ask ok()
  // before using the bytes.
  put(w, static_cast<CoreEnums::TimeStyle>(9));
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(w.error(), QStringLiteral("TimeStyle 9 is not one of its values"));
}

// Every record's sample k, as the core wrote it (VELTO_BRIDGE_CASES_DIR/core/<Name>.<k>.bin):
// the UI's own sample encodes to those bytes, and the bytes decode and encode again unchanged.
// The UI's encodings go to VELTO_BRIDGE_CASES_DIR/ui/, where the core decodes them (the
// fixture's last step).
TEST(UiCodecTest, EveryRecordCrossesBothCodecs) {
  const QByteArray dir = qgetenv("VELTO_BRIDGE_CASES_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs in the cross-codec fixture, which writes the core's cases";
  const QDir cases(QString::fromLocal8Bit(dir));
  ASSERT_TRUE(cases.mkpath(QStringLiteral("ui")));
  const auto records = cases::record_cases();
  // The loop below visits only the records the UI knows; this count, three samples for each, also
  // catches a record that only the core has.
  EXPECT_EQ(static_cast<std::size_t>(QDir(cases.filePath(QStringLiteral("core"))).entryList(QDir::Files).size()),
            records.size() * 3)
      << "the core and the UI know different records";
  for (const cases::RecordCase& c : records) {
    for (int k = 0; k < 3; ++k) {
      const QString file = QStringLiteral("%1.%2.bin").arg(QLatin1String(c.name)).arg(k);
      QFile core(cases.filePath(QStringLiteral("core/") + file));
      ASSERT_TRUE(core.open(QIODevice::ReadOnly)) << file.toStdString();
      const QByteArray core_bytes = core.readAll();
      const QByteArray ui_bytes = c.encode_sample(k);
      // A mismatch here does not end the test, so the UI's bytes are still written below for the
      // core to decode.
      EXPECT_EQ(ui_bytes, core_bytes) << c.name << " sample " << k;
      QString why;
      const auto again = c.reencode(core_bytes, why);
      ASSERT_TRUE(again) << c.name << " sample " << k << ": " << why.toStdString();
      EXPECT_EQ(*again, core_bytes) << c.name << " sample " << k;
      QFile out(cases.filePath(QStringLiteral("ui/") + file));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(ui_bytes);
    }
  }
}

TEST(UiCodecTest, RecordsCompareDeeply) {
  EXPECT_EQ(cases::sample_MenuItemView(1), cases::sample_MenuItemView(1));
  MenuItemView changed = cases::sample_MenuItemView(1);
  // The change sits inside a list element, so equality must compare the elements and not just the
  // record's own fields.
  changed.sizes[0].label = QStringLiteral("large");
  EXPECT_NE(changed, cases::sample_MenuItemView(1));
  // Decoded twice from the same bytes, a record with lists is still equal to itself.
  const QByteArray b = encode(cases::sample_MenuItemView(1));
  EXPECT_EQ(decode<MenuItemView>(b), decode<MenuItemView>(b));
}

}  // namespace
}  // namespace velto::ui::core_bridge
