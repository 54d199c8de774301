#!/usr/bin/env bash
# Installs what is needed, builds HOF0318 and runs the whole test suite: once
# in a normal debug build and once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each run starts and stops its own throwaway
# PostgreSQL server on loopback.
#   tools/run-tests.sh            both builds
#   tools/run-tests.sh --quick    the normal build only
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=$(nproc)
presets=(dev dev-asan)
[ "${1:-}" = "--quick" ] && presets=(dev)

status=0
# Every C++ source follows .clang-format (clang-format -i on a file mends it).
echo "=== format"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'tools/*.cpp' 2>/dev/null || find src tests bench tools -name '*.cpp' -o -name '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "Some sources do not follow .clang-format: run clang-format -i on the files named above." >&2
  status=1
fi

for preset in "${presets[@]}"; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset: tests"
  if ! ctest --preset "$preset" -j "$jobs" --timeout 900; then
    status=1
  fi
done
exit $status
