#!/usr/bin/env bash
# The second test phase of scripts/test.sh: builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer in ./build-asan (or $VARO_SANITIZE_BUILD_DIR), a Debug build so that
# assertions hold too, and runs the whole suite there. A memory fault, a leak or any undefined
# behaviour fails the test that caused it.
#
# Left to the main build: the fuzz tests (label "fuzz": scripts/fuzz.sh already builds every target
# with both sanitizers, with clang in build-fuzz) and the browser tests (label "browser": under the
# sanitizers the program answers several times slower, and the tests' typing then races it: keys
# typed straight after a select-all were added to the old text instead of replacing it; no
# sanitizer reported anything in them). The benchmarks are not built.
#
# Expects what scripts/test.sh prepares (packages, ODBC drivers, VARO_TEST_PG); run alone after it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARO_SANITIZE_BUILD_DIR:-$root/build-asan}"

# Also during the build: the tests' lists are read by running them (gtest_discover_tests).
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

VARO_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Debug -DVARO_SANITIZE=ON \
  -DVARO_BUILD_BENCH=OFF ${VARO_WERROR:+-DVARO_WERROR="$VARO_WERROR"}
ctest --test-dir "$build" --output-on-failure -j2 -LE '^(browser|fuzz)$' "$@"
