// The codecs of the cloud records of tills, their requests and reports, and the day's metrics,
// compiled here once (their headers declare them extern). The codecs are spread over several files,
// each of them well under a gigabyte to compile.
#include "api/models/metrics.h"
#include "api/models/till_requests.h"
#include "api/models/tills.h"

VELTO_JSON_CODEC(velto::api::PosMetricsHour);
VELTO_JSON_CODEC(velto::api::PosMetricsItem);
VELTO_JSON_CODEC(velto::api::PosMetricsTender);
VELTO_JSON_CODEC(velto::api::PosMetricsReport);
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

// The checks of the tables that the formats fix (their headers keep the tables alone).
namespace velto::api {  // api/models/metrics.h
static_assert(json::keys_in_byte_order<PosMetricsHour>());
static_assert(json::keys_in_byte_order<PosMetricsItem>());
static_assert(json::keys_in_byte_order<PosMetricsTender>());
static_assert(json::field_count<PosMetricsReport>() == 19);
static_assert(json::keys_in_byte_order<PosMetricsReport>());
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
static_assert(json::field_count<TillReportResponse>() == 39);
static_assert(json::keys_in_byte_order<LastTillWarning>());
static_assert(json::field_count<OpenBillsNotice>() == 7);
static_assert(json::keys_in_byte_order<OpenBillsNotice>());
static_assert(json::field_count<TillPreFill>() == 7);
static_assert(json::keys_in_byte_order<TillPreFill>());
}  // namespace velto::api
