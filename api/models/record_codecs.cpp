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

VELTO_JSON_CODEC(velto::api::OrgPolicy);
VELTO_JSON_CODEC(velto::api::EffectiveSet);
VELTO_JSON_CODEC(velto::api::SnapshotUser);
VELTO_JSON_CODEC(velto::api::SnapshotBody);
VELTO_JSON_CODEC(velto::api::SignedSnapshot);
VELTO_JSON_CODEC(velto::api::BookingView);
VELTO_JSON_CODEC(velto::api::Branch);
VELTO_JSON_CODEC(velto::api::CustomerAddress);
VELTO_JSON_CODEC(velto::api::DeliveryOrder);
VELTO_JSON_CODEC(velto::api::FinalizeResponse);
VELTO_JSON_CODEC(velto::api::BranchDeliverySettings);
VELTO_JSON_CODEC(velto::api::RegisterDeviceRequest);
VELTO_JSON_CODEC(velto::api::Device);
VELTO_JSON_CODEC(velto::api::Discount);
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
VELTO_JSON_CODEC(velto::api::TillPreFill);
