# Bash completion for harlune, harlune-convert and harlune-info.
# Installed once under each program's name, so that bash-completion loads it
# for whichever of them is typed first.

# Offers the folders, and the files matching the glob $2, that start with $1.
# A name starting with "-" would be taken for an option: it is offered only
# after a bare "--" ($3 set).
_harlune_files() {
    local word=$1 pattern=$2 options_ended=${3:-} path
    local -a paths
    mapfile -t paths < <(compgen -f -- "$word")
    for path in "${paths[@]}"; do
        [[ $path == -* && -z $options_ended ]] && continue
        # compgen leaves a leading ~ in its matches; the folder test needs it expanded.
        # shellcheck disable=SC2053 # $pattern is a glob
        if [[ -d ${path/#\~/$HOME} || $path == $pattern ]]; then
            COMPREPLY+=("$path")
        fi
    done
    compopt -o filenames 2>/dev/null
}

_harlune_cells() {
    _harlune_files "$1" '*.[dD][tT][012]' "${2:-}"
}

_harlune_folders() {
    mapfile -t COMPREPLY < <(compgen -d -- "$1")
    compopt -o filenames 2>/dev/null
}

_harlune() {
    local command=${1##*/} word=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    local options i
    COMPREPLY=()

    case $command in
    harlune-convert)
        options="--force --accept-damaged --sync -q -o --level -j --skip-existing --progress-lines --help --version"
        case $previous in
        -o) _harlune_folders "$word"; return ;;
        --level) mapfile -t COMPREPLY < <(compgen -W "0 1 2" -- "$word"); return ;;
        -j) return ;;
        esac
        ;;
    harlune-info)
        options="--json --png --png-dir --size --range --world-file --help --version"
        case $previous in
        --png) _harlune_files "$word" '*.[pP][nN][gG]'; return ;;
        --png-dir) _harlune_folders "$word"; return ;;
        --size) return ;;
        --range) mapfile -t COMPREPLY < <(compgen -W "shared" -- "$word"); return ;;
        esac
        ;;
    *)
        options="--help --version"
        ;;
    esac

    # After a bare "--" every word is a file, even one starting with "-".
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && { _harlune_cells "$word" options-ended; return; }
    done
    if [[ $word == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$word")
        return
    fi
    _harlune_cells "$word"
}

complete -F _harlune harlune harlune-convert harlune-info
