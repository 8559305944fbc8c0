// The codecs of the cloud records of customers, delivery orders and loyalty, compiled here once
// (their headers declare them extern). The codecs are spread over several files, each of them well
// under a gigabyte to compile.
#include "api/models/customers.h"
#include "api/models/delivery.h"
#include "api/models/loyalty.h"

VELTO_JSON_CODEC(velto::api::CustomerAddress);
VELTO_JSON_CODEC(velto::api::DeliveryOrder);
VELTO_JSON_CODEC(velto::api::FinalizeResponse);
VELTO_JSON_CODEC(velto::api::BranchDeliverySettings);
VELTO_JSON_CODEC(velto::api::AwardRequest);
VELTO_JSON_CODEC(velto::api::RewardItem);
VELTO_JSON_CODEC(velto::api::LedgerEntry);
VELTO_JSON_CODEC(velto::api::MemberView);
VELTO_JSON_CODEC(velto::api::AwardResult);
VELTO_JSON_CODEC(velto::api::LoyaltySettings);
VELTO_JSON_CODEC(velto::api::LoyaltyLookupRequest);
VELTO_JSON_CODEC(velto::api::ScanResult);

// The checks of the tables that the formats fix (their headers keep the tables alone).
namespace velto::api {  // api/models/customers.h
static_assert(json::field_count<CustomerAddress>() == 17 && json::keys_in_byte_order<CustomerAddress>());
}  // namespace velto::api
namespace velto::api {  // api/models/delivery.h
static_assert(json::field_count<DeliveryOrder>() == 53 && json::keys_in_byte_order<DeliveryOrder>());
static_assert(json::field_count<BranchDeliverySettings>() == 29 && json::keys_in_byte_order<BranchDeliverySettings>());
}  // namespace velto::api
namespace velto::api {  // api/models/loyalty.h
static_assert(json::field_count<AwardRequest>() == 7);
static_assert(json::keys_in_byte_order<AwardRequest>());
static_assert(json::field_count<RewardItem>() == 7);
static_assert(json::keys_in_byte_order<RewardItem>());
static_assert(json::field_count<LedgerEntry>() == 15);
static_assert(json::keys_in_byte_order<LedgerEntry>());
static_assert(json::field_count<MemberView>() == 17);
static_assert(json::keys_in_byte_order<MemberView>());
static_assert(json::field_count<AwardResult>() == 4 && json::keys_in_byte_order<AwardResult>());
static_assert(json::field_count<LoyaltySettings>() == 28);
static_assert(json::keys_in_byte_order<LoyaltySettings>());
static_assert(json::keys_in_byte_order<LoyaltyLookupRequest>());
static_assert(json::field_count<ScanResult>() == 6);
}  // namespace velto::api
