#!/usr/bin/env bash
# The 3-D view's page in headless Chromium (tests/batch/view_in_browser.py);
# skipped (77) without chromium.
# usage: view_in_browser.sh KOVALEN_BATCH [KOVALEN87]
set -euo pipefail
exec python3 "$(dirname "$0")/view_in_browser.py" "$1"
