#!/usr/bin/env bash
# Makes assets/fonts/PrintSymbols-Bold.ttf: the printed documents' fallback-only face for the marks that
# neither Cairo nor IBM Plex Mono holds (★ ✓ ✗), cut from Debian's DejaVu Sans Bold (fonts-dejavu-core).
# Run once by hand; the result is committed and embedded like the other fonts. Needs python3-fonttools.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
src="${1:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}"
/usr/bin/python3 -m fontTools.subset "$src" --unicodes=U+2605,U+2713,U+2717 --no-hinting --desubroutinize \
  --layout-features='' --name-IDs='*' --output-file="$here/assets/fonts/PrintSymbols-Bold.ttf"
