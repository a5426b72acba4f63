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
echo "completion: commands, options and setting names"
