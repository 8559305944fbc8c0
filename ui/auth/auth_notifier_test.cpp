// The sign-in state on the scripted core (ui/testing/scripted_core.h): each act's calls by function
// number, what it leaves in the state, and that nothing submits twice while a call runs.
#include "auth/auth_notifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core_bridge/core_bridge.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/wire.h"
#include "frame/timer_source.h"
#include "scripted_core.h"

namespace velto::ui::auth::auth_notifier_test {
namespace {

using core_bridge::BranchView;
using core_bridge::DeviceConfigView;
using core_bridge::LoginRequest;
using core_bridge::SessionSnapshot;
using core_bridge::UiText;
using core_bridge::VeltoCore;
using core_bridge::VeltoError;
using core_bridge::WireReader;
using core_bridge::WireWriter;

// Function numbers of the calls the sign-in state makes.
enum Fn : std::int32_t {
  kActivateDevice = 1,
  kCurrentSession = 98,
  // The teller's sign-in and re-authentication read the device's branch through this call to put
  // it in their request. Cancelling a reconfiguration reads it to learn whether a branch has to be
  // bound again.
  kDeviceConfig = 119,
  kListBranches = 162,
  // Serves both the manager's e-mail sign-in and re-authentication by PIN; the teller form goes
  // through kSignIn instead.
  kLogin = 184,
  kLogout = 185,
  kPinWait = 209,
  kSetDeviceBranch = 259,
  kSignIn = 275,
  // Comes before kLogout when staff sign out. The other paths that end in kLogout, such as a
  // finished binding, do without it.
  kUnsubscribeRealtime = 312,
};

using ::velto::ui::testing::ok;
// A success without a value, for calls such as kSetDeviceBranch that have nothing to return.
QByteArray ok_unit() { return ::velto::ui::testing::ok(); }
// The cases script an error with this and expect UiText::of_error of the same constant, so an
// error has to come back from the core equal to the one sent.
QByteArray failed(const VeltoError& e) { return ::velto::ui::testing::failure(e); }

// The display name matters beyond the screen: re-authentication sends it as the request's name, so
// a test can look for "Mona" there.
SessionSnapshot mona() {
  SessionSnapshot s;
  s.user_id = QStringLiteral("u1");
  s.display_name = QStringLiteral("Mona");
  s.role = QStringLiteral("teller");
  s.currency_code = QStringLiteral("EGP");
  return s;
}
// Id and name go together: config("b1") is a device bound to Zamalek, config(std::nullopt) has
// neither.
DeviceConfigView config(std::optional<QString> branch) {
  DeviceConfigView c;
  c.branch_id = branch;
  c.branch_name = branch ? std::optional(QStringLiteral("Zamalek")) : std::nullopt;
  return c;
}
BranchView branch(QString id) { return BranchView{id, QStringLiteral("Branch ") + id, true, std::nullopt}; }

const VeltoError kWrongPin = VeltoError::unauthenticated(QStringLiteral("PIN not recognized."));
const VeltoError kOffline = VeltoError::offline(QStringLiteral("no route"));
// The error's own detail and the kPinWait reply of the throttled case both say 30, and the case
// expects that figure as the wait with no error text beside it.
const VeltoError kThrottled = VeltoError::server(429, QStringLiteral("PIN_THROTTLED"), QStringLiteral("30"));
const VeltoError kNotYet = VeltoError::internal(QStringLiteral("not available in this build yet"));

// Futures here finish through the event loop, so waiting has to keep processing events; a plain
// blocking wait would stall the replies. After 10 seconds it gives up and returns false, which
// fails the test instead of hanging it.
bool wait_done(QFuture<void> f) {
  QElapsedTimer t;
  t.start();
  while (!f.isFinished() && t.elapsed() < 10000) ::velto::ui::core_bridge::testing::wait_for_events(10);
  return f.isFinished();
}

// Owns one scripted core, one manual clock and one notifier per test. The notifier gets plain
// pointers to the clock and to the shared state, so the order in which the members are declared
// matters.
class AuthNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core and the bridge are process-wide, so whatever an earlier test left is stopped and
    // reset before this test's core starts.
    VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    const core_bridge::CoreHandle core = fake.start_core();
    // A fatal failure here keeps the test body from running without a core.
    ASSERT_TRUE(core.valid());
    shared.set_core(core);
    auth.set_timers(&timers);
    // A counter stands in for the real refresh, so a test can tell how often an offline failure
    // asked for one.
    shared.connectivity_refresh()->set([this] { ++connectivity_refreshes; });
    auth.set_shared(&shared);
    QObject::connect(&auth, &AuthNotifier::shellRefreshRequested, [this] { ++shell_refreshes; });
  }
  // Runs before the members are destroyed, so the core stops while the scripted core, the shared
  // state and the notifier still exist.
  void TearDown() override {
    VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Drops what pushDigit returns, so typing a sixth digit here fills the PIN without submitting
  // it; a test calls the sign-in itself.
  void type(const QString& digits) {
    for (QChar c : digits) auth.pushDigit(QString(c));
  }
  // The calls made since `from` calls had been made.
  QList<std::int32_t> calls_since(qsizetype from) const { return fake.calls().mid(from); }
  // Decodes the arguments of whichever call came last, so it means something only while that call
  // is a sign-in. Callers hold the replies first: otherwise kPinWait or kListBranches could follow
  // and replace the arguments.
  LoginRequest last_login_request() const {
    FakeCoreStats s = fake.stats();
    const QByteArray args(reinterpret_cast<const char*>(s.last_args), s.last_args_len);
    WireReader r(args);
    // The arguments begin with a 64-bit handle; it has to be read off before the request, or every
    // field after it would be decoded from the wrong place.
    quint64 handle = 0;
    r.fixed(handle);
    LoginRequest request;
    EXPECT_TRUE(get(r, request));
    return request;
  }

  ::velto::ui::testing::ScriptedCore fake;
  frame::ManualTimerSource timers;
  // Every port reply waits (1) or all go out in order (0).
  void hold(int h) const { fake.hold(h != 0); }
  frame::SharedState shared;
  // Declared after timers and shared, so it is destroyed before them and its pointers to both stay
  // valid for its whole life.
  AuthNotifier auth;
  int shell_refreshes = 0;
  int connectivity_refreshes = 0;
};

TEST_F(AuthNotifierTest, PushDigitTakesOnlyOneAsciiDigitUpToSix) {
  struct Case {
    const char* what;
    QString typed;
    QString digit;
    qint64 wait;
    // What pushDigit returns: true only when the digit completes the PIN, as in "12345" plus "6".
    bool reports;
    QString pin_after;
  } cases[] = {
      {"the sixth digit reports true", "12345", "6", 0, true, "123456"},
      {"a seventh digit changes nothing", "123456", "7", 0, false, "123456"},
      {"the fifth does not report", "1234", "5", 0, false, "12345"},
      {"two characters", "", "12", 0, false, ""},
      {"a letter", "1", "a", 0, false, "1"},
      {"an Arabic-Indic digit", "", QString(QChar(0x0663)), 0, false, ""},
      {"nothing", "", "", 0, false, ""},
      {"during a PIN wait", "", "1", 30, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auth.resetEntry();
    // The prefix is typed with the wait at zero, because digits are refused while a wait runs and
    // resetEntry does not end one.
    fake.reply_to(kPinWait, ok(quint32(0)));
    auth.tickPinWait();
    type(c.typed);
    // The case's own wait starts only now, after the prefix, so that it affects just the one digit
    // under test.
    fake.reply_to(kPinWait, ok(quint32(c.wait)));
    auth.tickPinWait();
    EXPECT_EQ(auth.pushDigit(c.digit), c.reports);
    EXPECT_EQ(auth.state().pin, c.pin_after);
  }
  // Deleting from an empty PIN changes nothing; deleting keeps the error.
  fake.reply_to(kPinWait, ok(quint32(0)));
  // The last case left a wait of 30 seconds, which would refuse the digits typed below.
  auth.tickPinWait();
  auth.resetEntry();
  auth.popDigit();
  type("12");
  // Two digits are too few, so the attempt sets an error and keeps the PIN. That leaves "12" to
  // delete from and an error that must outlive the deletion.
  ASSERT_TRUE(wait_done(auth.sign_in_teller()));
  auth.popDigit();
  EXPECT_EQ(auth.state().pin, QStringLiteral("1"));
  EXPECT_EQ(auth.state().error, UiText::of_key(QStringLiteral("login.pin_too_short")));
}

// The pad's count goes down by itself: once a second while a wait runs, and no read once it ended.
TEST_F(AuthNotifierTest, APinWaitIsReadAgainEverySecondUntilItEnds) {
  // Nothing is scheduled until a read finds a wait above zero.
  EXPECT_EQ(timers.pending(), 0);
  fake.reply_to(kPinWait, ok(quint32(2)));
  auth.tickPinWait();
  ASSERT_EQ(auth.state().pin_wait_seconds, 2);
  // Taken after the first read, so only the reads made by the timer are counted below.
  const qsizetype before = fake.calls().size();
  fake.reply_to(kPinWait, ok(quint32(1)));
  // One millisecond short of the second: 999 must bring no read, and the one after it brings
  // exactly one.
  timers.advance(std::chrono::milliseconds(999));
  EXPECT_EQ(calls_since(before), QList<std::int32_t>{});
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(auth.state().pin_wait_seconds, 1);
  // The same figure read twice keeps the reads going.
  timers.advance(std::chrono::seconds(1));
  EXPECT_EQ(calls_since(before), (QList<std::int32_t>{kPinWait, kPinWait}));
  fake.reply_to(kPinWait, ok(quint32(0)));
  // The third timed read finds zero, so no timer is left pending and the pad takes digits again.
  timers.advance(std::chrono::seconds(1));
  EXPECT_EQ(auth.state().pin_wait_seconds, 0);
  EXPECT_EQ(timers.pending(), 0);
  auth.pushDigit(QStringLiteral("1"));
  EXPECT_EQ(auth.state().pin, QStringLiteral("1"));
}

// Runs each row on a notifier of its own and compares the exact calls, in order, and the whole
// state left behind. An extra call fails a row just as a missing one does.
TEST_F(AuthNotifierTest, EachActCallsTheCoreAndLeavesItsState) {
  using Act = std::function<QFuture<void>(AuthNotifier&)>;
  const Act teller = [](AuthNotifier& a) { return a.sign_in_teller(); };
  const Act manager = [](AuthNotifier& a) { return a.authenticate_manager(QStringLiteral("  boss@x.eg "), QStringLiteral(" pw ")); };
  // Drops the bool result so that re-authentication fits the same type as the other acts.
  const Act reauth = [](AuthNotifier& a) { return a.reauthenticate().then([](bool) {}); };
  // A default-constructed QFuture already counts as finished, so wait_done returns at once.
  const Act nothing = [](AuthNotifier&) { return QFuture<void>(); };
  struct Case {
    const char* what;
    // Replies by function number. A call that is not listed gets the default success set in the
    // loop, which is how kLogout succeeds in rows that do not mention it.
    std::map<std::int32_t, QByteArray> replies;
    QString typed;
    Act before;  // brings the state where the act starts (its calls are not counted)
    Act act;
    QList<std::int32_t> calls;
    QString pin;
    std::optional<UiText> error;
    // Goes up for a failed PIN entry, one that is too short included, and for a failed activation.
    // A refused manager sign-in or a failed binding leaves it alone.
    qint64 fail_count;
    qint64 wait;
    SetupPhase phase;
    int branches;
    // Becomes 1 where an activation, a binding or a cancellation goes through, and stays 0 where
    // it fails.
    qint64 config_version;
    // A sign-in that reached the core asks for one refresh even when it was refused; a failed
    // activation or binding asks for none.
    int shell_refreshes;
  };
  const std::map<std::int32_t, QByteArray> bound_wrong_pin{
      {kDeviceConfig, ok(config(QStringLiteral("b1")))}, {kSignIn, failed(kWrongPin)}, {kPinWait, ok(quint32(0))}};
  const std::map<std::int32_t, QByteArray> manager_ok{{kLogin, ok(mona())},
                                                       {kListBranches, ok(QList<BranchView>{branch("b1")})}};
  // Takes the base by value, so the shared maps stay as they are. Calls nest: the throttled row
  // replaces the kSignIn reply and then the kPinWait reply of bound_wrong_pin.
  auto with = [](std::map<std::int32_t, QByteArray> base, std::int32_t fn, QByteArray reply) {
    base[fn] = std::move(reply);
    return base;
  };
  // The values are positional. After the error come failures, wait, phase, branches, config
  // version and refreshes, so the throttled row's 1, 30, Credentials, 0, 0, 1 means one failure, a
  // 30-second wait, no branches, an unchanged version and one refresh.
  const Case cases[] = {
      {"a PIN of three digits on the teller form", {}, "123", nothing, teller, {}, "123",
       UiText::of_key(QStringLiteral("login.pin_too_short")), 1, 0, SetupPhase::Credentials, 0, 0, 0},
      {"a wrong PIN", bound_wrong_pin, "1234", nothing, teller, {kDeviceConfig, kSignIn, kPinWait}, "",
       UiText::of_error(kWrongPin), 1, 0, SetupPhase::Credentials, 0, 0, 1},
      {"a good PIN", with(bound_wrong_pin, kSignIn, ok(mona())), "123456", nothing, teller,
       {kDeviceConfig, kSignIn, kPinWait}, "", std::nullopt, 0, 0, SetupPhase::Credentials, 0, 0, 1},
      {"a throttled PIN shows the wait, not the error",
       with(with(bound_wrong_pin, kSignIn, failed(kThrottled)), kPinWait, ok(quint32(30))), "1234", nothing, teller,
       {kDeviceConfig, kSignIn, kPinWait}, "", std::nullopt, 1, 30, SetupPhase::Credentials, 0, 0, 1},
      {"a manager sign-in with its branch list", manager_ok, "", nothing, manager, {kLogin, kListBranches}, "",
       std::nullopt, 0, 0, SetupPhase::PickBranch, 1, 0, 1},
      {"a manager whose branch list fails is signed out again", with(manager_ok, kListBranches, failed(kOffline)), "",
       nothing, manager, {kLogin, kListBranches, kLogout}, "", UiText::of_error(kOffline), 0, 0,
       SetupPhase::Credentials, 0, 0, 1},
      {"a refused manager sign-in", with(manager_ok, kLogin, failed(kWrongPin)), "", nothing, manager,
       {kLogin, kLogout}, "", UiText::of_error(kWrongPin), 0, 0, SetupPhase::Credentials, 0, 0, 1},
      {"an activation that fails counts", {{kActivateDevice, failed(kNotYet)}}, "", nothing,
       [](AuthNotifier& a) { return a.activate_device(QStringLiteral(" ab-12 ")); }, {kActivateDevice}, "",
       UiText::of_error(kNotYet), 1, 0, SetupPhase::Credentials, 0, 0, 0},
      {"an activation resets set-up", {{kActivateDevice, ok(branch("b1"))}}, "", nothing,
       [](AuthNotifier& a) { return a.activate_device(QStringLiteral("AB12")); }, {kActivateDevice}, "",
       std::nullopt, 0, 0, SetupPhase::Credentials, 0, 1, 1},
      {"a failed binding keeps the manager and the list", with(manager_ok, kSetDeviceBranch, failed(kOffline)), "",
       manager, [](AuthNotifier& a) { return a.bind_branch(a.state().branches.first()); }, {kSetDeviceBranch}, "",
       UiText::of_error(kOffline), 0, 0, SetupPhase::PickBranch, 1, 0, 0},
      {"a bound branch signs the manager out and resets set-up", with(manager_ok, kSetDeviceBranch, ok_unit()), "",
       manager, [](AuthNotifier& a) { return a.bind_branch(a.state().branches.first()); },
       {kSetDeviceBranch, kLogout}, "", std::nullopt, 0, 0, SetupPhase::Credentials, 0, 1, 1},
      {"cancelling on a device without branch only signs out", {{kDeviceConfig, ok(config(std::nullopt))}}, "",
       nothing, [](AuthNotifier& a) { return a.cancel_reconfigure(); }, {kDeviceConfig, kLogout}, "", std::nullopt,
       0, 0, SetupPhase::Credentials, 0, 1, 1},
      {"cancelling re-binds the device's branch first",
       {{kDeviceConfig, ok(config(QStringLiteral("b1")))}, {kSetDeviceBranch, ok_unit()}}, "", nothing,
       [](AuthNotifier& a) { return a.cancel_reconfigure(); }, {kDeviceConfig, kSetDeviceBranch, kLogout}, "",
       std::nullopt, 0, 0, SetupPhase::Credentials, 0, 1, 1},
      {"a failed re-binding on cancel stays in set-up",
       {{kDeviceConfig, ok(config(QStringLiteral("b1")))}, {kSetDeviceBranch, failed(kOffline)}}, "", nothing,
       [](AuthNotifier& a) { return a.cancel_reconfigure(); }, {kDeviceConfig, kSetDeviceBranch}, "",
       UiText::of_error(kOffline), 0, 0, SetupPhase::Credentials, 0, 0, 0},
      {"re-authentication with three digits counts without text or call", {}, "123", nothing, reauth, {}, "123",
       std::nullopt, 1, 0, SetupPhase::Credentials, 0, 0, 0},
      {"a wrong PIN on re-authentication",
       {{kCurrentSession, ok(std::optional(mona()))}, {kDeviceConfig, ok(config(QStringLiteral("b1")))},
        {kLogin, failed(kWrongPin)}},
       "1234", nothing, reauth, {kCurrentSession, kDeviceConfig, kLogin}, "", UiText::of_error(kWrongPin), 1, 0,
       SetupPhase::Credentials, 0, 0, 1},
      {"signing out ignores a failing logout", {{kLogout, failed(kOffline)}}, "12", nothing,
       [](AuthNotifier& a) { return a.sign_out(); }, {kUnsubscribeRealtime, kLogout}, "12", std::nullopt, 0, 0,
       SetupPhase::Credentials, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A lone zero byte is the success mark with no value after it, and answers every call the row
    // does not script.
    fake.reply(QByteArray(1, '\0'));
    for (const auto& [fn, reply] : c.replies) fake.reply_to(fn, reply);
    AuthNotifier a;
    a.set_core(VeltoCore::current());
    int refreshes = 0;
    QObject::connect(&a, &AuthNotifier::shellRefreshRequested, [&] { ++refreshes; });
    for (QChar digit : c.typed) a.pushDigit(QString(digit));
    // The binding rows need this to have filled the branch list, since their act takes the first
    // branch and first() requires a list that is not empty.
    ASSERT_TRUE(wait_done(c.before(a)));
    // The preparation may have asked for refreshes and made calls of its own; both counts start
    // after it.
    refreshes = 0;
    const qsizetype from = fake.calls().size();
    ASSERT_TRUE(wait_done(c.act(a)));
    EXPECT_EQ(calls_since(from), c.calls);
    EXPECT_EQ(a.state().pin, c.pin);
    EXPECT_EQ(a.state().error, c.error) << (a.state().error ? a.state().error->text_form().toStdString() : "none");
    EXPECT_EQ(a.state().fail_count, c.fail_count);
    EXPECT_EQ(a.state().pin_wait_seconds, c.wait);
    EXPECT_EQ(a.state().phase, c.phase);
    EXPECT_EQ(a.state().branches.size(), c.branches);
    EXPECT_EQ(a.state().config_version, c.config_version);
    EXPECT_EQ(refreshes, c.shell_refreshes);
    // Must hold after failures as well: a notifier left busy would turn away every later attempt.
    EXPECT_FALSE(a.state().busy);
    // Undoes this row's scripts, so that a failure scripted here does not answer a later row that
    // relies on the default.
    for (const auto& [fn, reply] : c.replies) fake.reply_to(fn, {});
  }
}

TEST_F(AuthNotifierTest, TheRequestsCarryTheDeviceBranchAndTheSessionName) {
  fake.reply_to(kDeviceConfig, ok(config(QStringLiteral("b1"))));
  fake.reply_to(kCurrentSession, ok(std::optional(mona())));
  fake.reply_to(kPinWait, ok(quint32(0)));
  fake.reply_to(kSignIn, ok(mona()));
  fake.reply_to(kLogin, ok(mona()));
  // The list can be empty because only the login request is examined here.
  fake.reply_to(kListBranches, ok(QList<BranchView>{}));
  // Held, each sign-in call is the last call made until the hold ends.
  type("1234");
  hold(1);
  QFuture<void> signed_in = auth.sign_in_teller();
  // Read before the hold ends; once the reply is out, kPinWait follows and is the last call
  // instead.
  LoginRequest teller = last_login_request();
  hold(0);
  ASSERT_TRUE(wait_done(signed_in));
  EXPECT_EQ(teller.mode, core_bridge::CoreEnums::LoginMode::Pin);
  EXPECT_EQ(teller.pin, QStringLiteral("1234"));
  EXPECT_EQ(teller.branch_id, QStringLiteral("b1"));
  EXPECT_EQ(teller.name, std::nullopt);

  // Also relies on the good sign-in having emptied the PIN. If "1234" were still there, the limit
  // of six digits would make this "123456" and the check for "5678" would fail.
  type("5678");
  hold(1);
  QFuture<bool> reauthenticated = auth.reauthenticate();
  LoginRequest again = last_login_request();
  hold(0);
  ASSERT_TRUE(wait_done(reauthenticated.then([](bool) {})));
  // The name comes from the kCurrentSession reply; nobody types it.
  EXPECT_EQ(again.name, QStringLiteral("Mona"));
  EXPECT_EQ(again.pin, QStringLiteral("5678"));
  EXPECT_EQ(again.branch_id, QStringLiteral("b1"));

  hold(1);
  QFuture<void> manager = auth.authenticate_manager(QStringLiteral(" boss@x.eg\t"), QStringLiteral(" pw "));
  LoginRequest email = last_login_request();
  hold(0);
  ASSERT_TRUE(wait_done(manager));
  EXPECT_EQ(email.mode, core_bridge::CoreEnums::LoginMode::Email);
  // The e-mail loses the space before it and the tab after it, while the password below keeps its
  // spaces, since they may belong to it.
  EXPECT_EQ(email.email, QStringLiteral("boss@x.eg"));
  EXPECT_EQ(email.password, QStringLiteral(" pw "));
  EXPECT_EQ(email.pin, std::nullopt);
  EXPECT_EQ(email.branch_id, std::nullopt);
}

// The sixth digit submits; Enter right after it, while sign_in runs, is the same attempt: one
// sign_in, one failure counted. The mirror order (a second re-authentication while the first
// runs) holds too.
TEST_F(AuthNotifierTest, NothingSubmitsWhileACallRuns) {
  fake.reply_to(kDeviceConfig, ok(config(QStringLiteral("b1"))));
  fake.reply_to(kCurrentSession, ok(std::optional(mona())));
  fake.reply_to(kPinWait, ok(quint32(0)));
  fake.reply_to(kSignIn, failed(kWrongPin));
  fake.reply_to(kLogin, failed(kWrongPin));

  hold(1);
  type("12345");
  ASSERT_TRUE(auth.pushDigit(QStringLiteral("6")));
  QFuture<void> first = auth.sign_in_teller();
  // Busy is already set when sign_in_teller returns, before any event is processed; that is what
  // turns away the Enter that follows.
  EXPECT_TRUE(auth.state().busy);
  QFuture<void> enter = auth.sign_in_teller();
  EXPECT_FALSE(auth.pushDigit(QStringLiteral("1")));
  hold(0);
  ASSERT_TRUE(wait_done(first));
  ASSERT_TRUE(wait_done(enter));
  // The count covers the whole test so far, so both attempts together made one call.
  EXPECT_EQ(fake.calls().count(kSignIn), 1);
  EXPECT_EQ(auth.state().fail_count, 1);

  hold(1);
  // Starts from an empty PIN, because the refused sign-in cleared the six digits.
  type("1234");
  QFuture<bool> reauth = auth.reauthenticate();
  QFuture<bool> twice = auth.reauthenticate();
  hold(0);
  ASSERT_TRUE(wait_done(reauth.then([](bool) {})));
  ASSERT_TRUE(wait_done(twice.then([](bool) {})));
  EXPECT_EQ(fake.calls().count(kLogin), 1);
  // One failure from the teller form and one from re-authentication; the repeated attempts add
  // nothing.
  EXPECT_EQ(auth.state().fail_count, 2);

  // Enter on the password field while the manager's sign-in runs signs in once.
  fake.reply_to(kListBranches, ok(QList<BranchView>{branch("b1")}));
  fake.reply_to(kLogin, ok(mona()));
  // Re-authentication has already used kLogin once, so the manager's sign-in is measured as a
  // difference.
  const qsizetype logins = fake.calls().count(kLogin);
  hold(1);
  QFuture<void> manager = auth.authenticate_manager(QStringLiteral("boss@x.eg"), QStringLiteral("pw"));
  auth.authenticate_manager(QStringLiteral("boss@x.eg"), QStringLiteral("pw"));
  hold(0);
  ASSERT_TRUE(wait_done(manager));
  EXPECT_EQ(fake.calls().count(kLogin) - logins, 1);
  EXPECT_EQ(auth.state().phase, SetupPhase::PickBranch);

  // A second branch tapped while the first binds, or while the manager is signed out after it,
  // binds nothing.
  fake.reply_to(kSetDeviceBranch, ok_unit());
  hold(1);
  QFuture<void> bound = auth.bind_branch(branch("b1"));
  auth.bind_branch(branch("b2"));
  // Lets the binding's reply out. No events are processed before the next line holds replies
  // again, so the sign-out, sent once that reply is handled, meets the second hold.
  hold(0);
  hold(1);  // the sign-out after the binding is kept back
  QElapsedTimer t;
  t.start();
  while (!fake.calls().contains(kLogout) && t.elapsed() < 5000) QCoreApplication::processEvents();
  // Nothing earlier in this test signs out, so a kLogout in the log can only be the one after the
  // binding.
  ASSERT_TRUE(fake.calls().contains(kLogout));
  // Busy spans the binding and the sign-out after it, without a gap in which another branch could
  // be bound.
  EXPECT_TRUE(auth.state().busy);
  auth.bind_branch(branch("b2"));
  hold(0);
  ASSERT_TRUE(wait_done(bound));
  EXPECT_EQ(fake.calls().count(kSetDeviceBranch), 1);
  EXPECT_EQ(fake.calls().count(kLogout), 1);
  EXPECT_EQ(auth.state().config_version, 1);
}

TEST_F(AuthNotifierTest, FailuresReachTheScopeAsTheConventionsSay) {
  // Offline: the connectivity refresh runs. Unauthenticated inside a session (binding a branch
  // while the manager is signed in): the re-authentication request moves. A wrong PIN on a
  // sign-in is the sign-in's own answer and moves nothing.
  fake.reply_to(kCurrentSession, ok(std::optional(mona())));
  fake.reply_to(kSetDeviceBranch, failed(kOffline));
  ASSERT_TRUE(wait_done(auth.bind_branch(branch("b1"))));
  EXPECT_EQ(connectivity_refreshes, 1);
  fake.reply_to(kSetDeviceBranch, failed(VeltoError::unauthenticated(QStringLiteral("session paused"))));
  ASSERT_TRUE(wait_done(auth.bind_branch(branch("b1"))));
  // The value works as a counter: a move from 0 to 1 is one request to re-authenticate.
  EXPECT_EQ(shared.reauth_request()->value(), 1);
  fake.reply_to(kDeviceConfig, ok(config(QStringLiteral("b1"))));
  fake.reply_to(kPinWait, ok(quint32(0)));
  // kWrongPin is an unauthenticated error too, like the one on the binding above. What differs is
  // the call it answers, so the request must stay at 1.
  fake.reply_to(kSignIn, failed(kWrongPin));
  type("1234");
  ASSERT_TRUE(wait_done(auth.sign_in_teller()));
  EXPECT_EQ(shared.reauth_request()->value(), 1);
  EXPECT_EQ(connectivity_refreshes, 1);

  // resetEntry empties the PIN and the error, keeping the count and the wait.
  fake.reply_to(kPinWait, ok(quint32(12)));
  auth.tickPinWait();
  type("12");
  auth.resetEntry();
  EXPECT_EQ(auth.state().pin, QString());
  EXPECT_FALSE(auth.state().error);
  // The wrong PIN is the one failure counted; the two failed bindings before it added none.
  EXPECT_EQ(auth.state().fail_count, 1);
  EXPECT_EQ(auth.state().pin_wait_seconds, 12);
  EXPECT_EQ(text_form(SetupPhase::PickBranch), QStringLiteral("SetupPhase.pickBranch"));
}

}  // namespace
}  // namespace velto::ui::auth::auth_notifier_test
