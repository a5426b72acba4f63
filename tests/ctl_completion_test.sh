#!/usr/bin/env bash
# The bash completion of qiv72ctl against the built program: commands,
# options, setting names from `qiv72ctl list` (quoted, with '=' for set).
set -u
QIV72CTL=$1
source "$2"
complete_line() {  # complete_line WORD... : COMPREPLY for the last word
    COMP_WORDS=("$QIV72CTL" "$@")
    COMP_CWORD=$(($# ))
    _qiv72ctl
    printf '%s\n' "${COMPREPLY[@]}"
}
fail() { echo "FAIL: $*"; exit 1; }
[ "$(complete_line sta)" = "status" ] || fail "commands: $(complete_line sta)"
[ "$(complete_line set --cl)" = "--clamp" ] || fail "options: $(complete_line set --cl)"
got=$(complete_line set "Low Cut Frequency L")
[ "$got" = 'Low\ Cut\ Frequency\ Left=' ] || fail "set names: $got"
got=$(complete_line -p /dev/null status "Expander Rel")
grep -qx 'Expander\\ Relaese' <<<"$got" || fail "status names: $got"
grep -qx 'Expander\\ Release\\ Left' <<<"$got" || fail "status names: $got"
# Every command and option that --help names is offered.
help=$("$QIV72CTL" --help)
for c in $(sed -n '/^Commands/,/^$/s/^  \([a-z]\+\) .*/\1/p' <<<"$help"); do
    complete_line "" | grep -qx "$c" || fail "command $c is not offered"
done
for o in $(sed -n '/^Options/,/^$/p' <<<"$help" | tail -n +2 | grep -o -- '--[a-z-]*' | sort -u); do
    complete_line "$o" | grep -qx -- "$o" || fail "option $o is not offered"
done
[ -z "$(complete_line serve --listen "")" ] || fail "--listen offered something"
echo "completion: commands, options and setting names"
