#!/usr/bin/env bash
# Installs what is missing, checks the sources (format, layers, clang-tidy), builds the program
# three times (plain; with AddressSanitizer and UndefinedBehaviorSanitizer; with ThreadSanitizer
# for the tests that start threads), then, in one session of test servers (an X server and sound
# servers of their own), runs the tests of each build and checks the Debian package. Prints how
# long each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly under_test_servers=--under-test-servers

# $1: the phase's name; the rest: its command. Each phase's time goes to the file that
# VORLIK_TEST_PHASES names, which the part run under the test servers writes to as well.
phase() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    printf '%-16s %4d s\n' "$name" $((SECONDS - start)) >>"$VORLIK_TEST_PHASES"
}

if [[ ${1:-} == "$under_test_servers" ]]; then
    phase tests-plain ctest --preset default
    phase tests-asan ctest --preset asan
    phase tests-tsan ctest --preset tsan
    phase package scripts/check-package.sh
    exit
fi

VORLIK_TEST_PHASES=$(mktemp)
export VORLIK_TEST_PHASES
report() {
    local status=$?
    echo "test: phases (the whole command took $SECONDS s):"
    sed 's/^/    /' "$VORLIK_TEST_PHASES"
    rm -f "$VORLIK_TEST_PHASES"
    ((status == 0)) || echo "test: failed in the phase after the last one above" >&2
}
trap report EXIT

# $1: preset; the rest: options for its configuration.
build() {
    local preset=$1
    shift
    scripts/configure.sh "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"
}

phase set-up scripts/setup.sh test
phase source-checks bash -c \
    "git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror && scripts/check-layers.sh"
# The benchmarks are built in the plain build only, so that they keep compiling; they run by hand.
phase build-plain build default -DVORLIK_BENCH=ON
phase build-asan build asan -DVORLIK_BENCH=OFF
phase build-tsan build tsan
# On its own: even at the idle priority, beside a build it slowed the build by about as much as
# it took, and beside the tests it made the sanitizer builds' synthesizer fall behind.
phase clang-tidy scripts/check-tidy.sh build
# The servers' start and stop are this phase's time less the phases run under them.
phase test-servers scripts/with-test-servers.sh scripts/test.sh "$under_test_servers"
