// The codecs of the cloud records of the sales (the summaries and pages of them) and their refunds,
// compiled here once (their headers declare them extern). The codecs are spread over several files,
// each of them well under a gigabyte to compile.
#include "api/error_body.h"
#include "api/models/orders.h"
#include "api/models/refunds.h"

VELTO_JSON_CODEC(velto::api::PaymentLeg);
VELTO_JSON_CODEC(velto::api::Order);
VELTO_JSON_CODEC(velto::api::OrderSummary);
VELTO_JSON_CODEC(velto::api::PaginatedOrders);
VELTO_JSON_CODEC(velto::api::RefundLine);
VELTO_JSON_CODEC(velto::api::RefundFull);
VELTO_JSON_CODEC(velto::api::OrderRefunds);

// The checks of the tables that the formats fix (their headers keep the tables alone).
namespace velto::api {  // api/error_body.h
static_assert(json::field_count<ErrorBody>() == 7);
static_assert(json::keys_in_byte_order<ErrorBody>());
}  // namespace velto::api
namespace velto::api {  // api/models/orders.h
static_assert(json::keys_in_byte_order<PaymentLeg>());
static_assert(json::field_count<Order>() == 68);
static_assert(json::keys_in_byte_order<Order>());
static_assert(json::field_count<OrderItemAddon>() == 10 && json::keys_in_byte_order<OrderItemAddon>());
static_assert(json::field_count<OrderItemOptional>() == 11 && json::keys_in_byte_order<OrderItemOptional>());
static_assert(json::field_count<OrderItemFull>() == 30);
static_assert(json::field_count<OrderDeal>() == 8 && json::keys_in_byte_order<OrderDeal>());
static_assert(json::field_count<OrderDeliveryInfo>() == 12 && json::keys_in_byte_order<OrderDeliveryInfo>());
static_assert(json::field_count<OrderFull>() == 73);
static_assert(json::field_count<OrderSummary>() == 15);
static_assert(json::keys_in_byte_order<OrderSummary>());
static_assert(json::keys_in_byte_order<PaginatedOrders>());
}  // namespace velto::api
namespace velto::api {  // api/models/refunds.h
static_assert(json::keys_in_byte_order<RefundLine>());
static_assert(json::field_count<RefundFull>() == 18);
static_assert(json::field_count<OrderRefunds>() == 8);
}  // namespace velto::api
