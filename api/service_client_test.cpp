#include "api/service_client.h"

#include <gtest/gtest.h>

#include "testing/fake_cloud.h"

namespace velto::api {
namespace {

using testing::Reply;

TEST(ServiceClientTest, CredentialsGoOnlyToTheServicesOrigin) {
  testing::FakeCloud service;
  testing::FakeCloud other;
  service.script("GET", "/me", Reply{.body = "{}"});
  service.script("GET", "/away", Reply{.status = 302, .headers = {{"Location", other.base_url() + "/x"}}});
  other.script("GET", "/x", Reply{.body = "{}"});
  auto http = std::make_shared<const http::Client>();
  ServiceClient client(http, service.base_url() + "/api", {{"X-Staff-Device", "cred"}}, ServiceLimits{});
  EXPECT_TRUE(client.same_origin(service.base_url() + "/other/path"));
  EXPECT_FALSE(client.same_origin(other.base_url() + "/me"));
  EXPECT_FALSE(client.same_origin("not a url"));

  ASSERT_TRUE(client.send({.url = service.base_url() + "/me", .headers = {{"X-Own", "1"}}}, "tok"));
  ASSERT_TRUE(client.send({.url = service.base_url() + "/me", .headers = {{"x-staff-device", "mine"}}}));
  ASSERT_TRUE(client.send({.url = other.base_url() + "/x", .headers = {{"X-Own", "1"}}}, "tok"));
  // A redirect to another origin is not followed: its target is the caller's to judge.
  auto away = client.send({.url = service.base_url() + "/away", .follow_redirects = true}, "tok");
  ASSERT_TRUE(away);
  EXPECT_EQ(away->status, 302);
  EXPECT_EQ(away->redirect_url, other.base_url() + "/x");

  const auto mine = service.requests();
  ASSERT_EQ(mine.size(), 3u);
  ASSERT_EQ(mine[1].headers.size(), mine[0].headers.size() - 2);  // no second X-Staff-Device, no token
  EXPECT_EQ(mine[1].header("x-staff-device"), "mine");
  EXPECT_EQ(mine[0].header("x-staff-device"), "cred");
  EXPECT_EQ(mine[0].header("authorization"), "Bearer tok");
  EXPECT_EQ(mine[0].header("x-own"), "1");
  const auto theirs = other.requests();
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0].header("x-staff-device"), std::nullopt);
  EXPECT_EQ(theirs[0].header("authorization"), std::nullopt);
  EXPECT_EQ(theirs[0].header("x-own"), "1");
}

}  // namespace
}  // namespace velto::api
