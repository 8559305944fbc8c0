/*
 * Checks NotificationService against a recorder that keeps each post and each channel name, from
 * initialize and renameChannel alike, in call order. Taps are simulated by emitting the platform's
 * signal.
 */
#include "watch/notification_service.h"

#include <gtest/gtest.h>

namespace velto::ui::watch::notification_service_test {
namespace {

class RecordingNotifications : public frame::Notifications {
 public:
  bool initialize(const QString& channel) override {
    channels << channel;
    return true;
  }
  bool post(quint32 id, const QString& body, const QString& payload) override {
    posts.push_back({id, body, payload});
    return true;
  }
  void renameChannel(const QString& channel) override { channels << channel; }
  struct Post {
    quint32 id;
    QString body, payload;
  };
  std::vector<Post> posts;
  QStringList channels;
};

TEST(WatchNotifications, OneIdPerTagTapsCarryTheTagAndRenamesOnlyOnAChange) {
  RecordingNotifications platform;
  QStringList taps;
  NotificationService service(platform, "Orders", [&](const QString& tag) { taps << tag; });
  service.post("New online order #12", "order:12");
  service.post("Order #12 ready", "order:12");
  service.post("Table 4 new round", "round:4");
  ASSERT_EQ(platform.posts.size(), 3u);
  // Both posts carry the tag "order:12", so their ids match although the bodies differ.
  EXPECT_EQ(platform.posts[0].id, platform.posts[1].id);
  EXPECT_NE(platform.posts[0].id, platform.posts[2].id);
  EXPECT_EQ(platform.posts[0].id, NotificationService::notification_id("order:12"));
  EXPECT_EQ(platform.posts[1].body, "Order #12 ready");
  // The payload recorded for the third post is its tag, so emitting it back shows the round trip.
  emit platform.tapped(platform.posts[2].payload);
  EXPECT_EQ(taps, QStringList{"round:4"});

  service.rename("Orders");
  service.rename(QString::fromUtf8("الطلبات"));
  // The first entry comes from initialize in the constructor; renaming to the same "Orders" added
  // nothing.
  EXPECT_EQ(platform.channels, (QStringList{"Orders", QString::fromUtf8("الطلبات")}));

  // Without notifications on the platform nothing is shown and nothing fails.
  frame::Notifications none;
  // The null tap action is allowed: the constructor then makes no connection.
  NotificationService silent(none, "Orders", nullptr);
  silent.post("New online order", "order:13");
}

}  // namespace
}  // namespace velto::ui::watch::notification_service_test
