#!/usr/bin/env bash
# Builds everything and runs every test: page units, the brix stand-in, native
# units, real windows under Xvfb with a private keyring, the program driven
# through WebDriver, and page flows in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

current="setup"
step() {
  current="$*"
  printf '\n=== %s ===\n' "$*"
}
# A failing step ends the run with a summary line naming it.
trap 'status=$?; if ((status != 0)); then printf "\nTests FAILED in step: %s (exit %d)\n" "$current" "$status"; fi' EXIT

step "Set up (missing packages)"
scripts/setup-deps.sh

step "Typecheck the page, its build configuration and the page flows"
npx --no-install tsc --noEmit -p tsconfig.json
npx --no-install tsc --noEmit -p tsconfig.tools.json

step "Lint every TypeScript and JavaScript file"
npx --no-install eslint --max-warnings 0 .

step "C++ layout (clang-format)"
scripts/check-format.sh

step "Native layers (no folder includes one above it)"
scripts/check-layers.mjs

step "Page unit tests"
TZ=Europe/Prague npx --no-install vitest run

step "brix stand-in tests"
node --test tools/brix-standin/test/

step "Build"
scripts/build.sh

# One by one: the tests share one keyring and one X display.
step "Native tests (Xvfb, private D-Bus session and keyring)"
tests/run-with-keyring.sh tests/with-display.sh ctest --test-dir build --output-on-failure --timeout 300

# The native unit tests again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (only their target, in a build folder of its own).
# Leak reports are off: GLib and GTK keep process-wide caches until exit.
step "Native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHRONODECK_SANITIZE=ON >/dev/null
cmake --build build-sanitize --parallel --target native_tests
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  tests/run-with-keyring.sh tests/with-display.sh build-sanitize/native_tests --gtest_brief=1

if [[ -d tests/integration ]]; then
  step "Program tests (the real binary under Xvfb)"
  tests/run-with-keyring.sh tests/with-display.sh node --test tests/integration/
fi

if [[ -d tests/webdriver ]]; then
  step "The program through WebDriver (real WebKit windows under Xvfb)"
  # One file at a time: the files share one display, its focus and its top edge.
  tests/run-with-keyring.sh tests/with-display.sh node --test --test-concurrency=1 tests/webdriver/
fi

if [[ -f tests/e2e/vitest.config.ts ]]; then
  step "Page flows in headless Chromium"
  npx --no-install vitest run --config tests/e2e/vitest.config.ts
fi

echo
echo "All tests passed."
