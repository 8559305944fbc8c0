/*
 * Builds a receipt's printer bytes in three steps: gather labels and options from the store,
 * render them with the receipt to a raster, then encode that raster for the printer's brand. A
 * footer or logo that cannot be read does not stop the receipt: the footer falls back to the
 * thank-you text and the logo is left out.
 */
#include "core/checkout/receipt_bytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/print/receipt_layout.h"
#include "core/print/time_format.h"
#include "core/session/branch_settings.h"
#include "core/session/device_config.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "core/text/locale.h"
#include "rules/text.h"

namespace velto::checkout {

namespace {

// Whether the text holds an Arabic letter (the Arabic block or its presentation forms, in UTF-8).
bool has_arabic_letter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // These lead bytes cover U+0600 to U+06FF. UTF-8 continuation bytes run from 0x80 to 0xBF, so
    // in valid text the match cannot come from the middle of another character.
    if (b >= 0xD8 && b <= 0xDB) return true;
    // Presentation forms take three bytes: second bytes AD to B7 span U+FB40 to U+FDFF, and B9 to
    // BB span U+FE40 to U+FEFF. The length check keeps a text cut off after 0xEF from being read
    // past its end.
    if (b == 0xEF && i + 1 < text.size()) {
      const auto n = static_cast<unsigned char>(text[i + 1]);
      if ((n >= 0xAD && n <= 0xB7) || (n >= 0xB9 && n <= 0xBB)) return true;
    }
  }
  return false;
}

}  // namespace

std::string receipt_footer(store::Store& store, std::string_view language) {
  if (const auto stored = store.kv_get("org_receipt_footer"); stored && *stored) {
    const std::string_view text = rules::trim_white_space(**stored);
    // The organisation's footer is written in one language; an Arabic receipt does not print an
    // English one, it thanks the guest in Arabic.
    if (!text.empty() && (!text::is_arabic_locale(language) || has_arabic_letter(text))) return std::string(text);
  }
  return text::catalog_lookup(language, "receipt.thank_you");
}

std::string receipt_bytes(store::Store& store, std::string_view language, const api::ReceiptView& receipt,
                          std::string_view shop_name, std::string_view currency, print::PrinterBrand brand) {
  const TimeZone zone = print::branch_tz(store);
  const session::DeviceConfig config = session::device_config_load(store);
  print::ReceiptLabels labels = print::receipt_labels(language, receipt.tax_rate, zone);
  if (config.branch_id) labels.business_name = session::business_name(store, *config.branch_id).value_or("");
  labels.shop_name = std::string(shop_name);
  labels.currency = std::string(currency);
  labels.footer = receipt_footer(store, language);
  labels.show_stub = !config.hide_receipt_stub;
  labels.show_promotion = !config.hide_receipt_get_velto;
  std::optional<sqlite::Bytes> logo;
  // Owns the bytes that logo_bytes only points at, so it must stay alive and unchanged until
  // rendering is done.
  if (auto blob = store.blob_get("org_logo_png"); blob && *blob) logo = std::move(**blob);
  // The width used for rendering and the cut used for encoding come from this one value, so both
  // follow the same configured paper.
  const print::Paper paper = print::printer_paper(config.printer_transport, config.printer_paper_dots);
  std::optional<std::span<const std::uint8_t>> logo_bytes;
  if (logo) logo_bytes = std::span<const std::uint8_t>(*logo);
  const print::MonoRaster raster = print::render_receipt_raster(receipt, labels, logo_bytes, paper.width);
  return print::encode_raster(raster, brand, paper.cut);
}

}  // namespace velto::checkout
