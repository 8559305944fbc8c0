/*
 * Gives out claims on one shared dimming and carries a closing owner's level to the next owner.
 * Two process-wide variables link the claims: the count of unreleased owners and a non-owning
 * pointer to the last released one. claim reads that pointer, release sets it, dispose and
 * supersede clear it.
 */
#include "design_system/scrim_claim.h"

#include <algorithm>

namespace velto::ui {

namespace {
int g_active_owners = 0;
ScrimClaim* g_hand_off = nullptr;
}  // namespace

ScrimClaim::ScrimClaim(bool owns, double start_level, QObject* parent)
    : QObject(parent), owns_(owns), start_level_(start_level) {}

ScrimClaim::~ScrimClaim() { dispose(); }

ScrimClaim* ScrimClaim::claim(QObject* parent) {
  if (g_active_owners > 0) return new ScrimClaim(false, 0, parent);
  ++g_active_owners;
  double start = 0;
  if (ScrimClaim* previous = g_hand_off) {
    start = previous->reports_level_ ? previous->level_ : 0;
    previous->supersede();
  }
  // setLevel stores what it is given; the range is enforced only here, so 1.4 starts the next
  // owner at 1.
  return new ScrimClaim(true, std::clamp(start, 0.0, 1.0), parent);
}

void ScrimClaim::setLevel(double v) {
  if (reports_level_ && v == level_) return;
  level_ = v;
  reports_level_ = true;
  emit levelChanged();
}

void ScrimClaim::release() {
  if (released_) return;
  released_ = true;
  if (owns_) {
    g_active_owners = std::max(0, g_active_owners - 1);
    if (!disposed_ && !superseded_) g_hand_off = this;
  }
  emit releasedChanged();
}

void ScrimClaim::dispose() {
  // Releasing may put this claim in the hand-off slot, so the slot is cleared afterwards. The
  // destructor comes through here too, which keeps the slot from pointing at a deleted claim.
  release();
  if (disposed_) return;
  disposed_ = true;
  if (g_hand_off == this) g_hand_off = nullptr;
  emit releasedChanged();
}

void ScrimClaim::supersede() {
  if (g_hand_off == this) g_hand_off = nullptr;
  if (disposed_ || superseded_) return;
  superseded_ = true;
  emit supersededChanged();
}

int ScrimClaim::activeOwners() { return g_active_owners; }

const ScrimClaim* ScrimClaim::handOff() { return g_hand_off; }

}  // namespace velto::ui
