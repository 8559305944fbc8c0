// The real-core harness of the screens' tests: libvelto_core.so of the build tree started through
// the bridge on a store in a temporary folder, aimed at a FakeCloud (testing/fake_cloud.h) on
// 127.0.0.1, and a teller signed in through the bridge (login, a PIN for the branch) with the
// service's sign-in answered. Each screen issue runs its one real flow on it:
//
//   RealCore real;
//   ASSERT_TRUE(real.start().valid());
//   ASSERT_TRUE(real.sign_in());
//   ASSERT_TRUE(real.serve_menu(R"([{"id": ..., "name": "Drinks", ...}])"));  // categories
//   auto listed = wait(api::list_categories(real.core()));
//
// Only where the core is built (VELTO_CORE_LIBRARY_PATH). One at a time: it owns the bridge.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "core_bridge/call.h"
#include "testing/fake_cloud.h"
#include "testing/generated_catalog.h"

namespace velto::ui::testing {

class RealCore {
 public:
  // The organisation, branch and teller the service answers with.
  static constexpr const char* kOrg = "0b4f6d2e-1c3a-4e5f-8a9b-0c1d2e3f4a5b";
  static constexpr const char* kBranch = "1c5a7e3f-2d4b-4f60-9bac-1d2e3f4a5b6c";
  static constexpr const char* kTeller = "2d6b8f40-3e5c-4071-8cbd-2e3f4a5b6c7d";

  RealCore();
  ~RealCore();

  // Initialises the bridge on the real library and starts the core in `locale` (its handle;
  // invalid when it did not start).
  core_bridge::CoreHandle start(const QString& locale = QStringLiteral("en"));
  const core_bridge::CoreHandle& core() const { return core_; }
  velto::testing::FakeCloud& cloud() { return *cloud_; }
  QString path(const QString& name) const { return dir_.filePath(name); }

  // Signs "Mona" in through the bridge with a PIN for the branch, in `role` (a teller unless
  // told) with the service's `grants` (a JSON list of {resource, action, granted}; none unless
  // told); true when signed in. A grant names the permission pair an act is gated on, not the
  // act: a sale's void is "orders"/"delete" (kVoidGrant), never "orders"/"void"; a bill's void and
  // its lines' are "open_tickets"/"delete" (kBillVoidGrant).
  static constexpr const char* kVoidGrant = R"({"resource":"orders","action":"delete","granted":true})";
  static constexpr const char* kBillVoidGrant = R"({"resource":"open_tickets","action":"delete","granted":true})";
  bool sign_in(const std::string& role = "teller", const std::string& grants = "[]");
  // Scripts the service's answer to a sign-in (PIN or e-mail) for "Mona" in `role`, with her
  // organisation and no permissions: what sign_in sends, for a screen that signs in itself.
  void serve_sign_in(const std::string& role);
  // Serves `categories` (the service's JSON list) as the menu's categories, the rest of the menu
  // empty, and fetches the catalog through the bridge (refresh_catalog); true when fetched.
  bool serve_menu(const std::string& categories);
  // Stops the service stand-in: every later request finds nothing listening (the terminal is
  // offline). `cloud()` must not be used after it.
  void stop_cloud() { cloud_.reset(); }
  // Serves a generated catalog (testing/generated_catalog.h) as the whole menu and fetches it
  // through the bridge; true when fetched.
  bool serve_catalog(const velto::testing::GeneratedCatalog& catalog);
  // The text form of the last refused sign-in or fetch (for a test's failure message).
  const QString& last_error() const { return last_error_; }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<velto::testing::FakeCloud> cloud_;
  core_bridge::CoreHandle core_;
  QString last_error_;
};

// Runs the event loop until `done` holds, at most 30 s (the real core answers from its own threads);
// whether it holds then.
bool settle_until(const std::function<bool()>& done);
// Whether `text` holds a letter of the Arabic block (a text shown in Arabic, not the English fallback).
bool has_arabic(const QString& text);

}  // namespace velto::ui::testing
