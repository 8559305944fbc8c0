/*
 * Stands between UI tests and a fake core library: it loads the library, hands its handle to the
 * UI objects under test, records what they call and builds the bytes they get back. Calls go out
 * through function pointers looked up in the library; log() fetches the recorded bytes and
 * decode_call() turns them into named arguments, using types read from the bridge manifest.
 * Replies go the other way: a test gives a map or list, a builder fills a bridge record from it,
 * and ok() or failure() encodes it. Shared state objects may be made before or after start(), as
 * both paths set their core handle.
 */
#include "scripted_core.h"

#include "frame/timer_source.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "frame/display_choices.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::testing {

using namespace core_bridge;

namespace {

// The manifest's types, read once from core/bridge/manifest/*.json: the arguments of each function
// and the fields of each record, enumerations and unions by name.
struct Manifest {
  // Arguments stand in wire order. decode_call() reads them one after another from the same bytes,
  // so swapping two entries would shift every value after them.
  struct Function {
    QList<QPair<QString, QString>> args;  // name, type
  };
  // Keyed by the function number that the fake core logs. Inserting a second row with the same
  // number replaces the first, so numbers must be unique across the manifest files.
  QHash<int, Function> functions;
  // The fields are a list and not a hash because their order is the wire order that decode()
  // follows.
  QHash<QString, QList<QPair<QString, QString>>> records;
  QHash<QString, QHash<int, QString>> unions;  // tag -> record
  QSet<QString> enums;

  // The static is filled on the first call and kept until the process ends, so a manifest file
  // changed after that has no effect on a running test.
  static const Manifest& get() {
    static const Manifest m = load();
    return m;
  }
  // Each element is itself an array, [name, type]. A missing part reads as an empty string,
  // because Qt gives an undefined value for an index out of bounds and an empty text for that.
  static QList<QPair<QString, QString>> pairs(const QJsonArray& a) {
    QList<QPair<QString, QString>> out;
    for (const QJsonValue& v : a) out.append({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
    return out;
  }
  // Merges every group file of the directory into one set of tables. With a missing or empty
  // directory the tables stay empty; nothing stops here, but decode_call() then finds no function
  // and marks each call as not decoded.
  static Manifest load() {
    Manifest m;
    const QDir dir(QStringLiteral(VELTO_BRIDGE_MANIFEST_DIR));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
      if (name.endsWith(QStringLiteral(".schema.json"))) continue;  // the rows' schema, not a group
      QFile f(dir.filePath(name));
      // A file that can't be opened is passed over, so its functions and types are simply unknown
      // later.
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
      // A group needs no "functions" key, nor any of the three below: a missing key gives an empty
      // array and the loop body doesn't run.
      for (const QJsonValue& v : o.value(QStringLiteral("functions")).toArray()) {
        const QJsonObject fn = v.toObject();
        m.functions.insert(fn.value(QStringLiteral("number")).toInt(), {pairs(fn.value(QStringLiteral("args")).toArray())});
      }
      for (const QJsonValue& v : o.value(QStringLiteral("records")).toArray()) {
        const QJsonObject r = v.toObject();
        m.records.insert(r.value(QStringLiteral("name")).toString(), pairs(r.value(QStringLiteral("fields")).toArray()));
      }
      for (const QJsonValue& v : o.value(QStringLiteral("enums")).toArray()) {
        m.enums.insert(v.toObject().value(QStringLiteral("name")).toString());
      }
      for (const QJsonValue& v : o.value(QStringLiteral("unions")).toArray()) {
        const QJsonObject u = v.toObject();
        // Maps the tag sent on the wire to the type name of its payload. decode() takes that name
        // as a type again, so it is resolved like the type of any argument.
        QHash<int, QString> variants;
        for (const QJsonValue& w : u.value(QStringLiteral("variants")).toArray()) {
          variants.insert(w.toArray().at(0).toInt(), w.toArray().at(1).toString());
        }
        m.unions.insert(u.value(QStringLiteral("name")).toString(), variants);
      }
    }
    return m;
  }
};

// "list<pair<text,i64>>" -> ("list", ["pair<text,i64>"]); "text" -> ("text", []).
QPair<QString, QStringList> split_type(const QString& type) {
  const qsizetype open = type.indexOf(u'<');
  // A name without parameters ends here. The closing bracket is tested as well because the code
  // below cuts the last character off as that bracket.
  if (open < 0 || !type.endsWith(u'>')) return {type.trimmed(), {}};
  QStringList parts;
  // Counts open brackets so that a comma inside a nested type doesn't split. In
  // "pair<list<pair<text,i64>>,bool>" the comma after "text" is met at depth 2 and skipped, while
  // the one before "bool" is met at depth 0 and gives the parts "list<pair<text,i64>>" and "bool".
  int depth = 0;
  qsizetype from = open + 1;
  for (qsizetype i = from; i < type.size() - 1; ++i) {
    if (type[i] == u'<') ++depth;
    if (type[i] == u'>') --depth;
    if (type[i] == u',' && depth == 0) {
      parts.append(type.mid(from, i - from).trimmed());
      from = i + 1;
    }
  }
  // The last parameter has no comma after it, so it is added once the loop is done. As a result
  // "list<>" gives one empty part and not zero parts.
  parts.append(type.mid(from, type.size() - 1 - from).trimmed());
  return {type.left(open).trimmed(), parts};
}

// Reads one value of the given type from the reader and calls itself for nested types. Values
// carry no type of their own on the wire, so the type text must match what was written. A false
// return leaves the reader somewhere inside the value, and reading can't go on from there.
// Built-in names are tested before the manifest's names and therefore win over a record or
// enumeration called the same.
bool decode(WireReader& r, const QString& type, QVariant& out) {
  const Manifest& m = Manifest::get();
  const auto [head, params] = split_type(type);
  // The argument only picks the width by its type; its value is overwritten by the read. The
  // result is widened to qint64, so a test compares one integer type whatever the wire width, and
  // a u32 of 4294967295 stays positive.
  auto fixed = [&](auto v) {
    if (!r.fixed(v)) return false;
    out = QVariant::fromValue(static_cast<qint64>(v));
    return true;
  };
  // A sink travels as text too. sink_port() later turns that text into the port number.
  if (head == u"text" || head == u"sink") {
    QString s;
    if (!r.text(s)) return false;
    out = s;
    return true;
  }
  if (head == u"bytes") {
    QByteArray b;
    if (!r.bytes(b)) return false;
    out = b;
    return true;
  }
  if (head == u"bool") {
    bool b = false;
    if (!get(r, b)) return false;
    out = b;
    return true;
  }
  if (head == u"i32") return fixed(qint32{});
  if (head == u"i64") return fixed(qint64{});
  if (head == u"u16") return fixed(quint16{});
  if (head == u"u32") return fixed(quint32{});
  // Kept apart from the lambda above, which would cast to a signed number: the largest u64 would
  // come out as -1 there.
  if (head == u"u64") {
    quint64 v = 0;
    if (!r.fixed(v)) return false;
    out = QVariant::fromValue(v);
    return true;
  }
  if (head == u"f64") {
    double d = 0;
    if (!r.f64(d)) return false;
    out = d;
    return true;
  }
  if (head == u"opt" && params.size() == 1) {
    quint8 present = 0;
    if (!r.u8(present)) return false;
    if (present == 0) {
      // An absent optional becomes a valid variant that holds null. It still takes its place in
      // the argument list, and differs from the invalid variant that ScriptedCall::arg() gives for
      // a name it doesn't know.
      out = QVariant::fromValue(nullptr);
      return true;
    }
    return decode(r, params[0], out);
  }
  // The count comes first, then the items back to back. Zero gives an empty list, and one item
  // that can't be read fails the whole list, leaving the output untouched.
  if (head == u"list" && params.size() == 1) {
    qint32 n = 0;
    if (!r.count(n)) return false;
    QVariantList items;
    for (qint32 i = 0; i < n; ++i) {
      QVariant item;
      if (!decode(r, params[0], item)) return false;
      items.append(item);
    }
    out = items;
    return true;
  }
  if (head == u"pair" && params.size() == 2) {
    QVariant a, b;
    if (!decode(r, params[0], a) || !decode(r, params[1], b)) return false;
    // A pair shows up as a list of two, so a test reads its halves at index 0 and 1.
    out = QVariantList{a, b};
    return true;
  }
  // An enumeration is sent as an i32 and stays a number here; the manifest's enumerations are kept
  // by name alone, without their values.
  if (m.enums.contains(head)) return fixed(qint32{});
  if (auto rec = m.records.find(head); rec != m.records.end()) {
    QVariantMap fields;
    // Reads the fields in manifest order. The map sorts them by name afterwards, so the wire order
    // can't be seen in the result.
    for (const auto& [name, field_type] : *rec) {
      QVariant v;
      if (!decode(r, field_type, v)) return false;
      fields.insert(name, v);
    }
    out = fields;
    return true;
  }
  if (auto un = m.unions.find(head); un != m.unions.end()) {
    qint32 tag = 0;
    // The tag must be known before its payload is read: value() on a missing tag would give an
    // empty type name. The result keeps the tag beside the value, since the payload alone doesn't
    // tell which variant was sent.
    if (!r.fixed(tag) || !un->contains(tag)) return r.fail(QStringLiteral("unknown variant"));
    QVariant value;
    if (!decode(r, un->value(tag), value)) return false;
    out = QVariantMap{{QStringLiteral("tag"), tag}, {QStringLiteral("value"), value}};
    return true;
  }
  // Reached when the type is neither built in nor in the manifest, or when a generic has the wrong
  // number of parameters, such as "pair<text>". The message carries the whole type text and not
  // just its head.
  return r.fail(QStringLiteral("no wire form for ") + type);
}

// Searches the generated function table from the start. The pointer refers into that table and
// must not be freed; it is null when no entry has the number.
const ApiFunction* function_of(int number) {
  for (const ApiFunction& f : kApiFunctions) {
    if (f.number == number) return &f;
  }
  return nullptr;
}

// Rebuilds a readable call from the raw bytes of one log entry. It uses two sources: the generated
// function table for the name and the handle flag, and the manifest for the argument types.
ScriptedCall decode_call(int index, std::int32_t function, std::int64_t port, const QByteArray& bytes) {
  ScriptedCall c;
  c.index = index;
  c.function = function;
  c.port = port;
  const ApiFunction* f = function_of(function);
  if (f != nullptr) c.name = QString::fromLatin1(f->name.data(), static_cast<qsizetype>(f->name.size()));
  WireReader r(bytes);
  // Functions that take a handle send it before the arguments. It is read and dropped, because
  // otherwise its bytes would be taken for the first argument.
  if (f != nullptr && f->takes_handle) {
    quint64 handle = 0;
    r.fixed(handle);
  }
  const auto it = Manifest::get().functions.find(function);
  // A function that the manifest doesn't list keeps its number, port and perhaps its name, but has
  // no arguments and counts as not decoded.
  if (it == Manifest::get().functions.end()) {
    c.decoded = false;
    return c;
  }
  for (const auto& [name, type] : it->args) {
    QVariant v;
    // Stops at the first value that can't be read and keeps the ones before it. Names and values
    // are added together, so the two lists stay the same length.
    if (!decode(r, type, v)) break;
    c.arg_names.append(name);
    c.args.append(v);
  }
  // Leftover bytes count as a failure too. If the manifest lists two arguments and three were
  // sent, both show up in the log, yet decoded is false.
  c.decoded = r.ok() && r.at_end();
  return c;
}

// A missing key and a null value both give no text, so a test may write null for "not set". Any
// other value goes through toString(), so the number 5 becomes "5".
std::optional<QString> text_of(const QVariantMap& map, const char* key) {
  const QVariant v = map.value(QLatin1String(key));
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString();
}

// The user id, role and currency are the same for every name, so two scripted sessions differ in
// the display name alone.
SessionSnapshot session_named(const QString& name) {
  SessionSnapshot s;
  s.user_id = QStringLiteral("u1");
  s.display_name = name;
  s.role = QStringLiteral("teller");
  s.currency_code = QStringLiteral("EGP");
  return s;
}

}  // namespace

// Looks the position up by name and reads the value at that position. An unknown name gives an
// invalid variant, and if a name occurred twice the first would be used.
QVariant ScriptedCall::arg(const QString& name) const {
  const qsizetype i = arg_names.indexOf(name);
  return i < 0 ? QVariant() : args.value(i);
}

// The same data for QML, under camel-case keys; callLog() returns one such map per call.
QVariantMap ScriptedCall::to_map() const {
  return {{QStringLiteral("index"), index},   {QStringLiteral("function"), function},
          {QStringLiteral("name"), name},     {QStringLiteral("port"), port},
          {QStringLiteral("args"), args},     {QStringLiteral("argNames"), arg_names},
          {QStringLiteral("decoded"), decoded}};
}

core_bridge::TillDrawerReport drawer_report(const core_bridge::TillReportView& report, qint64 cash_sales_minor) {
  return core_bridge::TillDrawerReport{report, cash_sales_minor};
}

// Gives each ticket the voided ids that belong to its own lines, in line order. With lines l1, l2,
// l3 and voided [l3, x, l1] the ticket gets [l1, l3]; x matches no line and is dropped.
QList<core_bridge::KdsBoardTicket> kds_board_of(const QList<core_bridge::KdsTicketView>& tickets,
                                                 const QStringList& voided) {
  QList<core_bridge::KdsBoardTicket> out;
  for (const core_bridge::KdsTicketView& t : tickets) {
    core_bridge::KdsBoardTicket b{t, {}};
    for (const core_bridge::KdsLineView& l : t.items)
      if (voided.contains(l.id)) b.voided_line_ids.append(l.id);
    out.append(b);
  }
  return out;
}

// Wraps each summary into a row and leaves the row's second member empty. tillOrderRows() is the
// builder to use when a row needs payment legs.
QList<core_bridge::OrderRowView> order_rows(const QList<core_bridge::OrderSummaryView>& orders) {
  QList<core_bridge::OrderRowView> out;
  for (const core_bridge::OrderSummaryView& o : orders) out.append(core_bridge::OrderRowView{o, {}});
  return out;
}

// An error reply is the byte 1 followed by the encoded error. The first byte is a status and not
// part of the value, which is why value_of_reply() skips it in a successful reply.
QByteArray failure(const VeltoError& error) {
  WireWriter w;
  w.u8(1);
  put(w, error);
  return w.take();
}

// The library is a member and is opened before the body runs, so its dl handle is ready for the
// lookups. The names are plain strings that must match the library's exported symbols exactly, as
// the compiler can't check them. The feedback log is a child of this object and is deleted with
// it.
ScriptedCore::ScriptedCore(QObject* parent)
    : QObject(parent), library_(VELTO_FAKE_CORE), feedback_(new FeedbackLog(this)) {
  call_at_ = reinterpret_cast<FakeCoreCallAt>(dlsym(library_.dl, "fake_core_call_at"));
  hold_ = reinterpret_cast<FakeCoreHold>(dlsym(library_.dl, "fake_core_hold"));
  hold_function_ = reinterpret_cast<FakeCoreHoldFunction>(dlsym(library_.dl, "fake_core_hold_function"));
  held_ = reinterpret_cast<FakeCoreHeld>(dlsym(library_.dl, "fake_core_held"));
  release_ = reinterpret_cast<FakeCoreRelease>(dlsym(library_.dl, "fake_core_release"));
}

ScriptedCore::~ScriptedCore() = default;

// Loads the fake through the bridge, starts a core and waits for the answer, in that order. Each
// step that doesn't succeed ends in an empty handle, which start() reports as false.
CoreHandle ScriptedCore::start_core() {
  if (CoreBridge::instance().init(QStringLiteral(VELTO_FAKE_CORE))) return {};
  auto made = core_bridge::testing::wait(VeltoCore::start(VeltoConfig{}));
  if (!made || !made->ok()) return {};
  // Shared states made before the core existed get their handle here. An entry whose object has
  // been deleted reads as null through QPointer, and the cast then skips it.
  for (const QPointer<QObject>& shared : shared_states_) {
    if (auto* state = qobject_cast<frame::SharedState*>(shared.data())) state->set_core(made->value());
  }
  return made->value();
}

// The texts are set up even when the core didn't start; the return value speaks of the core alone.
bool ScriptedCore::start() {
  const CoreHandle core = start_core();
  auto* texts = Texts::instance();
  // The fake has no catalog: every key shows as itself.
  texts->set_provider([](const QString& key) { return key; });
  texts->set_resolver(&resolve_text);
  return core.valid();
}

// Holds back the answers of one function, while hold() further down switches the same for the fake
// as a whole. Both turn the bool into 1 or 0 for the library's C interface.
void ScriptedCore::late(int function, bool late) const { hold_function_(function, late ? 1 : 0); }

// Scripts the text for one exact amount and currency. Function 132 is looked for with these
// arguments in this order, the last of them fixed at false.
void ScriptedCore::moneyText(qint64 amountMinor, const QString& currency, const QString& text) const {
  constexpr int kFormatMoney = 132;
  answer_for(kFormatMoney, text, amountMinor, currency, false);
}

QList<int> ScriptedCore::pending() const {
  // The first call passes no buffer and just asks how many calls are held. The round brackets
  // matter: they make a list of that many zeros for the next line to fill, where braces would make
  // a list with the count as its single element.
  QList<std::int32_t> out(held_(nullptr, 0));
  held_(out.data(), static_cast<std::int32_t>(out.size()));
  return QList<int>(out.begin(), out.end());
}

// No reply and an empty reply are different things here: without a reply the library gets a null
// pointer and the length -1, while an empty byte array is passed with the length 0.
bool ScriptedCore::release(int call, const std::optional<QByteArray>& reply) const {
  if (!reply) return release_(call, nullptr, -1);
  return release_(call, reinterpret_cast<const std::uint8_t*>(reply->constData()),
                  static_cast<std::int32_t>(reply->size()));
}

void ScriptedCore::hold(bool hold) const { hold_(hold ? 1 : 0); }

// Sends a message to a port outside any reply. The port usually comes from sink_port(), which
// reads it out of a logged call.
bool ScriptedCore::push(qint64 port, const QByteArray& message) const {
  auto post = reinterpret_cast<FakeCorePost>(dlsym(library_.dl, "fake_core_post"));
  return post(port, reinterpret_cast<const std::uint8_t*>(message.constData()), static_cast<std::int32_t>(message.size()));
}

// The sink argument is a decimal text, so "42" gives 42. A missing argument reads as an empty
// text, which is no number, and gives -1 like any other text that can't be parsed.
qint64 ScriptedCore::sink_port(const ScriptedCall& call, const QString& arg) const {
  bool ok = false;
  const qint64 port = call.arg(arg).toString().toLongLong(&ok);
  return ok ? port : -1;
}

// Reads the whole log from the library again and decodes each entry on every call, so the result
// is a copy that later calls don't change. It starts at the first entry whatever mark() was set
// to.
QList<ScriptedCall> ScriptedCore::log() const {
  QList<ScriptedCall> out;
  for (int i = 0;; ++i) {
    std::int32_t function = 0;
    std::int64_t port = -1;
    // The first of two calls for the same entry: without a buffer it returns the length, and the
    // second call below fills a buffer of that size.
    const std::int32_t n = call_at_(i, &function, &port, nullptr, 0);
    // A negative length means there is no entry at this index. Zero must not end the loop, because
    // it belongs to a call that was made without any bytes.
    if (n < 0) break;
    QByteArray bytes(n, '\0');
    call_at_(i, &function, &port, reinterpret_cast<std::uint8_t*>(bytes.data()), n);
    out.append(decode_call(i, function, port, bytes));
  }
  return out;
}

// Searches from the newest call back. When the function hasn't been called, the result is a
// default ScriptedCall, so a test should check the function number or the name before it trusts
// the arguments.
ScriptedCall ScriptedCore::last(int function) const {
  const QList<ScriptedCall> all = log();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->function == function) return *it;
  }
  return {};
}

// Gives QML the function numbers by camel-case name, built once from the generated table. For
// "format_money" the underscore is dropped and sets the flag, the following m becomes M, and the
// key is "formatMoney".
QVariantMap ScriptedCore::functions() {
  static const QVariantMap by_name = [] {
    QVariantMap out;
    for (const core_bridge::ApiFunction& f : core_bridge::kApiFunctions) {
      QString camel;
      bool upper = false;
      for (const char c : f.name) {
        if (c == '_') {
          upper = true;
          continue;
        }
        camel += upper ? QChar::fromLatin1(c).toUpper() : QChar::fromLatin1(c);
        upper = false;
      }
      out.insert(camel, f.number);
    }
    return out;
  }();
  return by_name;
}

QVariantList ScriptedCore::callLog() const {
  QVariantList out;
  for (const ScriptedCall& c : log()) out.append(c.to_map());
  return out;
}

int ScriptedCore::calls(int function) const {
  // Leaves out the calls made before the last mark(). With seven calls logged and the mark at
  // five, just the last two are searched for the function.
  return static_cast<int>(library_.calls().mid(mark_).count(static_cast<std::int32_t>(function)));
}

// Remembers a position and deletes nothing, so log(), last() and callLog() still show the earlier
// calls.
void ScriptedCore::mark() { mark_ = library_.calls().size(); }

// The cast chooses the wire type, since ok() encodes by the type of its argument. A negative int
// wraps here: -1 is sent as 4294967295.
QByteArray ScriptedCore::okU32(int value) const { return ok(static_cast<quint32>(value)); }
QByteArray ScriptedCore::okBool(bool value) const { return ok(value); }

// Builds an internal error first and then replaces its kind, so a test can name any kind by number
// while the other fields stay as an internal error has them. The number isn't checked against the
// enumeration.
QByteArray ScriptedCore::failed(int kind, const QString& detail) const {
  VeltoError e = VeltoError::internal(detail);
  e.kind = static_cast<VeltoError::Kind>(kind);
  return failure(e);
}

// The error code is the same for every refusal; tests tell refusals apart by status and detail.
QByteArray ScriptedCore::refused(int status, const QString& detail) const {
  return failure(VeltoError::server(status, QStringLiteral("REFUSED"), detail));
}

QByteArray ScriptedCore::deviceConfig(const QVariantMap& config) const {
  DeviceConfigView c;
  c.branch_id = text_of(config, "branchId");
  c.branch_name = text_of(config, "branchName");
  c.reconfiguring = config.value(QStringLiteral("reconfiguring")).toBool();
  // Derived and not read from the map: a device is bound when it has a branch and isn't being
  // reconfigured. {branchId: "b1"} gives true, and adding reconfiguring: true gives false. Both
  // values must be set before this line.
  c.is_bound = c.branch_id.has_value() && !c.reconfiguring;
  c.printer_host = text_of(config, "printerHost");
  c.printer_transport = text_of(config, "printerTransport");
  c.printer_brand = text_of(config, "printerBrand");
  c.printer_bt_address = text_of(config, "printerBtAddress");
  c.printer_bt_name = text_of(config, "printerBtName");
  c.lan_hub = text_of(config, "lanHub");
  // Set only when the key is there. Without the test a missing key would be converted to port 0
  // instead of leaving the record's own default; the paper width below follows the same rule.
  if (config.contains(QStringLiteral("printerPort"))) c.printer_port = static_cast<quint16>(config.value(QStringLiteral("printerPort")).toInt());
  if (config.contains(QStringLiteral("printerPaperDots"))) {
    c.printer_paper_dots = static_cast<quint32>(config.value(QStringLiteral("printerPaperDots")).toInt());
  }
  c.show_receipt_stub = config.value(QStringLiteral("showReceiptStub")).toBool();
  c.show_receipt_get_velto = config.value(QStringLiteral("showReceiptGetVelto")).toBool();
  return ok(c);
}

QByteArray ScriptedCore::okI32(int value) const { return ok(static_cast<qint32>(value)); }
// QML's undefined arrives as an invalid variant and its null as a null one; both are sent as an
// absent text.
QByteArray ScriptedCore::okOptText(const QVariant& text) const {
  return ok(text.isNull() || !text.isValid() ? std::optional<QString>() : std::optional<QString>(text.toString()));
}

QByteArray ScriptedCore::outbox(const QVariantList& items) const {
  QList<core_bridge::OutboxItemView> out;
  int n = 0;
  for (const QVariant& v : items) {
    const QVariantMap m = v.toMap();
    core_bridge::OutboxItemView item;
    // The default is worked out for every item, even one that brings its own id, so the counter
    // follows the position. For [{id: "x"}, {}] the ids are "x" and "o2", not "o1".
    item.id = m.value(QStringLiteral("id"), QStringLiteral("o%1").arg(++n)).toString();
    item.op_type = m.value(QStringLiteral("opType")).toString();
    item.status = m.value(QStringLiteral("status"), QStringLiteral("pending")).toString();
    item.attempts = m.value(QStringLiteral("attempts"), 1).toLongLong();
    item.last_error = text_of(m, "lastError");
    item.event_at = m.value(QStringLiteral("eventAt"), QStringLiteral("2026-03-01T09:00:00Z")).toString();
    item.held = m.value(QStringLiteral("held")).toBool();
    out.append(item);
  }
  return ok(out);
}

// Keys that are left out read as false or 0, so an empty map describes a device that is offline,
// not paused and without blocked entries.
QByteArray ScriptedCore::syncStatus(const QVariantMap& status) const {
  core_bridge::SyncStatusView s;
  s.online = status.value(QStringLiteral("online")).toBool();
  s.auth_paused = status.value(QStringLiteral("authPaused")).toBool();
  s.blocked_count = status.value(QStringLiteral("blockedCount")).toUInt();
  return ok(s);
}

QByteArray ScriptedCore::lanStatus(const QVariantMap& status) const {
  core_bridge::LanStatusView s;
  s.running = status.value(QStringLiteral("running")).toBool();
  s.peer_count = status.value(QStringLiteral("peerCount")).toUInt();
  s.peer_skew_minutes = status.value(QStringLiteral("peerSkewMinutes")).toLongLong();
  s.last_error = text_of(status, "lastError");
  // The port is left at the record's default when the key is missing, so that "no port" isn't
  // turned into port 0.
  if (status.contains(QStringLiteral("tcpPort"))) s.tcp_port = static_cast<quint16>(status.value(QStringLiteral("tcpPort")).toUInt());
  s.mdns_ok = status.value(QStringLiteral("mdnsOk")).toBool();
  s.beacon_ok = status.value(QStringLiteral("beaconOk")).toBool();
  s.dns_sd_recent = status.value(QStringLiteral("dnsSdRecent")).toBool();
  return ok(s);
}

QByteArray ScriptedCore::logs(int count) const {
  QList<core_bridge::DiagLogView> out;
  // Numbers start at 1 while the level follows the index: logs(3) gives entry 1 as error, entry 2
  // as warn and entry 3 as error. A count of zero or less gives an empty list.
  for (int i = 0; i < count; ++i) {
    out.append({QStringLiteral("2026-03-01T09:00:00Z"), i % 2 ? QStringLiteral("warn") : QStringLiteral("error"),
                QStringLiteral("entry %1").arg(i + 1)});
  }
  return ok(out);
}

// Makes tables that have nothing but an id, t1 up to the given number. It suits tests that care
// about how many tables there are; floorTables() and floorLayout() set more.
QByteArray ScriptedCore::floor(int tables) const {
  core_bridge::FloorLayoutView f;
  for (int i = 0; i < tables; ++i) {
    core_bridge::FloorTableStateView t;
    t.id = QStringLiteral("t%1").arg(i + 1);
    f.tables.append(t);
  }
  return ok(f);
}

QByteArray ScriptedCore::floorTables(const QVariantList& tables) const {
  core_bridge::FloorLayoutView f;
  for (const QVariant& t : tables) {
    const QVariantMap m = t.toMap();
    core_bridge::FloorTableStateView table;
    table.id = m.value(QStringLiteral("id")).toString();
    table.label = m.value(QStringLiteral("label")).toString();
    table.status = m.value(QStringLiteral("status"), QStringLiteral("free")).toString();
    f.tables.append(table);
  }
  return ok(f);
}

// Null or undefined means that nobody is signed in and sends an absent session. The reply is an
// optional in both cases, whereas signedIn() sends the bare session, so the two can't stand in for
// each other: the reader would take the presence byte for part of the record.
QByteArray ScriptedCore::session(const QVariant& displayName) const {
  if (!displayName.isValid() || displayName.isNull()) return ok(std::optional<SessionSnapshot>());
  return ok(std::optional(session_named(displayName.toString())));
}

QByteArray ScriptedCore::signedIn(const QString& displayName) const { return ok(session_named(displayName)); }

// The ready flag is taken as given and not worked out from the blockers, so a test has to keep the
// two in step. Each blocker counts as one.
QByteArray ScriptedCore::readiness(const QVariantMap& readiness) const {
  ReconfigureReadinessView r;
  r.ready = readiness.value(QStringLiteral("ready")).toBool();
  for (const QVariant& b : readiness.value(QStringLiteral("blockers")).toList()) {
    const QVariantMap m = b.toMap();
    ReconfigureBlockerView blocker;
    blocker.kind = m.value(QStringLiteral("kind")).toString();
    blocker.count = 1;
    blocker.text = m.value(QStringLiteral("text")).toString();
    blocker.till_id = text_of(m, "tillId");
    r.blockers.append(blocker);
  }
  return ok(r);
}

// Ids follow the position in the list, from "b1" on. Changing the order of the names therefore
// changes which id a branch has.
QByteArray ScriptedCore::branches(const QStringList& names) const {
  QList<BranchView> list;
  for (qsizetype i = 0; i < names.size(); ++i) {
    list.append(BranchView{QStringLiteral("b%1").arg(i + 1), names[i], true, std::nullopt});
  }
  return ok(list);
}

QByteArray ScriptedCore::categories(const QStringList& names) const {
  QList<CategoryView> list;
  for (qsizetype i = 0; i < names.size(); ++i) {
    CategoryView c;
    c.id = QStringLiteral("c%1").arg(i + 1);
    c.name = names[i];
    c.is_active = true;
    // The order counts from 0 although the id counts from 1: the second name gets id "c2" and
    // display order 1.
    c.display_order = static_cast<qint32>(i);
    list.append(c);
  }
  return ok(list);
}

namespace {

// A record from a map of its fields by their QML names, through the gadget's properties.
template <class T>
T record_of(const QVariantMap& fields) {
  // Starts from the record's defaults and overwrites the fields named in the map. Several callers
  // then set optional texts, nested lists and fallback values by hand, which must come after this
  // call.
  T out;
  const QMetaObject& meta = T::staticMetaObject;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const int at = meta.indexOfProperty(it.key().toUtf8().constData());
    // A key that names no property is skipped without a sign. This lets a map carry extra keys for
    // the caller, but a misspelt key also just leaves the default in place.
    if (at < 0) continue;
    const QMetaProperty property = meta.property(at);
    if (property.isWritable()) property.writeOnGadget(&out, it.value());
  }
  return out;
}

// Fills a ticket in two passes: record_of() for the fields that match by name, then the optional
// and nested ones by hand. Status and quantity get a fallback when their key is missing, so a test
// can describe an open ticket by little more than an id and its items.
core_bridge::TicketView ticket_of(const QVariantMap& m) {
  auto t = record_of<core_bridge::TicketView>(m);
  t.table_id = text_of(m, "tableId");
  t.ticket_ref = text_of(m, "ticketRef");
  t.customer_name = text_of(m, "customerName");
  t.opened_by_name = text_of(m, "openedByName");
  t.customer_id = text_of(m, "customerId");
  if (!m.contains(QStringLiteral("status"))) t.status = QStringLiteral("open");
  if (m.contains(QStringLiteral("guestCount"))) t.guest_count = m.value(QStringLiteral("guestCount")).toInt();
  if (m.contains(QStringLiteral("bill"))) t.bill = record_of<core_bridge::TicketBillView>(m.value(QStringLiteral("bill")).toMap());
  for (const QVariant& lv : m.value(QStringLiteral("items")).toList()) {
    const QVariantMap lm = lv.toMap();
    auto l = record_of<core_bridge::TicketLineView>(lm);
    l.size_label = text_of(lm, "sizeLabel");
    // record_of() has been given the same "modifiers" key. Clearing first makes sure that the loop
    // below is the one source of the list and no modifier can appear twice.
    l.modifiers.clear();
    for (const QVariant& mod : lm.value(QStringLiteral("modifiers")).toList()) l.modifiers.append(mod.toString());
    if (!lm.contains(QStringLiteral("qty"))) l.qty = 1;
    t.items.append(l);
  }
  return t;
}

// The delivery counterpart of ticket_of(). A map without a channel means "delivery", and the lines
// are cleared and then built from their maps one by one.
core_bridge::DeliveryOrderView order_of(const QVariantMap& m) {
  auto o = record_of<core_bridge::DeliveryOrderView>(m);
  o.delivery_ref = text_of(m, "deliveryRef");
  o.payment_label = text_of(m, "paymentLabel");
  if (!m.contains(QStringLiteral("channel"))) o.channel = QStringLiteral("delivery");
  o.address_text = text_of(m, "addressText");
  o.delivery_notes = text_of(m, "deliveryNotes");
  o.lines.clear();
  for (const QVariant& lv : m.value(QStringLiteral("lines")).toList()) {
    const QVariantMap lm = lv.toMap();
    auto l = record_of<core_bridge::TicketLineView>(lm);
    l.size_label = text_of(lm, "sizeLabel");
    l.modifiers.clear();
    for (const QVariant& mod : lm.value(QStringLiteral("modifiers")).toList()) l.modifiers.append(mod.toString());
    if (!lm.contains(QStringLiteral("qty"))) l.qty = 1;
    o.lines.append(l);
  }
  return o;
}

}  // namespace

QByteArray ScriptedCore::floorLayout(const QVariantList& sections, const QVariantList& tables) const {
  core_bridge::FloorLayoutView f;
  for (const QVariant& s : sections) f.sections.append(record_of<core_bridge::FloorSectionInfo>(s.toMap()));
  for (const QVariant& v : tables) {
    const QVariantMap m = v.toMap();
    auto t = record_of<core_bridge::FloorTableStateView>(m);
    if (!m.contains(QStringLiteral("status"))) t.status = QStringLiteral("free");
    // Needs the id that record_of() has already set. A bare {id: "t7"} becomes a free table
    // labelled "t7" with 4 seats, 80 by 80.
    if (!m.contains(QStringLiteral("label"))) t.label = t.id;
    if (!m.contains(QStringLiteral("seats"))) t.seats = 4;
    if (!m.contains(QStringLiteral("width"))) t.width = 80;
    if (!m.contains(QStringLiteral("height"))) t.height = 80;
    t.section_id = text_of(m, "sectionId");
    t.held_order_id = text_of(m, "heldOrderId");
    t.held_order_name = text_of(m, "heldOrderName");
    t.occupied_since = text_of(m, "occupiedSince");
    t.booking_id = text_of(m, "bookingId");
    t.guest_name = text_of(m, "guestName");
    t.held_from = text_of(m, "heldFrom");
    t.booking_status = text_of(m, "bookingStatus");
    t.seated_at = text_of(m, "seatedAt");
    // Written only when given, so that an unknown party size stays at the record's default and
    // doesn't become a party of 0.
    if (m.contains(QStringLiteral("bookingPartySize"))) t.booking_party_size = m.value(QStringLiteral("bookingPartySize")).toInt();
    if (m.contains(QStringLiteral("partySize"))) t.party_size = m.value(QStringLiteral("partySize")).toInt();
    f.tables.append(t);
  }
  return ok(f);
}

// Every entry is a waiting party; a test can't choose another kind or status here. The section is
// read from "sectionId" and not from a key named after the target field.
QByteArray ScriptedCore::transferQueue(const QVariantList& transfers) const {
  QList<core_bridge::TransferQueueView> list;
  for (const QVariant& v : transfers) {
    const QVariantMap m = v.toMap();
    core_bridge::TransferQueueView t;
    t.id = m.value(QStringLiteral("id")).toString();
    t.occupant_kind = QStringLiteral("party");
    t.occupant_label = text_of(m, "occupantLabel");
    t.target_table_id = text_of(m, "targetTableId");
    t.target_section_id = text_of(m, "sectionId");
    t.status = QStringLiteral("waiting");
    list.append(t);
  }
  return ok(list);
}

QByteArray ScriptedCore::openTickets(const QVariantList& bills) const {
  QList<core_bridge::TicketView> list;
  for (const QVariant& b : bills) list.append(ticket_of(b.toMap()));
  return ok(list);
}

QByteArray ScriptedCore::deliveryOrders(const QVariantList& orders) const {
  QList<core_bridge::DeliveryOrderView> list;
  for (const QVariant& o : orders) list.append(order_of(o.toMap()));
  return ok(list);
}

QByteArray ScriptedCore::deliveryOrder(const QVariantMap& order) const { return ok(order_of(order)); }

QByteArray ScriptedCore::ticketFired(const QVariantMap& fired) const {
  return ok(record_of<core_bridge::TicketFiredView>(fired));
}

QByteArray ScriptedCore::dealSuggestions(const QVariantList& deals) const {
  QList<core_bridge::DealSuggestion> list;
  for (const QVariant& d : deals) list.append(record_of<core_bridge::DealSuggestion>(d.toMap()));
  return ok(list);
}

QByteArray ScriptedCore::appliedDeals(const QVariantList& deals) const {
  QList<core_bridge::AppliedDealView> list;
  for (const QVariant& d : deals) list.append(record_of<core_bridge::AppliedDealView>(d.toMap()));
  return ok(list);
}

// The table and the creator's name are set again through text_of(), so null in the map means that
// the draft has none.
QByteArray ScriptedCore::drafts(const QVariantList& drafts) const {
  QList<core_bridge::DraftView> list;
  for (const QVariant& v : drafts) {
    auto d = record_of<core_bridge::DraftView>(v.toMap());
    d.table_id = text_of(v.toMap(), "tableId");
    d.table_label = text_of(v.toMap(), "tableLabel");
    d.created_by_name = text_of(v.toMap(), "createdByName");
    list.append(d);
  }
  return ok(list);
}

QByteArray ScriptedCore::deliverySettings(const QVariantMap& settings) const {
  return ok(record_of<core_bridge::DeliverySettingsView>(settings));
}

QByteArray ScriptedCore::tillOrders(const QVariantList& sales) const {
  QList<core_bridge::OrderSummaryView> list;
  for (const QVariant& v : sales) {
    const QVariantMap m = v.toMap();
    auto sale = record_of<core_bridge::OrderSummaryView>(m);
    if (m.contains(QStringLiteral("orderNumber"))) sale.order_number = m.value(QStringLiteral("orderNumber")).toInt();
    list.append(sale);
  }
  return ok(list);
}

// Takes the same maps as tillOrders() and adds the payment legs, so a test can script both replies
// from one list. A sale without "paymentLegs" gets an empty list.
QByteArray ScriptedCore::tillOrderRows(const QVariantList& sales) const {
  QList<core_bridge::OrderRowView> list;
  for (const QVariant& v : sales) {
    const QVariantMap m = v.toMap();
    core_bridge::OrderRowView row;
    row.summary = record_of<core_bridge::OrderSummaryView>(m);
    if (m.contains(QStringLiteral("orderNumber"))) row.summary.order_number = m.value(QStringLiteral("orderNumber")).toInt();
    for (const QVariant& leg : m.value(QStringLiteral("paymentLegs")).toList()) row.payment_legs.append(leg.toString());
    list.append(row);
  }
  return ok(list);
}

// The lists are cleared and rebuilt because their elements are records of their own, each made
// from its own map. orderRefunds() below does the same for refunds.
QByteArray ScriptedCore::orderDetail(const QVariantMap& m) const {
  auto detail = record_of<core_bridge::OrderDetailView>(m);
  detail.lines.clear();
  detail.deals.clear();
  for (const QVariant& v : m.value(QStringLiteral("lines")).toList())
    detail.lines.append(record_of<core_bridge::OrderDetailLineView>(v.toMap()));
  for (const QVariant& v : m.value(QStringLiteral("deals")).toList())
    detail.deals.append(record_of<core_bridge::ReceiptDealView>(v.toMap()));
  return ok(detail);
}

QByteArray ScriptedCore::orderRefunds(const QVariantMap& m) const {
  auto refunds = record_of<core_bridge::OrderRefundsView>(m);
  refunds.refunds.clear();
  for (const QVariant& v : m.value(QStringLiteral("refunds")).toList())
    refunds.refunds.append(record_of<core_bridge::RefundView>(v.toMap()));
  return ok(refunds);
}

QByteArray ScriptedCore::refundableLines(const QVariantList& lines) const {
  QList<core_bridge::RefundableLineView> list;
  for (const QVariant& v : lines) {
    auto line = record_of<core_bridge::RefundableLineView>(v.toMap());
    line.size_label = text_of(v.toMap(), "sizeLabel");
    list.append(line);
  }
  return ok(list);
}

// One map describes both the line and its share, so the keys of the two stand side by side. A
// missing "leftAmountMinor" means 0 is left; it isn't worked out from the line's other amounts.
QByteArray ScriptedCore::refundableLineShares(const QVariantList& lines) const {
  QList<core_bridge::RefundableLineShare> list;
  for (const QVariant& v : lines) {
    core_bridge::RefundableLineShare share;
    share.line = record_of<core_bridge::RefundableLineView>(v.toMap());
    share.line.size_label = text_of(v.toMap(), "sizeLabel");
    share.left_amount_minor = v.toMap().value(QStringLiteral("leftAmountMinor")).toLongLong();
    list.append(share);
  }
  return ok(list);
}

QByteArray ScriptedCore::actDecision(const QString& decision, const QString& reason) const {
  core_bridge::ActDecisionView d;
  d.decision = decision;
  d.reason = reason;
  return ok(d);
}

QByteArray ScriptedCore::discounts(const QVariantList& presets) const {
  QList<core_bridge::DiscountView> list;
  for (const QVariant& p : presets) list.append(record_of<core_bridge::DiscountView>(p.toMap()));
  return ok(list);
}

// Builds a discount where "not given" differs from zero. {percentBps: 1000} sends the percentage
// and no manual amount, while {manualAmountMinor: 0} sends an amount that is present and 0. Null
// counts as not given.
QByteArray ScriptedCore::cartDiscount(const QVariantMap& m) const {
  core_bridge::CartDiscountView d;
  d.kind = m.value(QStringLiteral("kind")).toString();
  auto text = [&m](const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
  };
  auto number = [&m](const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
  };
  d.preset_id = text("presetId");
  d.manual_amount_minor = number("manualAmountMinor");
  d.percent_bps = number("percentBps");
  d.approval_text = text("approvalText");
  return ok(d);
}

QByteArray ScriptedCore::approval(const QString& id) const {
  core_bridge::ApprovalView a;
  a.id = id;
  return ok(a);
}

QByteArray ScriptedCore::forbidden(const QString& resource, const QString& action) const {
  return failure(VeltoError::forbidden(resource, action));
}

// Builds tickets together with the ids of their voided lines. A voided line stays among the items
// as well: [{id: "l1"}, {id: "l2", voided: true}] gives two items and the voided list ["l2"].
QByteArray ScriptedCore::kdsTickets(const QVariantList& tickets) const {
  QList<core_bridge::KdsBoardTicket> list;
  for (const QVariant& v : tickets) {
    const QVariantMap m = v.toMap();
    auto t = record_of<core_bridge::KdsTicketView>(m);
    t.items.clear();
    QList<QString> voided;
    t.table_label = text_of(m, "tableLabel");
    t.kitchen_ref = text_of(m, "kitchenRef");
    if (!m.contains(QStringLiteral("status"))) t.status = QStringLiteral("firing");
    for (const QVariant& lv : m.value(QStringLiteral("items")).toList()) {
      const QVariantMap lm = lv.toMap();
      auto l = record_of<core_bridge::KdsLineView>(lm);
      l.station_name = text_of(lm, "stationName");
      l.size_label = text_of(lm, "sizeLabel");
      l.notes = text_of(lm, "notes");
      if (!lm.contains(QStringLiteral("qty"))) l.qty = 1;
      // The combo tag is attached only when a name is given. An empty tag would be a present value
      // on the wire and make the line part of a combo without a name.
      if (const auto combo = text_of(lm, "comboName")) {
        core_bridge::KdsComboTag tag;
        tag.name = *combo;
        l.combo = tag;
      }
      t.items.append(l);
      if (lm.value(QStringLiteral("voided")).toBool()) voided.append(l.id);
    }
    // The ticket is copied into the board entry here, so every change to its items has to be made
    // before this line.
    list.append(core_bridge::KdsBoardTicket{t, voided});
  }
  return ok(list);
}

QByteArray ScriptedCore::menuItems(const QVariantList& items) const {
  QList<core_bridge::MenuItemView> list;
  for (const QVariant& v : items) {
    const QVariantMap m = v.toMap();
    core_bridge::MenuItemView item;
    item.id = m.value(QStringLiteral("id")).toString();
    // Falls back to the id, which must have been read first. An item {id: "latte"} is then named
    // "latte", active, of kind "item" and priced 0.
    item.name = m.value(QStringLiteral("name"), item.id).toString();
    item.base_price_minor = m.value(QStringLiteral("priceMinor")).toLongLong();
    if (m.contains(QStringLiteral("categoryId"))) item.category_id = m.value(QStringLiteral("categoryId")).toString();
    item.kind = m.value(QStringLiteral("kind"), QStringLiteral("item")).toString();
    if (m.contains(QStringLiteral("defaultMilk"))) item.default_milk_addon_id = m.value(QStringLiteral("defaultMilk")).toString();
    for (const QVariant& sv : m.value(QStringLiteral("sizes")).toList()) {
      const QVariantMap sm = sv.toMap();
      core_bridge::ItemSizeView size;
      size.id = sm.value(QStringLiteral("label")).toString();
      // The label serves as the id too, so labels must differ within one item.
      size.label = size.id;
      size.is_active = sm.value(QStringLiteral("active"), true).toBool();
      item.sizes.append(size);
    }
    for (const QVariant& rv : m.value(QStringLiteral("recipe")).toList()) {
      core_bridge::RecipeLineView line;
      // A recipe entry is just an ingredient name here; the rest of the line keeps its defaults.
      line.ingredient_name = rv.toString();
      item.recipe_lines.append(line);
    }
    // Optional fields by name: ids "o0", "o1", ... in order, active, free.
    const QVariantList optionals = m.value(QStringLiteral("optionals")).toList();
    for (qsizetype i = 0; i < optionals.size(); ++i) {
      core_bridge::OptionalFieldView field;
      field.id = QStringLiteral("o%1").arg(i);
      field.name = optionals[i].toString();
      field.is_active = true;
      item.optional_fields.append(field);
    }
    item.is_active = m.value(QStringLiteral("active"), true).toBool();
    list.append(item);
  }
  return ok(list);
}

QByteArray ScriptedCore::catStyle(const QVariantMap& style) const {
  return ok(record_of<core_bridge::CatStyleView>(style));
}



// Every group is of the add-on kind, whatever the map says. A missing "max" leaves the upper limit
// at the record's default, which isn't the same as sending 0.
QByteArray ScriptedCore::modifierGroups(const QVariantList& groups) const {
  QList<core_bridge::ModifierGroupView> list;
  for (const QVariant& v : groups) {
    const QVariantMap m = v.toMap();
    core_bridge::ModifierGroupView g;
    g.id = m.value(QStringLiteral("id")).toString();
    g.name = m.value(QStringLiteral("name"), g.id).toString();
    g.kind = core_bridge::CoreEnums::ModifierGroupKind::Addon;
    g.is_required = m.value(QStringLiteral("required")).toBool();
    g.min_selections = m.value(QStringLiteral("min")).toInt();
    if (m.contains(QStringLiteral("max"))) g.max_selections = m.value(QStringLiteral("max")).toInt();
    if (m.contains(QStringLiteral("type"))) g.addon_type = m.value(QStringLiteral("type")).toString();
    // Each option is one string, used for the first two members alike, with 0 as the third.
    for (const QVariant& o : m.value(QStringLiteral("options")).toList()) g.options.append({o.toString(), o.toString(), 0});
    list.append(g);
  }
  return ok(list);
}

// Picks are given as {slot, item} and count one each; to script two of the same item, list it
// twice.
QByteArray ScriptedCore::comboDraft(const QVariantMap& draft) const {
  core_bridge::ComboDraft d;
  d.combo_id = draft.value(QStringLiteral("combo")).toString();
  d.qty = draft.value(QStringLiteral("qty"), 1).toLongLong();
  if (draft.contains(QStringLiteral("lineKey"))) d.line_key = draft.value(QStringLiteral("lineKey")).toString();
  for (const QVariant& v : draft.value(QStringLiteral("picks")).toList()) {
    const QVariantMap m = v.toMap();
    core_bridge::ComboPickInput pick;
    pick.slot_id = m.value(QStringLiteral("slot")).toString();
    pick.menu_item_id = m.value(QStringLiteral("item")).toString();
    pick.quantity = 1;
    d.picks.append(pick);
  }
  return ok(d);
}

QByteArray ScriptedCore::comboDetail(const QVariantMap& combo) const {
  // An empty map stands for "no such combo" and is sent as an absent value. Any key at all makes
  // the combo present.
  if (combo.isEmpty()) return ok(std::optional<core_bridge::ComboDetail>{});
  core_bridge::ComboDetail d;
  d.combo_id = combo.value(QStringLiteral("id")).toString();
  d.name = combo.value(QStringLiteral("name"), d.combo_id).toString();
  d.base_price_minor = combo.value(QStringLiteral("priceMinor")).toLongLong();
  d.sellable = combo.value(QStringLiteral("sellable"), true).toBool();
  if (combo.contains(QStringLiteral("reason"))) d.reason = combo.value(QStringLiteral("reason")).toString();
  for (const QVariant& v : combo.value(QStringLiteral("slots")).toList()) {
    const QVariantMap m = v.toMap();
    core_bridge::ComboSlotDetail s;
    s.slot_id = m.value(QStringLiteral("id")).toString();
    s.slot_name = m.value(QStringLiteral("name"), s.slot_id).toString();
    s.min = m.value(QStringLiteral("min")).toLongLong();
    // The defaults for min and max describe an optional slot with at most one pick. A required
    // slot needs min: 1 in the map.
    s.max = m.value(QStringLiteral("max"), 1).toLongLong();
    s.label = m.value(QStringLiteral("rule")).toString();
    for (const QVariant& c : m.value(QStringLiteral("choices")).toList()) {
      core_bridge::ComboChoiceDetail choice;
      const QVariantMap cm = c.toMap();
      // A choice may be a plain string or a map. A string gives an empty map, so the string itself
      // becomes the id, and all lookups below fall to their defaults: "latte" is an available
      // choice named "latte" without surcharge or sizes.
      choice.item_id = cm.isEmpty() ? c.toString() : cm.value(QStringLiteral("id")).toString();
      choice.item_name = cm.value(QStringLiteral("name"), choice.item_id).toString();
      choice.available = cm.value(QStringLiteral("available"), true).toBool();
      if (cm.contains(QStringLiteral("reason"))) choice.reason = cm.value(QStringLiteral("reason")).toString();
      choice.surcharge_minor = cm.value(QStringLiteral("surcharge")).toLongLong();
      choice.has_options = cm.value(QStringLiteral("hasOptions")).toBool();
      if (cm.contains(QStringLiteral("defaultSize"))) choice.included_size_label = cm.value(QStringLiteral("defaultSize")).toString();
      for (const QVariant& sv : cm.value(QStringLiteral("sizes")).toList()) {
        const QVariantMap sm = sv.toMap();
        choice.sizes.append({sm.value(QStringLiteral("label")).toString(), 0, sm.value(QStringLiteral("surcharge")).toLongLong(),
                             sm.value(QStringLiteral("isDefault")).toBool()});
      }
      s.choices.append(choice);
    }
    // The member has a trailing underscore because Qt defines the word without it as a macro for
    // its signal and slot syntax.
    d.slots_.append(s);
  }
  return ok(std::optional<core_bridge::ComboDetail>(d));
}

QByteArray ScriptedCore::mealOffer(const QVariantMap& offer) const {
  // As with comboDetail(), an empty map means that there is no offer, and it is sent as an absent
  // value.
  if (offer.isEmpty()) return ok(std::optional<core_bridge::MealOffer>{});
  core_bridge::MealOffer o;
  o.combo_id = offer.value(QStringLiteral("combo")).toString();
  o.combo_name = offer.value(QStringLiteral("name"), o.combo_id).toString();
  o.with_slots = offer.value(QStringLiteral("description")).toString();
  o.upgrade_price_minor = offer.value(QStringLiteral("extraMinor")).toLongLong();
  o.savings_minor = offer.value(QStringLiteral("saveMinor")).toLongLong();
  return ok(std::optional<core_bridge::MealOffer>(o));
}

QByteArray ScriptedCore::recipeLines(const QVariantList& lines) const {
  QList<core_bridge::ComputedRecipeLineView> out;
  for (const QVariant& v : lines) {
    const QVariantMap m = v.toMap();
    // The values go in by position, so this order has to match the record's member order. Two
    // swapped texts, such as unit and source, would still compile.
    out.append({m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("unit")).toString(),
                m.value(QStringLiteral("quantity")).toDouble(), m.value(QStringLiteral("source")).toString(),
                m.value(QStringLiteral("base")).toBool()});
  }
  return ok(out);
}

QByteArray ScriptedCore::comboQuote(const QVariantMap& quote) const {
  core_bridge::ComboQuoteView q;
  q.total_minor = quote.value(QStringLiteral("totalMinor")).toLongLong();
  // The unit price equals the total, so the quote describes a single combo.
  q.unit_minor = q.total_minor;
  q.valid = quote.value(QStringLiteral("valid"), true).toBool();
  // An error code doesn't change the valid flag, which defaults to true. A test for a refused
  // quote has to pass valid: false along with the code.
  if (quote.contains(QStringLiteral("code"))) q.error_code = quote.value(QStringLiteral("code")).toString();
  for (const QVariant& v : quote.value(QStringLiteral("needs")).toList()) {
    const QVariantMap m = v.toMap();
    q.needs.append({m.value(QStringLiteral("slot")).toString(), m.value(QStringLiteral("item")).toString(), QString(),
                    m.value(QStringLiteral("message")).toString()});
  }
  return ok(q);
}

QByteArray ScriptedCore::linePreview(const QVariantMap& preview) const {
  core_bridge::LinePreviewView p;
  p.qty = preview.value(QStringLiteral("qty"), 1).toLongLong();
  p.unit_price_minor = preview.value(QStringLiteral("unitMinor")).toLongLong();
  // Without a given total it is unit price times quantity, so both must be read first: qty 2 and
  // unitMinor 4500 give 9000. A given total is used as it is.
  p.line_total_minor = preview.value(QStringLiteral("totalMinor"), p.unit_price_minor * p.qty).toLongLong();
  p.base_price_minor = p.unit_price_minor;
  for (const QVariant& v : preview.value(QStringLiteral("parts")).toList()) {
    const QVariantMap m = v.toMap();
    p.parts.append({m.value(QStringLiteral("kind")).toString(), m.value(QStringLiteral("key")).toString(),
                    m.value(QStringLiteral("text")).toString()});
  }
  return ok(p);
}

namespace {

// Add-ons {name, qty} and optional fields {name} of a scripted line or pick.
QList<core_bridge::CartAddonView> cart_addons(const QVariantList& list) {
  QList<core_bridge::CartAddonView> out;
  for (const QVariant& v : list) {
    const QVariantMap m = v.toMap();
    core_bridge::CartAddonView addon;
    addon.name = m.value(QStringLiteral("name")).toString();
    // The name doubles as the id when none is given, so a test can write {name: "Oat milk"} and
    // still have something to compare by. cart_optionals() does the same.
    addon.addon_item_id = m.value(QStringLiteral("id"), addon.name).toString();
    addon.qty = m.value(QStringLiteral("qty"), 1).toLongLong();
    out.append(addon);
  }
  return out;
}
QList<core_bridge::CartOptionalView> cart_optionals(const QVariantList& list) {
  QList<core_bridge::CartOptionalView> out;
  for (const QVariant& v : list) {
    const QVariantMap m = v.toMap();
    core_bridge::CartOptionalView optional;
    optional.name = m.value(QStringLiteral("name")).toString();
    optional.optional_field_id = m.value(QStringLiteral("id"), optional.name).toString();
    out.append(optional);
  }
  return out;
}

}  // namespace

// Builds ordinary cart lines, with add-ons, notes, deals and the parts of a combo.
// staffCartLines() is the variant that carries staff drink marks, and cartView() picks between
// them.
QByteArray ScriptedCore::cartLines(const QVariantList& lines) const {
  QList<core_bridge::CartLineView> list;
  for (const QVariant& v : lines) {
    const QVariantMap m = v.toMap();
    core_bridge::CartLineView line;
    line.key = m.value(QStringLiteral("key")).toString();
    line.item_id = m.value(QStringLiteral("itemId")).toString();
    line.name = m.value(QStringLiteral("name"), line.item_id).toString();
    line.qty = m.value(QStringLiteral("qty"), 1).toLongLong();
    line.unit_price_minor = m.value(QStringLiteral("unitPriceMinor")).toLongLong();
    // Quantity times unit price and nothing else: 3 at 2500 give 7500. Surcharges of parts and the
    // deal cut are stored beside it but don't change it, so a test that wants them in the price
    // has to put them into unitPriceMinor.
    line.line_total_minor = line.qty * line.unit_price_minor;
    if (m.contains(QStringLiteral("sizeLabel"))) line.size_label = m.value(QStringLiteral("sizeLabel")).toString();
    line.kind = m.value(QStringLiteral("kind"), QStringLiteral("item")).toString();
    line.addons = cart_addons(m.value(QStringLiteral("addons")).toList());
    line.optionals = cart_optionals(m.value(QStringLiteral("optionals")).toList());
    line.notes = text_of(m, "notes");
    line.kitchen_note = text_of(m, "kitchenNote");
    line.deal_name = text_of(m, "dealName");
    line.deal_cut_minor = m.value(QStringLiteral("dealCutMinor")).toLongLong();
    for (const QVariant& p : m.value(QStringLiteral("parts")).toList()) {
      const QVariantMap pm = p.toMap();
      core_bridge::CartPartView part;
      part.item_id = pm.value(QStringLiteral("itemId")).toString();
      part.name = pm.value(QStringLiteral("name"), part.item_id).toString();
      part.qty = pm.value(QStringLiteral("qty"), 1).toLongLong();
      if (pm.contains(QStringLiteral("sizeLabel"))) part.size_label = pm.value(QStringLiteral("sizeLabel")).toString();
      part.surcharge_minor = pm.value(QStringLiteral("surchargeMinor")).toLongLong();
      part.addons = cart_addons(pm.value(QStringLiteral("addons")).toList());
      part.optionals = cart_optionals(pm.value(QStringLiteral("optionals")).toList());
      line.parts.append(part);
    }
    list.append(line);
  }
  return ok(list);
}

QByteArray ScriptedCore::staffCartLines(const QVariantList& lines) const {
  QList<core_bridge::CartLineView> list;
  for (const QVariant& v : lines) {
    const QVariantMap m = v.toMap();
    core_bridge::CartLineView line;
    line.key = m.value(QStringLiteral("key")).toString();
    line.item_id = m.value(QStringLiteral("itemId")).toString();
    line.name = m.value(QStringLiteral("name"), line.item_id).toString();
    line.qty = m.value(QStringLiteral("qty"), 1).toLongLong();
    line.unit_price_minor = m.value(QStringLiteral("unitPriceMinor")).toLongLong();
    line.line_total_minor = line.qty * line.unit_price_minor;
    if (m.contains(QStringLiteral("sizeLabel"))) line.size_label = m.value(QStringLiteral("sizeLabel")).toString();
    line.kind = m.value(QStringLiteral("kind"), QStringLiteral("item")).toString();
    // The presence of the key sets the mark, even with an empty map. The line total above isn't
    // lowered by the comped amount; the two figures are sent side by side.
    if (m.contains(QStringLiteral("staffDrink"))) {
      const QVariantMap d = m.value(QStringLiteral("staffDrink")).toMap();
      core_bridge::CartStaffDrinkView mark;
      // The default id is built from the line key, so key "k1" gives "sd-k1". The key must be read
      // before this line.
      mark.staff_drink_id = d.value(QStringLiteral("id"), QStringLiteral("sd-") + line.key).toString();
      mark.note = d.value(QStringLiteral("note")).toString();
      mark.comp_minor = d.value(QStringLiteral("compMinor")).toLongLong();
      mark.charged_minor = d.value(QStringLiteral("chargedMinor")).toLongLong();
      line.staff_drink = mark;
    }
    list.append(line);
  }
  return ok(list);
}

QByteArray ScriptedCore::staffDrinkPreview(const QVariantMap& preview) const {
  core_bridge::StaffDrinkPreviewView p;
  p.access.decision = preview.value(QStringLiteral("access"), QStringLiteral("allow")).toString();
  p.access.reason = preview.value(QStringLiteral("reason")).toString();
  p.decision.allowed = preview.value(QStringLiteral("allowed"), true).toBool();
  p.decision.over_allowance = preview.value(QStringLiteral("over")).toBool();
  // Follows the allowed flag unless it is given: allowed: false also blocks recording, while over:
  // true alone leaves it possible.
  p.can_record = preview.value(QStringLiteral("canRecord"), p.decision.allowed).toBool();
  p.headline = preview.value(QStringLiteral("headline")).toString();
  p.over_warning = preview.value(QStringLiteral("overWarning")).toString();
  p.refusal_text = preview.value(QStringLiteral("refusalText")).toString();
  return ok(p);
}

QByteArray ScriptedCore::cartTotals(const QVariantMap& totals) const {
  core_bridge::CartTotals t;
  t.item_count = totals.value(QStringLiteral("itemCount")).toLongLong();
  t.subtotal_minor = totals.value(QStringLiteral("subtotalMinor")).toLongLong();
  // With no total given there is no difference between subtotal and total, so the subtotal has to
  // be read first.
  t.total_minor = totals.value(QStringLiteral("totalMinor"), t.subtotal_minor).toLongLong();
  return ok(t);
}

namespace {

// The value a successful reply of this fake carries.
template <class T>
T value_of_reply(const QByteArray& reply) {
  // Drops the status byte and decodes the rest as T. The byte isn't tested, so this is meant for
  // replies made by ok(), and T must be the exact type that was encoded. It lets cartView() reuse
  // the other builders instead of repeating their rules.
  const QByteArray bytes = reply.mid(1);
  core_bridge::WireReader r(bytes);
  T value{};
  core_bridge::get(r, value);
  return value;
}

}  // namespace

QByteArray ScriptedCore::cartView(const QVariantMap& view) const {
  core_bridge::CartView v;
  const QVariantList lines = view.value(QStringLiteral("lines")).toList();
  v.lines = value_of_reply<QList<core_bridge::CartLineView>>(
      view.value(QStringLiteral("staffLines")).toBool() ? staffCartLines(lines) : cartLines(lines));
  // Given totals are taken as they are and may differ from the lines. Otherwise they are summed: 2
  // at 3000 and 1 at 500 give an item count of 3 and a subtotal and total of 6500.
  if (view.contains(QStringLiteral("totals"))) {
    v.totals = value_of_reply<core_bridge::CartTotals>(cartTotals(view.value(QStringLiteral("totals")).toMap()));
  } else {
    for (const core_bridge::CartLineView& line : v.lines) {
      v.totals.item_count += line.qty;
      v.totals.subtotal_minor += line.line_total_minor;
    }
    v.totals.total_minor = v.totals.subtotal_minor;
  }
  if (view.contains(QStringLiteral("meta"))) v.meta = record_of<core_bridge::CartMeta>(view.value(QStringLiteral("meta")).toMap());
  v.deal_suggestions = value_of_reply<QList<core_bridge::DealSuggestion>>(
      dealSuggestions(view.value(QStringLiteral("dealSuggestions")).toList()));
  v.applied_deals =
      value_of_reply<QList<core_bridge::AppliedDealView>>(appliedDeals(view.value(QStringLiteral("appliedDeals")).toList()));
  v.deal_notices = view.value(QStringLiteral("dealNotices")).toStringList();
  v.staff_drink_notices = view.value(QStringLiteral("staffDrinkNotices")).toStringList();
  return ok(v);
}

namespace {

// Phone and member id stay absent unless their keys are there. The member flag is read by itself,
// so a member id alone doesn't make the customer a member.
core_bridge::CustomerView customer_of(const QVariantMap& m) {
  core_bridge::CustomerView c;
  c.id = m.value(QStringLiteral("id")).toString();
  c.name = m.value(QStringLiteral("name")).toString();
  if (m.contains(QStringLiteral("phone"))) c.phone = m.value(QStringLiteral("phone")).toString();
  if (m.contains(QStringLiteral("memberId"))) c.member_id = m.value(QStringLiteral("memberId")).toString();
  c.pending = m.value(QStringLiteral("pending")).toBool();
  c.is_member = m.value(QStringLiteral("isMember")).toBool();
  return c;
}

}  // namespace

QByteArray ScriptedCore::customers(const QVariantList& items) const {
  QList<core_bridge::CustomerView> list;
  for (const QVariant& item : items) list.append(customer_of(item.toMap()));
  return ok(list);
}

QByteArray ScriptedCore::customer(const QVariantMap& item) const { return ok(customer_of(item)); }
// Answers a lookup that may find nobody, so the customer is wrapped in an optional and an empty
// map means no match. customer() above sends the bare record, which has a different wire form.
QByteArray ScriptedCore::customerFound(const QVariantMap& item) const {
  return item.isEmpty() ? ok(std::optional<core_bridge::CustomerView>()) : ok(std::optional<core_bridge::CustomerView>(customer_of(item)));
}

// Makes a state that counts device resets and belongs to this object. It takes the core handle
// current at this moment; if that is from before the start, start_core() replaces it, which is why
// the state is put on the list.
QObject* ScriptedCore::newSharedState() {
  auto* shared = new frame::SharedState(this);
  shared->device_reset()->set([this] { ++device_resets_; });
  shared->set_core(VeltoCore::current());
  shared_states_.append(shared);
  return shared;
}

// Uses the core handle current at the time of the call. These objects aren't kept on a list like
// the shared states, so start_core() doesn't hand them a later one.
QObject* ScriptedCore::newDisplayChoices() { return new frame::DisplayChoices(VeltoCore::current(), nullptr, this); }

// The directory is made on first use and shared by later calls, so the same name gives the same
// path again. The file itself isn't created. An empty string means that the directory couldn't be
// made; the directory and its contents go away with this object.
QString ScriptedCore::scratchPath(const QString& name) {
  if (!scratch_) scratch_ = std::make_unique<QTemporaryDir>();
  return scratch_->isValid() ? scratch_->filePath(name) : QString();
}

QObject* ScriptedCore::manualTimers() { return new frame::ManualTimerSource(this); }

// Moves the fake clock of a source made by manualTimers(). Null or an object of another type is
// ignored.
void ScriptedCore::advanceTimers(QObject* timers, int ms) {
  if (auto* manual = qobject_cast<frame::ManualTimerSource*>(timers)) manual->advance(std::chrono::milliseconds(ms));
}

int ScriptedCore::pendingTimers(QObject* timers) const {
  const auto* manual = qobject_cast<const frame::ManualTimerSource*>(timers);
  // -1 says that the object isn't a manual timer source, which keeps it apart from 0, a source
  // with nothing pending.
  return manual ? manual->pending() : -1;
}

// The report and the cash sales come from the same map. Without "cashSalesMinor" the drawer report
// carries 0 and doesn't work the figure out from the report.
QByteArray ScriptedCore::tillReport(const QVariantMap& report) const {
  return ok(drawer_report(record_of<core_bridge::TillReportView>(report),
                          report.value(QStringLiteral("cashSalesMinor")).toLongLong()));
}

}  // namespace velto::ui::testing
