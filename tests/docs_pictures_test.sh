#!/usr/bin/env bash
# Every picture the README and docs/ show is in docs/ and is one that `make
# screenshots` takes (tools/screenshots), so that none is made by hand and
# goes stale; every picture in docs/ is shown somewhere.
set -u
ROOT=$1
fail() { echo "FAIL: $*"; exit 1; }
cd "$ROOT" || fail "no $ROOT"
shown=$( { grep -oh '](docs/[^)]*\.png)\|src="docs/[^"]*\.png"' README.md
           grep -oh '](\([^):/]*\.png\))' docs/*.md | sed 's#](#](docs/#'; } |
         sed 's#^](##; s#)$##; s#^src="##; s#"$##' | sort -u)
[ -n "$shown" ] || fail "no pictures found in README.md and docs/"
for f in $shown; do
    [ -f "$f" ] || fail "$f is shown but missing"
    grep -qw -- "$(basename "$f" .png)" tools/screenshots/* || fail "make screenshots does not take $f"
done
for f in docs/*.png; do
    grep -qx -- "$f" <<<"$shown" || fail "$f is shown nowhere"
done
echo "pictures: $(wc -l <<<"$shown") shown, each taken by make screenshots"
