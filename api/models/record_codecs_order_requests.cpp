// The codecs of the cloud records of the requests that make, settle, void and refund a sale, and
// the queued commands, compiled here once (their headers declare them extern). The codecs are
// spread over several files, each of them well under a gigabyte to compile.
#include "api/models/order_requests.h"
#include "api/models/queued_commands.h"

VELTO_JSON_CODEC(velto::api::PaymentSplitInput);
VELTO_JSON_CODEC(velto::api::ApprovalView);
VELTO_JSON_CODEC(velto::api::ReplayApproval);
VELTO_JSON_CODEC(velto::api::LoyaltyRedemptionInput);
VELTO_JSON_CODEC(velto::api::DealLineInput);
VELTO_JSON_CODEC(velto::api::DealApplicationInput);
VELTO_JSON_CODEC(velto::api::AddonInput);
VELTO_JSON_CODEC(velto::api::StaffDrinkLine);
VELTO_JSON_CODEC(velto::api::ComboPickInput);
VELTO_JSON_CODEC(velto::api::ComboInput);
VELTO_JSON_CODEC(velto::api::OrderItemInput);
VELTO_JSON_CODEC(velto::api::CreateOrderRequest);
VELTO_JSON_CODEC(velto::api::SettleOpenTicketRequest);
VELTO_JSON_CODEC(velto::api::VoidOrderRequest);
VELTO_JSON_CODEC(velto::api::RefundLineInput);
VELTO_JSON_CODEC(velto::api::CreateRefundRequest);
VELTO_JSON_CODEC(velto::api::OrderDeviceStamp);
VELTO_JSON_CODEC(velto::api::CheckoutCommand);
VELTO_JSON_CODEC(velto::api::VoidOrderCommand);
VELTO_JSON_CODEC(velto::api::RefundOrderCommand);
VELTO_JSON_CODEC(velto::api::OpenTillCommand);
VELTO_JSON_CODEC(velto::api::CloseTillCommand);
VELTO_JSON_CODEC(velto::api::CashMovementCommand);

// The checks of the tables that the formats fix (their headers keep the tables alone).
namespace velto::api {  // api/models/order_requests.h
static_assert(json::keys_in_byte_order<ReplayApproval>());
static_assert(json::keys_in_byte_order<LoyaltyRedemptionInput>());
static_assert(json::keys_in_byte_order<DealLineInput>());
static_assert(json::keys_in_byte_order<DealApplicationInput>());
static_assert(json::field_count<CreateOrderRequest>() == 36);
static_assert(json::keys_in_byte_order<CreateOrderRequest>());
static_assert(json::field_count<SettleOpenTicketRequest>() == 22);
static_assert(json::keys_in_byte_order<SettleOpenTicketRequest>());
static_assert(json::keys_in_byte_order<VoidOrderRequest>());
static_assert(json::field_count<CreateRefundRequest>() == 11);
static_assert(json::keys_in_byte_order<CreateRefundRequest>());
}  // namespace velto::api
