# Sourced by scripts/test.sh: makes the browser end-to-end tests runnable. Installs npm when the
# nodejs package did not bring it, and the test's npm packages (playwright-core, from the lock
# file; no browser is downloaded: the tests use Debian's Chromium). Quick when already done.
web_setup() {
  local root e2e
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  e2e="$root/tests/web-e2e"
  if ! command -v npm >/dev/null 2>&1; then
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm
  fi
  if [ ! -f "$e2e/node_modules/playwright-core/package.json" ] ||
     [ "$e2e/package-lock.json" -nt "$e2e/node_modules/.package-lock.json" ]; then
    (cd "$e2e" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}
web_setup
unset -f web_setup
