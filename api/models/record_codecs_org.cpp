// The codecs of the cloud records of the organisation: staff and their rights, branches, devices,
// the menu, discounts, payment methods and sync, compiled here once (their headers declare them
// extern). The codecs are spread over several files, each of them well under a gigabyte to compile.
#include "api/models/authz_snapshot.h"
#include "api/models/branches.h"
#include "api/models/devices.h"
#include "api/models/discounts.h"
#include "api/models/menu.h"
#include "api/models/menu_images.h"
#include "api/models/payment_methods.h"
#include "api/models/push_tokens.h"
#include "api/models/review_flags.h"
#include "api/models/staff.h"
#include "api/models/station_routes.h"
#include "api/models/sync.h"

VELTO_JSON_CODEC(velto::api::OrgPolicy);
VELTO_JSON_CODEC(velto::api::EffectiveSet);
VELTO_JSON_CODEC(velto::api::SnapshotUser);
VELTO_JSON_CODEC(velto::api::SnapshotBody);
VELTO_JSON_CODEC(velto::api::SignedSnapshot);
VELTO_JSON_CODEC(velto::api::Branch);
VELTO_JSON_CODEC(velto::api::RegisterDeviceRequest);
VELTO_JSON_CODEC(velto::api::Device);
VELTO_JSON_CODEC(velto::api::ActivateDeviceRequest);
VELTO_JSON_CODEC(velto::api::PushTokenRegister);
VELTO_JSON_CODEC(velto::api::PushTokenWithdraw);
VELTO_JSON_CODEC(velto::api::Discount);
VELTO_JSON_CODEC(velto::api::Category);
VELTO_JSON_CODEC(velto::api::VariantRef);
VELTO_JSON_CODEC(velto::api::VariantSet);
VELTO_JSON_CODEC(velto::api::ProcessingGroupRef);
VELTO_JSON_CODEC(velto::api::ReadyGroupRef);
VELTO_JSON_CODEC(velto::api::OrgPaymentMethod);
VELTO_JSON_CODEC(velto::api::CachedFlag);
VELTO_JSON_CODEC(velto::api::UserPublic);
VELTO_JSON_CODEC(velto::api::TaxPolicyPublic);
VELTO_JSON_CODEC(velto::api::OfflineTellerCredential);
VELTO_JSON_CODEC(velto::api::OfflineAuthBundle);
VELTO_JSON_CODEC(velto::api::UserPermissionItem);
VELTO_JSON_CODEC(velto::api::LimitsView);
VELTO_JSON_CODEC(velto::api::Limits);
VELTO_JSON_CODEC(velto::api::AuthPermissionsResponse);
VELTO_JSON_CODEC(velto::api::MyAuthz);
VELTO_JSON_CODEC(velto::api::CategoryRoute);
VELTO_JSON_CODEC(velto::api::ItemRoute);
VELTO_JSON_CODEC(velto::api::StationRoutes);
VELTO_JSON_CODEC(velto::api::TypeChecksum);
VELTO_JSON_CODEC(velto::api::PullChange);
VELTO_JSON_CODEC(velto::api::LedgerWindow);
VELTO_JSON_CODEC(velto::api::SnapshotCursor);
VELTO_JSON_CODEC(velto::api::AssetBundleRef);
VELTO_JSON_CODEC(velto::api::PullResponse);

// The checks of the tables that the formats fix (their headers keep the tables alone).
namespace velto::api {  // api/models/branches.h
static_assert(json::field_count<Branch>() == 26);
static_assert(json::keys_in_byte_order<Branch>());
}  // namespace velto::api
namespace velto::api {  // api/models/devices.h
static_assert(json::keys_in_byte_order<RegisterDeviceRequest>());
static_assert(json::keys_in_byte_order<PushTokenRegister>());
static_assert(json::keys_in_byte_order<PushTokenWithdraw>());
static_assert(json::keys_in_byte_order<Device>());
}  // namespace velto::api
namespace velto::api {  // api/models/discounts.h
static_assert(json::field_count<Discount>() == 10);
static_assert(json::keys_in_byte_order<Discount>());
}  // namespace velto::api
namespace velto::api {  // api/models/menu.h
static_assert(json::field_count<Category>() == 11);
static_assert(json::keys_in_byte_order<Category>());
}  // namespace velto::api
namespace velto::api {  // api/models/menu_images.h
static_assert(json::keys_in_byte_order<VariantRef>());
static_assert(json::keys_in_byte_order<VariantSet>());
}  // namespace velto::api
namespace velto::api {  // api/models/payment_methods.h
static_assert(json::field_count<OrgPaymentMethod>() == 11);
static_assert(json::keys_in_byte_order<OrgPaymentMethod>());
}  // namespace velto::api
namespace velto::api {  // api/models/staff.h
static_assert(json::field_count<UserPublic>() == 8);
static_assert(json::keys_in_byte_order<UserPublic>());
static_assert(json::keys_in_byte_order<TaxPolicyPublic>());
static_assert(json::keys_in_byte_order<OfflineTellerCredential>());
static_assert(json::keys_in_byte_order<OfflineAuthBundle>());
static_assert(json::keys_in_byte_order<UserPermissionItem>());
static_assert(json::keys_in_byte_order<LimitsView>());
static_assert(json::field_count<MyAuthz>() == 11);
static_assert(json::keys_in_byte_order<MyAuthz>());
}  // namespace velto::api
