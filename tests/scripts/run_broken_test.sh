#!/usr/bin/env bash
# A fresh copy of the project with a compile error: scripts/run shows the build's
# progress and the compiler's error, and ends with a failure status instead of
# starting anything.
# Usage: run_broken_test.sh SOURCE_DIR
set -uo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone="$work/clone"
mkdir -p "$clone"
if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z | xargs -0 cp --parents -t "$clone")
else
  cp -r "$source/." "$clone"
  rm -rf "$clone/build"
fi
# Every source file broken, so whichever the build takes first fails at once.
for f in "$clone"/src/*/*.cpp; do
  printf '\nint velmora_broken_on_purpose = ;\n' >>"$f"
done
out=$(VT_BUILD_DIR="$work/build" "$clone/scripts/run" --version 2>&1)
status=$?
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ $status -ne 0 ] || fail "scripts/run ended with status 0"
grep -q "İlk derleme" <<<"$out" || fail "no word that a first build starts"
grep -qE '^\[[0-9]+/[0-9]+\]' <<<"$out" || fail "no build progress shown"
grep -qE 'error: expected primary-expression' <<<"$out" || fail "the compiler's error is not shown"
grep -q 'velmora_broken_on_purpose' <<<"$out" || fail "the failing line is not shown"
grep -q "Derleme başarısız" <<<"$out" || fail "no closing sentence"
grep -q "velmora-tedarik [0-9]" <<<"$out" && fail "the program ran"
if [ $failures -ne 0 ]; then
  echo "$out" | tail -40
  exit 1
fi
echo "scripts/run on a broken build: all checks passed"
