# bash completion for qiv72ctl: commands, options, the setting names of
# `qiv72ctl list` (which needs no unit), function names, files and ports.
_qiv72ctl() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="status get put set store recall boot watch backup restore capture list serve help"
    local options="--port -p --timeout -t --seconds --json --yes -y --clamp --lenient --dry-run --settings --unit --listen --max-clients --token-file --view-token-file --tls-cert --tls-key --osc --osc-allow --help -h --version"
    local functions="Dual\\ Mono Stereo Analyser"
    COMPREPLY=()
    case $prev in
        --port|-p)
            COMPREPLY=($(compgen -G "/dev/ttyUSB*" -- "$cur") $(compgen -G "/dev/ttyACM*" -- "$cur") $(compgen -G "/dev/ttyS*" -- "$cur"))
            return ;;
        --timeout|-t|--seconds|--unit|--listen|--max-clients|--osc|--osc-allow) return ;;
        --token-file|--view-token-file|--tls-cert|--tls-key) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --port|-p|--timeout|-t|--seconds|--unit|--listen|--max-clients|--token-file|--view-token-file|--tls-cert|--tls-key|--osc|--osc-allow) ((i++)) ;;
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        ""|help) COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        set|status)
            # Setting names hold blanks: one per line, quoted on the way in.
            local typed=${cur#\"} name
            typed=${typed//\\ / }
            while IFS= read -r name; do
                [[ $name == "$typed"* ]] || continue
                if [[ $command == set ]]; then COMPREPLY+=("$(printf '%q' "$name=")"); else COMPREPLY+=("$(printf '%q' "$name")"); fi
            done < <("${COMP_WORDS[0]}" list 2>/dev/null | sed -n 's/^\([^[][^:]*\): .*/\1/p' | sort -u)
            [[ $command == set ]] && compopt -o nospace 2>/dev/null ;;
        boot|list) eval "COMPREPLY=(\$(compgen -W \"$functions\" -- \"\$cur\"))" ;;
        get|put|capture) COMPREPLY=($(compgen -f -- "$cur")) ;;
        backup|restore) COMPREPLY=($(compgen -d -- "$cur")) ;;
    esac
}
complete -F _qiv72ctl qiv72ctl
