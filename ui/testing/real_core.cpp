/*
 * Runs the real core against a scripted local service and turns each asynchronous bridge call into
 * a blocking one with a plain result. The constructor makes the service, start() points the core
 * at its address and keeps the handle, and the sign-in and menu calls use that handle, so start()
 * has to succeed first. Each of those calls scripts the service's answers before it asks the core
 * to fetch them. The bridge and the core are process-wide, so they are reset both before and after
 * use.
 */
#include "real_core.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"

namespace velto::ui::testing {

using namespace core_bridge;
using velto::testing::Reply;

namespace {

// A token shaped like a signed one: the claims base64url-encoded between two parts nothing checks.
std::string token_for(const std::string& user) {
  // The user goes into the JSON unescaped, so it must hold no quote or backslash; the one caller
  // passes kTeller.
  const QByteArray claims = QByteArray::fromStdString(R"({"sub":")" + user + R"(","exp":1999999999})");
  return "eyJhbGciOiJIUzI1NiJ9." +
         claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString() + ".c2ln";
}

}  // namespace

// Clears whatever an earlier test left running, so that start() can initialise the bridge afresh.
RealCore::RealCore() : cloud_(std::make_unique<velto::testing::FakeCloud>()) {
  VeltoCore::stop();
  CoreBridge::instance().reset_for_testing();
}

// The handle is dropped before the core is stopped, and the bridge is reset only after that. The
// temporary folder is a member, so it is removed after this body, when the core has been stopped.
RealCore::~RealCore() {
  core_.reset();
  VeltoCore::stop();
  CoreBridge::instance().reset_for_testing();
  // The core's connections are gone with it; the service goes last.
  cloud_.reset();
}

CoreHandle RealCore::start(const QString& locale) {
  // A truthy result from init counts as a failure; the caller then gets an invalid handle and
  // core_ stays as it was.
  if (!dir_.isValid() || CoreBridge::instance().init(QStringLiteral(VELTO_CORE_LIBRARY_PATH))) return {};
  VeltoConfig config;
  config.base_url = QString::fromStdString(cloud_->base_url());
  config.environment = QStringLiteral("test");
  config.db_path = dir_.filePath(QStringLiteral("velto.db"));
  config.locale = locale;
  auto made = core_bridge::testing::wait(VeltoCore::start(config));
  if (!made || !made->ok()) return {};
  core_ = made->value();
  return core_;
}

// The token's subject and the user's id are both kTeller, so the two name the same person. This
// only scripts answers; nothing is sent until someone signs in.
void RealCore::serve_sign_in(const std::string& role) {
  const std::string org(kOrg), teller(kTeller);
  cloud_->set_reply("POST", "/auth/login",
                    Reply{.body = R"({"token":")" + token_for(teller) + R"(","user":{"id":")" + teller +
                                  R"(","name":"Mona","role":")" + role + R"(","org_id":")" + org +
                                  R"(","is_active":true},"currency_code":"EGP","tax_rate":14,)"
                                  R"("tax_policy":{"tax_rate":14,"tax_inclusive":true,"service_charge_rate":0,)"
                                  R"("service_charge_taxable":false}})"});
  cloud_->set_reply("GET", "/auth/permissions", Reply{.body = R"({"permissions":[]})"});
}

bool RealCore::sign_in(const std::string& role, const std::string& grants) {
  serve_sign_in(role);
  // Replaces the empty permission list serve_sign_in has just scripted, so it must come after that
  // call and before the login. The grants are pasted in as they are and must form a JSON array: a
  // single kVoidGrant needs "[" and "]" around it.
  cloud_->set_reply("GET", "/auth/permissions", Reply{.body = R"({"permissions":)" + grants + "}"});
  LoginRequest request;
  request.mode = CoreEnums::LoginMode::Pin;
  request.pin = QStringLiteral("1234");
  request.branch_id = QString::fromLatin1(kBranch);
  auto signed_in = core_bridge::testing::wait(api::login(core_, request));
  // Set on success too, where it becomes empty, so the text of an earlier failure does not linger.
  last_error_ = !signed_in                      ? QStringLiteral("no answer")
                : signed_in->error() != nullptr ? signed_in->error()->text_form()
                : signed_in->fault() != nullptr ? signed_in->fault()->message
                                                : QString();
  return signed_in && signed_in->ok();
}

bool RealCore::serve_menu(const std::string& categories) {
  // Answers these paths with empty lists, which also replaces what an earlier serve_catalog set
  // there.
  for (const char* empty : {"/menu-items", "/addon-items", "/payment-methods", "/discounts"}) {
    cloud_->set_reply("GET", empty, Reply{.body = "[]"});
  }
  cloud_->set_reply("GET", "/categories", Reply{.body = categories});
  cloud_->set_reply("GET", "/catalog/sync", Reply{.body = R"({"catalog_revision":1,"items":[]})"});
  auto fetched = core_bridge::testing::wait(api::refresh_catalog(core_));
  last_error_ = !fetched                      ? QStringLiteral("no answer")
                : fetched->error() != nullptr ? fetched->error()->text_form()
                : fetched->fault() != nullptr ? fetched->fault()->message
                                              : QString();
  return fetched && fetched->ok();
}

// Scripts the same six paths as serve_menu, so whichever of the two ran last decides the menu. It
// must not be called after stop_cloud(), which leaves cloud_ null.
bool RealCore::serve_catalog(const velto::testing::GeneratedCatalog& catalog) {
  cloud_->set_reply("GET", "/menu-items", Reply{.body = catalog.menu_items});
  cloud_->set_reply("GET", "/categories", Reply{.body = catalog.categories});
  cloud_->set_reply("GET", "/addon-items", Reply{.body = catalog.addons});
  cloud_->set_reply("GET", "/payment-methods", Reply{.body = catalog.payment_methods});
  cloud_->set_reply("GET", "/discounts", Reply{.body = catalog.discounts});
  cloud_->set_reply("GET", "/catalog/sync", Reply{.body = catalog.unified});
  auto fetched = core_bridge::testing::wait(api::refresh_catalog(core_));
  last_error_ = !fetched                      ? QStringLiteral("no answer")
                : fetched->error() != nullptr ? fetched->error()->text_form()
                : fetched->fault() != nullptr ? fetched->fault()->message
                                              : QString();
  return fetched && fetched->ok();
}

bool settle_until(const std::function<bool()>& done) {
  return ::velto::ui::core_bridge::testing::wait_until(done, 30000);
}

// One UTF-16 unit from U+0600 to U+06FF is enough, so mixed text such as "Table م" passes; empty
// text gives false.
bool has_arabic(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

}  // namespace velto::ui::testing
