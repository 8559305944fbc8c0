#include "core/checkout/receipt_bytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/print/receipt_layout.h"
#include "core/print/time_format.h"
#include "core/session/device_config.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::checkout {

std::string receipt_footer(store::Store& store, std::string_view language) {
  if (const auto stored = store.kv_get("org_receipt_footer"); stored && *stored) {
    const std::string_view text = rules::trim_white_space(**stored);
    if (!text.empty()) return std::string(text);
  }
  return text::catalog_lookup(language, "receipt.thank_you");
}

std::string receipt_bytes(store::Store& store, std::string_view language, const api::ReceiptView& receipt,
                          std::string_view shop_name, std::string_view currency, print::PrinterBrand brand) {
  const TimeZone zone = print::branch_tz(store);
  const session::DeviceConfig config = session::device_config_load(store);
  print::ReceiptLabels labels = print::receipt_labels(language, receipt.tax_rate, zone);
  labels.shop_name = std::string(shop_name);
  labels.currency = std::string(currency);
  labels.footer = receipt_footer(store, language);
  labels.show_stub = !config.hide_receipt_stub;
  labels.show_promotion = !config.hide_receipt_get_velto;
  std::optional<sqlite::Bytes> logo;
  if (auto blob = store.blob_get("org_logo_png"); blob && *blob) logo = std::move(**blob);
  const print::Paper paper = print::printer_paper(config.printer_transport, config.printer_paper_dots);
  std::optional<std::span<const std::uint8_t>> logo_bytes;
  if (logo) logo_bytes = std::span<const std::uint8_t>(*logo);
  const print::MonoRaster raster = print::render_receipt_raster(receipt, labels, logo_bytes, paper.width);
  return print::encode_raster(raster, brand, paper.cut);
}

}  // namespace velto::checkout
