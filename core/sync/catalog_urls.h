// The files the catalog refresh keeps in its two picture caches.
//
// catalog_image_urls: the `image_url` of every item load_catalog_items gives for `locale`, but
// for items whose synced row carries a picture hash (their picture comes with the asset bundle),
// plus kv "org_logo_url" when set; empty texts left out.
// recipe_animation_urls: the animation URL of every recipe step of those items, made absolute
// against the API base URL when it is not already an http(s) URL; empty ones left out.
//
// Both give none when the items cannot be loaded: the refresh then keeps every cached file
// rather than pruning the cache down to the logo.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/store/store.h"

namespace velto::sync {

std::optional<std::set<std::string>> catalog_image_urls(store::Store& store, std::string_view locale,
                                                        const std::optional<std::string>& branch_id);

std::optional<std::set<std::string>> recipe_animation_urls(store::Store& store, std::string_view locale,
                                                           std::string_view base_url);

}  // namespace velto::sync
