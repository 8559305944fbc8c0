/*
 * Checks which services start, in what order, and what native_service() hands out when one is
 * absent or its key holds something else. The fakes write their names to start_log as they are
 * constructed, so the log gives the order of starting, not of registering. The fixture points
 * start_log at its own vector for the length of a test, and a fake can be made only in that time.
 */
#include "native_registration.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velto::runner {
namespace {

using namespace ui::frame;

// Recording fakes: each notes its name in the shared log when it starts.
std::vector<std::string>* start_log = nullptr;

template <class Base>
class Recording : public Base {
 public:
  Recording() { start_log->push_back(Base::kName); }
};

// Notes its name before it throws, so the log shows that the start was tried although no service
// came of it.
class RadioOff : public BluetoothPrinting {
 public:
  RadioOff() {
    start_log->push_back(kName);
    throw std::runtime_error("no Bluetooth adapter");
  }
};

// T appears only in the return type, so callers must name it. The unique_ptr to the fake converts
// to the unique_ptr<T> that the maker's type asks for.
template <class T>
std::function<std::unique_ptr<T>()> maker_of() {
  return [] { return std::make_unique<Recording<T>>(); };
}

NativeServiceMakers recording_makers() {
  NativeServiceMakers makers;
  // Filled in an order other than the registration order, which is the host's, not the caller's.
  makers.link_opening = maker_of<LinkOpener>();
  makers.permissions = maker_of<Permissions>();
  makers.chime = maker_of<Chime>();
  makers.connectivity = maker_of<Connectivity>();
  makers.dns_sd = maker_of<DnsSd>();
  makers.bluetooth_printing = maker_of<BluetoothPrinting>();
  makers.notifications = maker_of<Notifications>();
  return makers;
}

class NativeRegistrationTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the log starts empty and the engine has no
  // services from an earlier test.
  void SetUp() override { start_log = &log; }
  void TearDown() override { start_log = nullptr; }
  std::vector<std::string> log;
  QQmlEngine engine;
};

TEST_F(NativeRegistrationTest, StartsAndRegistersTheServicesInTheHostsOrder) {
  register_native_services(engine, recording_makers());
  EXPECT_EQ(log, (std::vector<std::string>{"audio playback", "DNS-SD", "connectivity", "permissions",
                                           "Bluetooth printing", "link opening", "desktop notifications"}));
  // The cast succeeds only for the recording fake: the do-nothing version would give null, so this
  // shows that the maker's own object was registered.
  EXPECT_NE(dynamic_cast<Recording<Chime>*>(&native_service<Chime>(engine)), nullptr);
  EXPECT_NE(dynamic_cast<Recording<DnsSd>*>(&native_service<DnsSd>(engine)), nullptr);
  EXPECT_NE(dynamic_cast<Recording<Connectivity>*>(&native_service<Connectivity>(engine)), nullptr);
  EXPECT_NE(dynamic_cast<Recording<Permissions>*>(&native_service<Permissions>(engine)), nullptr);
  EXPECT_NE(dynamic_cast<Recording<BluetoothPrinting>*>(&native_service<BluetoothPrinting>(engine)), nullptr);
  EXPECT_NE(dynamic_cast<Recording<LinkOpener>*>(&native_service<LinkOpener>(engine)), nullptr);
  EXPECT_NE(dynamic_cast<Recording<Notifications>*>(&native_service<Notifications>(engine)), nullptr);
}

TEST_F(NativeRegistrationTest, AServiceThatThrowsIsNamedAndTheOthersStillStart) {
  NativeServiceMakers makers = recording_makers();
  // Replaces the recording maker by one that throws while the service is being constructed.
  makers.bluetooth_printing = [] { return std::make_unique<RadioOff>(); };
  makers.dns_sd = nullptr;  // a platform without the service: skipped without a word
  ::testing::internal::CaptureStderr();
  register_native_services(engine, makers);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "velto: the Bluetooth printing service did not start (no Bluetooth adapter); the app goes on without it\n");
  // Bluetooth printing is listed because its constructor ran up to the throw; DNS-SD is missing
  // because its empty maker was never called.
  EXPECT_EQ(log, (std::vector<std::string>{"audio playback", "connectivity", "permissions", "Bluetooth printing",
                                           "link opening", "desktop notifications"}));
  // Link opening comes after Bluetooth printing in the order, so finding its fake shows that
  // registration went on past the exception.
  EXPECT_NE(dynamic_cast<Recording<LinkOpener>*>(&native_service<LinkOpener>(engine)), nullptr);
  // The app gets the do-nothing versions of the two missing ones.
  BluetoothPrinting& printing = native_service<BluetoothPrinting>(engine);
  EXPECT_STREQ(printing.metaObject()->className(), "velto::ui::frame::BluetoothPrinting");
  EXPECT_FALSE(printing.isEnabled());
  EXPECT_TRUE(printing.pairedDevices().isEmpty());
  EXPECT_FALSE(printing.connectTo(QStringLiteral("00:11:22:33:44:55")).result());
  EXPECT_EQ(&printing, &native_service<BluetoothPrinting>(engine));  // made once, kept
  DnsSd& dns_sd = native_service<DnsSd>(engine);
  EXPECT_STREQ(dns_sd.metaObject()->className(), "velto::ui::frame::DnsSd");
  EXPECT_FALSE(dns_sd.browse(QStringLiteral("_velto._tcp")));
}

TEST_F(NativeRegistrationTest, AnObjectOfAnotherClassUnderAServicesKeyIsNotHandedOut) {
  auto* stranger = new QObject(&engine);
  // Puts a plain QObject where the engine keeps the chime, without going through
  // set_native_service().
  engine.setProperty(Chime::kKey, QVariant::fromValue<QObject*>(stranger));
  Chime& chime = native_service<Chime>(engine);
  // native_service() has to check the type of what it finds: a plain QObject used as a Chime would
  // be undefined behaviour. It answers with the do-nothing Chime instead.
  EXPECT_NE(static_cast<QObject*>(&chime), stranger);
  EXPECT_STREQ(chime.metaObject()->className(), "velto::ui::frame::Chime");
}

}  // namespace
}  // namespace velto::runner
