// The codecs of the cloud records, compiled here once (their headers declare them extern).
#include "api/models/authz_snapshot.h"
#include "api/models/bookings.h"
#include "api/models/branches.h"
#include "api/models/customers.h"
#include "api/models/delivery.h"
#include "api/models/devices.h"
#include "api/models/discounts.h"
#include "api/models/floor_commands.h"
#include "api/models/kitchen.h"
#include "api/models/kitchen_tickets.h"
#include "api/models/loyalty.h"
#include "api/models/menu.h"
#include "api/models/menu_images.h"
#include "api/models/metrics.h"
#include "api/models/order_requests.h"
#include "api/models/orders.h"
#include "api/models/payment_methods.h"
#include "api/models/push_tokens.h"
#include "api/models/queued_commands.h"
#include "api/models/receipts.h"
#include "api/models/refunds.h"
#include "api/models/review_flags.h"
#include "api/models/staff.h"
#include "api/models/station_routes.h"
#include "api/models/sync.h"
#include "api/models/tables.h"
#include "api/models/ticket_requests.h"
#include "api/models/tickets.h"
#include "api/models/till_requests.h"
#include "api/models/tills.h"
#include "api/error_body.h"

// Two passes run over the same record types, first at global scope and then inside the namespace.
// The first expands one codec line per record, in this one translation unit, so code that sees
// just the extern declarations has a definition to link against. The second is made of static
// assertions, which cost nothing at run time: they stop the build when a record's field table no
// longer has the expected number of entries or the expected key order. The passes do not cover the
// same set, so a codec line does not imply a check, and a record can be checked for count, for
// order or for both.
VELTO_JSON_CODEC(velto::api::OrgPolicy);
VELTO_JSON_CODEC(velto::api::EffectiveSet);
VELTO_JSON_CODEC(velto::api::SnapshotUser);
VELTO_JSON_CODEC(velto::api::SnapshotBody);
VELTO_JSON_CODEC(velto::api::SignedSnapshot);
// The codec lines sit outside the namespace, so they spell out velto::api in full. The assertions
// further down reopen it and use the short name of the same type.
VELTO_JSON_CODEC(velto::api::BookingView);
VELTO_JSON_CODEC(velto::api::Branch);
VELTO_JSON_CODEC(velto::api::CustomerAddress);
VELTO_JSON_CODEC(velto::api::DeliveryOrder);
VELTO_JSON_CODEC(velto::api::FinalizeResponse);
VELTO_JSON_CODEC(velto::api::BranchDeliverySettings);
VELTO_JSON_CODEC(velto::api::RegisterDeviceRequest);
VELTO_JSON_CODEC(velto::api::Device);
VELTO_JSON_CODEC(velto::api::ActivateDeviceRequest);
VELTO_JSON_CODEC(velto::api::PushTokenRegister);
VELTO_JSON_CODEC(velto::api::PushTokenWithdraw);
VELTO_JSON_CODEC(velto::api::Discount);
// From this record through RoutingModeRequest, none of the assertions below names the type. A
// field added to or moved within one of these tables is therefore not noticed here, and its effect
// on stored or sent data has to be weighed by hand.
VELTO_JSON_CODEC(velto::api::BumpCommand);
VELTO_JSON_CODEC(velto::api::SwapCommand);
VELTO_JSON_CODEC(velto::api::TableStateCommand);
VELTO_JSON_CODEC(velto::api::TransferOpCommand);
VELTO_JSON_CODEC(velto::api::AddRoundCommand);
VELTO_JSON_CODEC(velto::api::FireTicketCommand);
VELTO_JSON_CODEC(velto::api::VoidTicketCommand);
VELTO_JSON_CODEC(velto::api::SettleTicketCommand);
VELTO_JSON_CODEC(velto::api::VoidTicketLineCommand);
VELTO_JSON_CODEC(velto::api::SeatBookingCommand);
VELTO_JSON_CODEC(velto::api::NoShowBookingCommand);
VELTO_JSON_CODEC(velto::api::CreateTransferRequest);
VELTO_JSON_CODEC(velto::api::CreateTransferCommand);
VELTO_JSON_CODEC(velto::api::RoutingModeResponse);
VELTO_JSON_CODEC(velto::api::RoutingModeRequest);
VELTO_JSON_CODEC(velto::api::KitchenStation);
VELTO_JSON_CODEC(velto::api::KitchenTicketView);
VELTO_JSON_CODEC(velto::api::AwardRequest);
VELTO_JSON_CODEC(velto::api::RewardItem);
VELTO_JSON_CODEC(velto::api::LedgerEntry);
VELTO_JSON_CODEC(velto::api::MemberView);
VELTO_JSON_CODEC(velto::api::AwardResult);
VELTO_JSON_CODEC(velto::api::LoyaltySettings);
VELTO_JSON_CODEC(velto::api::LoyaltyLookupRequest);
VELTO_JSON_CODEC(velto::api::ScanResult);
VELTO_JSON_CODEC(velto::api::Category);
VELTO_JSON_CODEC(velto::api::VariantRef);
VELTO_JSON_CODEC(velto::api::VariantSet);
VELTO_JSON_CODEC(velto::api::ProcessingGroupRef);
VELTO_JSON_CODEC(velto::api::ReadyGroupRef);
VELTO_JSON_CODEC(velto::api::PosMetricsHour);
VELTO_JSON_CODEC(velto::api::PosMetricsItem);
VELTO_JSON_CODEC(velto::api::PosMetricsTender);
VELTO_JSON_CODEC(velto::api::PosMetricsReport);
// A codec line is needed for the small input records as well as for the requests. Each type whose
// codec is declared extern needs its own definition, and a line for one record does not stand in
// for a line for another.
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
VELTO_JSON_CODEC(velto::api::PaymentLeg);
VELTO_JSON_CODEC(velto::api::Order);
VELTO_JSON_CODEC(velto::api::OrderItemAddon);
VELTO_JSON_CODEC(velto::api::OrderItemOptional);
VELTO_JSON_CODEC(velto::api::OrderItemFull);
VELTO_JSON_CODEC(velto::api::OrderDealLine);
VELTO_JSON_CODEC(velto::api::OrderDeal);
VELTO_JSON_CODEC(velto::api::OrderDeliveryInfo);
VELTO_JSON_CODEC(velto::api::OrderFull);
VELTO_JSON_CODEC(velto::api::OrderSummary);
VELTO_JSON_CODEC(velto::api::PaginatedOrders);
VELTO_JSON_CODEC(velto::api::OrgPaymentMethod);
// This run, through CashMovementCommand, again has codecs but no assertion below. A check on a
// similarly named request does not carry over: VoidOrderRequest has its key order asserted, while
// VoidOrderCommand has neither its order nor its count asserted.
VELTO_JSON_CODEC(velto::api::OrderDeviceStamp);
VELTO_JSON_CODEC(velto::api::CheckoutCommand);
VELTO_JSON_CODEC(velto::api::VoidOrderCommand);
VELTO_JSON_CODEC(velto::api::RefundOrderCommand);
VELTO_JSON_CODEC(velto::api::OpenTillCommand);
VELTO_JSON_CODEC(velto::api::CloseTillCommand);
VELTO_JSON_CODEC(velto::api::CashMovementCommand);
VELTO_JSON_CODEC(velto::api::ReceiptModifierView);
VELTO_JSON_CODEC(velto::api::ReceiptPartView);
VELTO_JSON_CODEC(velto::api::ReceiptLineView);
VELTO_JSON_CODEC(velto::api::ReceiptDealView);
VELTO_JSON_CODEC(velto::api::ReceiptPaymentView);
VELTO_JSON_CODEC(velto::api::ReceiptView);
VELTO_JSON_CODEC(velto::api::RefundLine);
VELTO_JSON_CODEC(velto::api::RefundFull);
VELTO_JSON_CODEC(velto::api::OrderRefunds);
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
// The routing and pull records, from here through PullResponse, have no count or order assertion
// below, so changes to their tables pass this file without a compile error.
VELTO_JSON_CODEC(velto::api::CategoryRoute);
VELTO_JSON_CODEC(velto::api::ItemRoute);
VELTO_JSON_CODEC(velto::api::StationRoutes);
VELTO_JSON_CODEC(velto::api::TypeChecksum);
VELTO_JSON_CODEC(velto::api::PullChange);
VELTO_JSON_CODEC(velto::api::LedgerWindow);
VELTO_JSON_CODEC(velto::api::SnapshotCursor);
VELTO_JSON_CODEC(velto::api::AssetBundleRef);
VELTO_JSON_CODEC(velto::api::PullResponse);
VELTO_JSON_CODEC(velto::api::TableSitting);
VELTO_JSON_CODEC(velto::api::TableHistory);
VELTO_JSON_CODEC(velto::api::CreateOpenTicketRequest);
VELTO_JSON_CODEC(velto::api::AddRoundRequest);
VELTO_JSON_CODEC(velto::api::VoidOpenTicketRequest);
VELTO_JSON_CODEC(velto::api::TicketBill);
VELTO_JSON_CODEC(velto::api::OpenTicketItemView);
VELTO_JSON_CODEC(velto::api::KitchenTicketItemView);
VELTO_JSON_CODEC(velto::api::OpenTicketView);
VELTO_JSON_CODEC(velto::api::ReconciliationInput);
VELTO_JSON_CODEC(velto::api::CloseTillRequest);
VELTO_JSON_CODEC(velto::api::ForceCloseTillRequest);
VELTO_JSON_CODEC(velto::api::CashMovementRequest);
VELTO_JSON_CODEC(velto::api::OpenTillRequest);
VELTO_JSON_CODEC(velto::api::Till);
VELTO_JSON_CODEC(velto::api::PaginatedTills);
VELTO_JSON_CODEC(velto::api::TillRecord);
VELTO_JSON_CODEC(velto::api::TillBrief);
VELTO_JSON_CODEC(velto::api::LoginOpenTill);
VELTO_JSON_CODEC(velto::api::PaymentSummaryRow);
VELTO_JSON_CODEC(velto::api::CashMovementSummaryRow);
VELTO_JSON_CODEC(velto::api::TillReconciliationLine);
VELTO_JSON_CODEC(velto::api::OrderNumberRange);
VELTO_JSON_CODEC(velto::api::TillSpotView);
VELTO_JSON_CODEC(velto::api::TillReportResponse);
VELTO_JSON_CODEC(velto::api::LastTillWarning);
VELTO_JSON_CODEC(velto::api::CloseTillResponse);
VELTO_JSON_CODEC(velto::api::OpenBillsNotice);
// Each type is listed once in the codec lines. When adding a record, add one line and keep it
// unique, since a second definition of the same codec would break the one-definition rule.
VELTO_JSON_CODEC(velto::api::TillPreFill);

// The checks of the tables that the formats fix (their headers keep the tables alone).
namespace velto::api {  // api/error_body.h
// The number is a literal on purpose, since a value computed from the table would agree with any
// table. With an eighth field the test becomes 8 == 7 and the build stops, so the number should
// change only together with the format. ErrorBody is checked here although it has no codec line
// above.
static_assert(json::field_count<ErrorBody>() == 7);
// Byte order is not dictionary order. In ASCII, '_' is 0x5F and the lowercase letters start at
// 0x61, so a key such as "till_id" comes before "tills", and digits and capitals come before both
// '_' and lowercase letters. Place a new key by comparing bytes, not by meaning or by the order in
// which fields were added.
static_assert(json::keys_in_byte_order<ErrorBody>());
}  // namespace velto::api
namespace velto::api {  // api/models/bookings.h
// The count and the order check cover each other's gaps. Replacing one field with another leaves
// the count at 29, and a new field put in its sorted place leaves the order intact but makes the
// count 30.
static_assert(json::field_count<BookingView>() == 29);
static_assert(json::keys_in_byte_order<BookingView>());
}  // namespace velto::api
namespace velto::api {  // api/models/branches.h
static_assert(json::field_count<Branch>() == 26);
static_assert(json::keys_in_byte_order<Branch>());
}  // namespace velto::api
namespace velto::api {  // api/models/customers.h
// Both conditions share one assertion, so a failure can come from either half. The && tests the
// count first: with an eighteenth field, 18 == 17 is already false and the order is not evaluated
// until the number is right.
static_assert(json::field_count<CustomerAddress>() == 17 && json::keys_in_byte_order<CustomerAddress>());
}  // namespace velto::api
namespace velto::api {  // api/models/delivery.h
static_assert(json::field_count<DeliveryOrder>() == 53 && json::keys_in_byte_order<DeliveryOrder>());
static_assert(json::field_count<BranchDeliverySettings>() == 29 && json::keys_in_byte_order<BranchDeliverySettings>());
}  // namespace velto::api
namespace velto::api {  // api/models/devices.h
// Only the key order is fixed for the four records of this block. A new field compiles as long as
// it stands in its sorted place, so an addition here raises no error that would prompt a look at
// the other side of the format.
static_assert(json::keys_in_byte_order<RegisterDeviceRequest>());
static_assert(json::keys_in_byte_order<PushTokenRegister>());
static_assert(json::keys_in_byte_order<PushTokenWithdraw>());
static_assert(json::keys_in_byte_order<Device>());
}  // namespace velto::api
namespace velto::api {  // api/models/discounts.h
static_assert(json::field_count<Discount>() == 10);
static_assert(json::keys_in_byte_order<Discount>());
}  // namespace velto::api
namespace velto::api {  // api/models/kitchen.h
static_assert(json::field_count<KitchenStation>() == 13);
static_assert(json::keys_in_byte_order<KitchenStation>());
}  // namespace velto::api
namespace velto::api {  // api/models/kitchen_tickets.h
static_assert(json::field_count<KitchenTicketView>() == 12);
static_assert(json::keys_in_byte_order<KitchenTicketView>());
}  // namespace velto::api
namespace velto::api {  // api/models/loyalty.h
static_assert(json::field_count<AwardRequest>() == 7);
static_assert(json::keys_in_byte_order<AwardRequest>());
// RewardItem has the same count as AwardRequest above, 7, but the two numbers are independent.
// Update the one whose table changed and leave the other alone.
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
// For this record the count alone is asserted, unlike the other loyalty records here, whose key
// order is checked. A passing build says nothing about the order of its keys.
static_assert(json::field_count<ScanResult>() == 6);
}  // namespace velto::api
namespace velto::api {  // api/models/menu.h
static_assert(json::field_count<Category>() == 11);
static_assert(json::keys_in_byte_order<Category>());
}  // namespace velto::api
namespace velto::api {  // api/models/menu_images.h
static_assert(json::keys_in_byte_order<VariantRef>());
static_assert(json::keys_in_byte_order<VariantSet>());
}  // namespace velto::api
namespace velto::api {  // api/models/metrics.h
static_assert(json::keys_in_byte_order<PosMetricsHour>());
static_assert(json::keys_in_byte_order<PosMetricsItem>());
static_assert(json::keys_in_byte_order<PosMetricsTender>());
// The report has its count fixed as well as its order, while the three row records above it have
// only their order checked. A field added to a row does not alter the 19 here, which is about the
// report's own table.
static_assert(json::field_count<PosMetricsReport>() == 19);
static_assert(json::keys_in_byte_order<PosMetricsReport>());
}  // namespace velto::api
namespace velto::api {  // api/models/order_requests.h
static_assert(json::keys_in_byte_order<ReplayApproval>());
static_assert(json::keys_in_byte_order<LoyaltyRedemptionInput>());
static_assert(json::keys_in_byte_order<DealLineInput>());
static_assert(json::keys_in_byte_order<DealApplicationInput>());
// Both large request records in this block are pinned by count and by order, but separately. A
// field that belongs in both must be added to both tables, turning 36 into 37 here and 22 into 23
// for SettleOpenTicketRequest; nothing in these checks ties one to the other.
static_assert(json::field_count<CreateOrderRequest>() == 36);
static_assert(json::keys_in_byte_order<CreateOrderRequest>());
static_assert(json::field_count<SettleOpenTicketRequest>() == 22);
static_assert(json::keys_in_byte_order<SettleOpenTicketRequest>());
static_assert(json::keys_in_byte_order<VoidOrderRequest>());
static_assert(json::field_count<CreateRefundRequest>() == 11);
static_assert(json::keys_in_byte_order<CreateRefundRequest>());
}  // namespace velto::api
namespace velto::api {  // api/models/orders.h
static_assert(json::keys_in_byte_order<PaymentLeg>());
static_assert(json::field_count<Order>() == 68);
static_assert(json::keys_in_byte_order<Order>());
static_assert(json::field_count<OrderItemAddon>() == 10 && json::keys_in_byte_order<OrderItemAddon>());
static_assert(json::field_count<OrderItemOptional>() == 11 && json::keys_in_byte_order<OrderItemOptional>());
// Only the count is asserted here, whereas the addon and optional records just above have their
// order asserted too. Do not take the sorted order of those tables as proven for this one.
static_assert(json::field_count<OrderItemFull>() == 30);
static_assert(json::field_count<OrderDeal>() == 8 && json::keys_in_byte_order<OrderDeal>());
static_assert(json::field_count<OrderDeliveryInfo>() == 12 && json::keys_in_byte_order<OrderDeliveryInfo>());
// Nothing here derives 73 from the 68 of Order, so each literal has to be kept right by itself.
// The key order of OrderFull is not asserted, although that of Order is.
static_assert(json::field_count<OrderFull>() == 73);
static_assert(json::field_count<OrderSummary>() == 15);
static_assert(json::keys_in_byte_order<OrderSummary>());
static_assert(json::keys_in_byte_order<PaginatedOrders>());
}  // namespace velto::api
namespace velto::api {  // api/models/payment_methods.h
static_assert(json::field_count<OrgPaymentMethod>() == 11);
static_assert(json::keys_in_byte_order<OrgPaymentMethod>());
}  // namespace velto::api
namespace velto::api {  // api/models/receipts.h
// This is the sole check for the receipt records: the count of the outer view. The modifier, part,
// line, deal and payment views have codecs above but no assertion, so a change to one of them does
// not show up here.
static_assert(json::field_count<ReceiptView>() == 39);
}  // namespace velto::api
namespace velto::api {  // api/models/refunds.h
static_assert(json::keys_in_byte_order<RefundLine>());
// The checks in this block are split: RefundLine has its order asserted and no count, while
// RefundFull and OrderRefunds have a count and no order.
static_assert(json::field_count<RefundFull>() == 18);
static_assert(json::field_count<OrderRefunds>() == 8);
}  // namespace velto::api
namespace velto::api {  // api/models/staff.h
static_assert(json::field_count<UserPublic>() == 8);
static_assert(json::keys_in_byte_order<UserPublic>());
static_assert(json::keys_in_byte_order<TaxPolicyPublic>());
static_assert(json::keys_in_byte_order<OfflineTellerCredential>());
static_assert(json::keys_in_byte_order<OfflineAuthBundle>());
static_assert(json::keys_in_byte_order<UserPermissionItem>());
static_assert(json::keys_in_byte_order<LimitsView>());
// MyAuthz and UserPublic are the two staff records with a fixed count; the others in this block
// are held to key order alone. Limits and AuthPermissionsResponse have codecs above but no check
// here.
static_assert(json::field_count<MyAuthz>() == 11);
static_assert(json::keys_in_byte_order<MyAuthz>());
}  // namespace velto::api
namespace velto::api {  // api/models/tables.h
static_assert(json::field_count<TableSitting>() == 13);
static_assert(json::keys_in_byte_order<TableSitting>());
static_assert(json::field_count<TableHistory>() == 11);
static_assert(json::keys_in_byte_order<TableHistory>());
}  // namespace velto::api
namespace velto::api {  // api/models/ticket_requests.h
static_assert(json::field_count<CreateOpenTicketRequest>() == 13);
static_assert(json::keys_in_byte_order<CreateOpenTicketRequest>());
// AddRoundRequest is checked for order only, so a correctly placed extra key passes, while the
// same addition to CreateOpenTicketRequest fails at 14 == 13.
static_assert(json::keys_in_byte_order<AddRoundRequest>());
}  // namespace velto::api
namespace velto::api {  // api/models/tickets.h
static_assert(json::field_count<TicketBill>() == 9);
static_assert(json::keys_in_byte_order<TicketBill>());
static_assert(json::field_count<OpenTicketItemView>() == 7);
static_assert(json::keys_in_byte_order<OpenTicketItemView>());
static_assert(json::field_count<KitchenTicketItemView>() == 6);
static_assert(json::keys_in_byte_order<KitchenTicketItemView>());
// Checks on the item views do not reach into this one, nor the other way round. Adding a field to
// OpenTicketItemView trips its own count of 7 and leaves the 27 here true.
static_assert(json::field_count<OpenTicketView>() == 27);
static_assert(json::keys_in_byte_order<OpenTicketView>());
}  // namespace velto::api
namespace velto::api {  // api/models/till_requests.h
static_assert(json::keys_in_byte_order<ReconciliationInput>());
static_assert(json::field_count<CloseTillRequest>() == 7);
static_assert(json::keys_in_byte_order<CloseTillRequest>());
static_assert(json::keys_in_byte_order<ForceCloseTillRequest>());
static_assert(json::field_count<CashMovementRequest>() == 8);
static_assert(json::keys_in_byte_order<CashMovementRequest>());
static_assert(json::field_count<OpenTillRequest>() == 7);
static_assert(json::keys_in_byte_order<OpenTillRequest>());
}  // namespace velto::api
namespace velto::api {  // api/models/tills.h
static_assert(json::field_count<Till>() == 34);
static_assert(json::keys_in_byte_order<Till>());
// The order of this table is not asserted, only its size. Till and TillBrief, on either side, have
// both properties checked.
static_assert(json::field_count<TillRecord>() == 27);
static_assert(json::field_count<TillBrief>() == 11);
static_assert(json::keys_in_byte_order<TillBrief>());
static_assert(json::keys_in_byte_order<LoginOpenTill>());
static_assert(json::keys_in_byte_order<PaymentSummaryRow>());
static_assert(json::keys_in_byte_order<CashMovementSummaryRow>());
static_assert(json::field_count<TillReconciliationLine>() == 12);
static_assert(json::keys_in_byte_order<TillReconciliationLine>());
static_assert(json::field_count<TillSpotView>() == 13);
static_assert(json::keys_in_byte_order<TillSpotView>());
// As with TillRecord, the count is the one property fixed here. Swapping two entries of this table
// keeps it at 39 and compiles, so a reordering has to be noticed by the person making it.
static_assert(json::field_count<TillReportResponse>() == 39);
static_assert(json::keys_in_byte_order<LastTillWarning>());
static_assert(json::field_count<OpenBillsNotice>() == 7);
static_assert(json::keys_in_byte_order<OpenBillsNotice>());
static_assert(json::field_count<TillPreFill>() == 7);
static_assert(json::keys_in_byte_order<TillPreFill>());
}  // namespace velto::api
