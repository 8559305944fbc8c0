/*
 * Tests address choice, the retry schedule and the DNS-SD announcer against a fake core and a
 * manually advanced clock. The tests set the fake's replies, drive LanRetrier by kick and
 * LanBonjour by ensure and emitted signals, then count the calls that reached the core or the
 * recorder. Time moves only through timers.advance, so waits are exact and nothing sleeps.
 */
#include "core_bridge/gen/api_functions.h"
#include "watch/lan_bonjour.h"
#include "watch/lan_retrier.h"
#include "watch/watch_test_support.h"

namespace velto::ui::watch::lan_test {
namespace {

namespace cb = core_bridge;
using testing::settle;

// Each row pairs a list of addresses with the expected host. In the third, loopback and the
// unparsable text are passed over, and the IPv6 address already held as a candidate gives way to
// the later IPv4.
TEST(WatchLanPickHost, TheFirstIPv4ElseTheFirstRoutableIPv6) {
  const struct {
    QStringList addresses;
    std::optional<QString> host;
  } cases[] = {
      {{"fe80::1", "192.168.1.20"}, "192.168.1.20"},
      {{"fe80::1", "::1"}, std::nullopt},
      {{"127.0.0.1", "not an address", "2001:db8::5", "10.0.0.7"}, "10.0.0.7"},
      {{"fe80::2", "2001:db8::5", "2001:db8::6"}, "2001:db8::5"},
      {{}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LanBonjour::pick_host(c.addresses), c.host) << c.addresses.join(',').toStdString();
}

class WatchLanRetrier : public testing::WatchTest {
 protected:
  // Seconds until the next lan_start, a second at a time; -1 when none within `limit`.
  int seconds_to_next_start(int limit = 120) {
    const auto before = fake.calls_of(core_bridge::fn::lan_start);
    for (int s = 1; s <= limit; ++s) {
      timers.advance(std::chrono::seconds(1));
      // Advancing fires the retry timer; settling lets the reply of lan_start arrive, which
      // schedules the next retry. Without it the following wait would be measured from the wrong
      // state.
      settle();
      if (fake.calls_of(core_bridge::fn::lan_start) > before) return s;
    }
    return -1;
  }
  frame::ManualTimerSource timers;
  int actives = 0;
  // Declared last and so destroyed first: its destructor still cancels a timer in timers, and its
  // callback writes to actives.
  LanRetrier retrier{timers, core, [this] { ++actives; }};
};

TEST_F(WatchLanRetrier, FailedStartsWaitLongerUpToAMinuteAndAKickStartsOverAt5s) {
  fake.signed_in(true);
  fake.reply_to(core_bridge::fn::lan_active, testing::ok_reply(false));
  fake.reply_to(core_bridge::fn::lan_start, testing::error_reply(cb::VeltoError::transient("port in use")));
  retrier.kick();
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::lan_start), 1);
  // The delay doubles after each scheduling: 5, 10, 20, 40, then min(80, 60) = 60, where it stays.
  for (int wait : {5, 10, 20, 40, 60, 60}) EXPECT_EQ(seconds_to_next_start(), wait);
  retrier.kick();
  settle();
  EXPECT_EQ(seconds_to_next_start(), 5);

  // Running now: the on-active action, and no more retries.
  fake.reply_to(core_bridge::fn::lan_active, testing::ok_reply(true));
  // The retry already pending, due after 10 s, finds the LAN running and calls the on-active
  // action instead of lan_start, so no start is counted in the whole 120 s.
  EXPECT_EQ(seconds_to_next_start(), -1);
  EXPECT_EQ(actives, 1);
  EXPECT_FALSE(retrier.retry_pending());
}

TEST_F(WatchLanRetrier, SigningOutStopsTheRetries) {
  fake.signed_in(true);
  fake.reply_to(core_bridge::fn::lan_active, testing::ok_reply(false));
  retrier.kick();
  settle();
  // lan_active answers false, so a retry is scheduled whatever lan_start replied.
  EXPECT_TRUE(retrier.retry_pending());
  fake.signed_in(false);
  // No settle is needed: kick checks the session and cancels the timer before it returns.
  retrier.kick();
  EXPECT_FALSE(retrier.retry_pending());
  EXPECT_EQ(seconds_to_next_start(), -1);
  EXPECT_EQ(actives, 0);
}

// The DNS-SD service as a recorder.
class RecordingDnsSd : public frame::DnsSd {
 public:
  // Accepts each request, so LanBonjour counts itself as advertising and browsing. Discovery
  // events come from the tests, which emit the base class's signals on this object.
  bool advertise(const QString& type, const QString& name, int port, const QVariantMap& attributes) override {
    adverts.push_back({type, name, port, attributes});
    return true;
  }
  void stopAdvertising() override { ++advert_stops; }
  bool browse(const QString& type) override {
    browses << type;
    return true;
  }
  void resolve(const QString& name) override { resolves << name; }
  void stopBrowsing() override { ++browse_stops; }
  struct Advert {
    QString type, name;
    int port;
    QVariantMap attributes;
  };
  std::vector<Advert> adverts;
  QStringList browses, resolves;
  int advert_stops = 0, browse_stops = 0;
};

class WatchLanBonjour : public testing::WatchTest {
 protected:
  // station_id stays unset, which must appear as an empty text among the announced attributes.
  static cb::LanAdvertView advert() {
    cb::LanAdvertView a;
    a.device_id = QStringLiteral("dev-1");
    a.branch_id = QStringLiteral("br-9");
    a.role = QStringLiteral("till");
    a.device_code = QStringLiteral("AB12");
    a.tcp_port = 47001;
    return a;
  }
  // The arguments of the last lan_note_peer: device id, branch id, host, port, role, station, code.
  struct Note {
    QString device_id, branch_id, host;
    quint16 port = 0;
    QString role;
    std::optional<QString> station_id, device_code;
  };
  // Decodes the raw arguments of the latest core call. The reads must follow the argument order of
  // lan_note_peer, with the core handle in front, and no other core call may come between the note
  // and this.
  Note last_note() const {
    FakeCoreStats s = fake.stats();
    EXPECT_EQ(s.last_function, core_bridge::fn::lan_note_peer);
    const QByteArray args(reinterpret_cast<const char*>(s.last_args), s.last_args_len);
    cb::WireReader r(args);
    quint64 handle = 0;
    r.fixed(handle);
    Note n;
    EXPECT_TRUE(cb::get(r, n.device_id) && cb::get(r, n.branch_id) && cb::get(r, n.host) && cb::get(r, n.port) &&
                cb::get(r, n.role) && cb::get(r, n.station_id) && cb::get(r, n.device_code));
    return n;
  }
  frame::ManualTimerSource timers;
  RecordingDnsSd dns;
  // Destroyed before dns and timers, both of which its destructor still uses through stop.
  LanBonjour bonjour{timers, core, dns};
};

TEST_F(WatchLanBonjour, AnnouncesTheAdvertOnceAndNotesResolvedPeersEvery4s) {
  fake.reply_to(core_bridge::fn::lan_advert, testing::ok_reply(std::optional<cb::LanAdvertView>(advert())));
  bonjour.ensure();
  bonjour.ensure();  // unchanged: neither stopped nor announced again
  ASSERT_EQ(dns.adverts.size(), 1u);
  EXPECT_EQ(dns.advert_stops, 0);
  EXPECT_EQ(dns.browses, QStringList{"_velto._tcp"});
  const auto& a = dns.adverts[0];
  EXPECT_EQ(a.type, "_velto._tcp");
  EXPECT_EQ(a.name, "velto-n-dev-1");
  EXPECT_EQ(a.port, 47001);
  EXPECT_EQ(a.attributes, (QVariantMap{{"device_id", "dev-1"},
                                       {"branch_id", "br-9"},
                                       {"role", "till"},
                                       {"station_id", ""},
                                       {"device_code", "AB12"},
                                       {"tcp_port", "47001"}}));

  emit dns.serviceFound("velto-n-dev-2");
  EXPECT_EQ(dns.resolves, QStringList{"velto-n-dev-2"});
  // "tcp_port" that is not a number: the record's own port.
  emit dns.serviceResolved(
      "velto-n-dev-2", {"fe80::1", "192.168.1.20"}, 47002,
      {{"device_id", "dev-2"}, {"branch_id", "br-9"}, {"role", "kds"}, {"tcp_port", "abc"}, {"station_id", "grill"}});
  // The link-local fe80::1 is passed over for the IPv4 address, and "abc" does not parse, so port
  // 47002 comes from the service record.
  Note n = last_note();
  EXPECT_EQ(n.device_id, "dev-2");
  EXPECT_EQ(n.host, "192.168.1.20");
  EXPECT_EQ(n.port, 47002);
  EXPECT_EQ(n.role, "kds");
  EXPECT_EQ(n.station_id, QString("grill"));
  // The peer sent no "device_code" key at all, hence nullopt and not an empty string.
  EXPECT_EQ(n.device_code, std::nullopt);
  // A peer without a usable host is skipped.
  emit dns.serviceResolved("velto-n-dev-3", {"fe80::1", "::1"}, 47003, {{"device_id", "dev-3"}});
  const auto notes = fake.calls_of(core_bridge::fn::lan_note_peer);
  EXPECT_EQ(notes, 1);
  timers.advance(std::chrono::seconds(4));
  EXPECT_EQ(fake.calls_of(core_bridge::fn::lan_note_peer), 2);  // dev-2 again; dev-3 still skipped
  emit dns.serviceLost("velto-n-dev-2");
  timers.advance(std::chrono::seconds(4));
  // dev-3 is still stored, since a resolved service is kept even when its note is skipped; with
  // dev-2 removed the round therefore adds no call.
  EXPECT_EQ(fake.calls_of(core_bridge::fn::lan_note_peer), 2);

  // A changed advert is announced anew.
  auto moved = advert();
  moved.tcp_port = 47010;
  fake.reply_to(core_bridge::fn::lan_advert, testing::ok_reply(std::optional<cb::LanAdvertView>(moved)));
  bonjour.ensure();
  ASSERT_EQ(dns.adverts.size(), 2u);
  // The old announce is stopped once before the new one is made.
  EXPECT_EQ(dns.advert_stops, 1);
  EXPECT_EQ(dns.adverts[1].port, 47010);
}

TEST_F(WatchLanBonjour, NoAdvertOrStopEndsAnnouncingBrowsingAndNotes) {
  fake.reply_to(core_bridge::fn::lan_advert, testing::ok_reply(std::optional<cb::LanAdvertView>(advert())));
  bonjour.ensure();
  emit dns.serviceResolved("velto-n-dev-2", {"192.168.1.20"}, 47002, {{"device_id", "dev-2"}});
  EXPECT_EQ(bonjour.peer_count(), 1);
  // A successful reply holding no advert, which is different from a failed query: only this one
  // makes ensure stop everything.
  fake.reply_to(core_bridge::fn::lan_advert, testing::ok_reply(std::optional<cb::LanAdvertView>()));
  bonjour.ensure();
  EXPECT_FALSE(bonjour.advertising());
  EXPECT_FALSE(bonjour.browsing());
  EXPECT_EQ(bonjour.peer_count(), 0);
  EXPECT_EQ(dns.advert_stops, 1);
  EXPECT_EQ(dns.browse_stops, 1);
  // The timer of the repeated notes was the only one here, so none may be left.
  EXPECT_EQ(timers.pending(), 0);
  // Events after the stop are not listened to.
  emit dns.serviceResolved("velto-n-dev-4", {"192.168.1.21"}, 47004, {{"device_id", "dev-4"}});
  EXPECT_EQ(bonjour.peer_count(), 0);
}

}  // namespace
}  // namespace velto::ui::watch::lan_test
