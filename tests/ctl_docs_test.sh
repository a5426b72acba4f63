#!/usr/bin/env bash
# qiv72ctl's exit status table is one table: --help, the manual page and its
# guide (docs/qiv72ctl.md) give the same codes with the same words; the
# manual page and the guide have an entry for every command; --version gives
# the version of the VERSION file, which make install writes into the manual
# page.
set -u
QIV72CTL=$1 ROOT=$2
fail() { echo "FAIL: $*"; exit 1; }
norm() { tr 'A-Z' 'a-z' | sed 's/[.]$//; s/^ *//; s/ *$//'; }
help=$("$QIV72CTL" --help | sed -n '/^Exit status:/,/^$/p' | sed -n 's/^  \([0-9+N]*\) \+\(.*\)$/\1|\2/p')
[ "$(wc -l <<<"$help")" -eq 5 ] || fail "--help has no table of five exit codes: $help"
while IFS='|' read -r code words; do
    want=$(norm <<<"$words")
    man=$(sed -n "/^\.SH EXIT STATUS/,/^\.SH/p" "$ROOT/ctl/qiv72ctl.1" |
          awk -v c="$code" 'found { print; exit } ($0 == ".B " c || $0 == ".BI " c) { found = 1 }' |
          sed 's/\\f[BIRP]//g; s/\\-/-/g' | norm)
    # The manual page marks N as a variable: ".BI 128+ N".
    [ "$code" = "128+N" ] && man=$(sed -n "/^\.SH EXIT STATUS/,/^\.SH/p" "$ROOT/ctl/qiv72ctl.1" |
          awk 'found { print; exit } /^\.BI 128\+ N$/ { found = 1 }' | sed 's/\\f[BIRP]//g' | norm)
    [ "$man" = "$want" ] || fail "manual page, exit $code: '$man', --help: '$want'"
    guide=$(grep -F "| \`$code\` |" "$ROOT/docs/qiv72ctl.md" | sed 's/^| `[^`]*` | \(.*\) |$/\1/' | norm)
    [ "$guide" = "$want" ] || fail "docs/qiv72ctl.md, exit $code: '$guide', --help: '$want'"
done <<<"$help"
# Every command and option that --help names has its entry in the manual page;
# every command a section in the guide.
man="$ROOT/ctl/qiv72ctl.1"
for c in $("$QIV72CTL" --help | sed -n '/^Commands/,/^$/s/^  \([a-z]\+\) .*/\1/p'); do
    grep -Eq "^\.BI? $c( |$)" "$man" || fail "the manual page has no entry for the command $c"
    grep -Eq "^### (.* )?$c( .*)?$" "$ROOT/docs/qiv72ctl.md" || fail "docs/qiv72ctl.md has no section for the command $c"
done
for o in $("$QIV72CTL" --help | sed -n '/^Options/,/^$/p' | tail -n +2 | grep -o -- '--[a-z-]*' | sort -u); do
    grep -Eq "^\.B[IR]? .*$(sed 's/-/\\\\-/g' <<<"$o")( |\"|$)" "$man" || fail "the manual page has no entry for $o"
done
version=$(cat "$ROOT/VERSION")
[ "$("$QIV72CTL" --version)" = "qiv72ctl $version" ] || fail "--version: $("$QIV72CTL" --version)"
# make install puts the release into the manual page.
grep -q '^\.TH QIV72CTL 1 "[0-9]*" "qiv72ctl @VERSION@"' "$ROOT/ctl/qiv72ctl.1" || fail "the manual page does not take the release"
echo "exit status: one table in --help, the manual page and docs/qiv72ctl.md; every command in both, every option in the manual page; version $version"
