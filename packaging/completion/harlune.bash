# Bash completion for harlune, harlune-convert, harlune-info, harlune-check and harlune-make.
# Installed once under each program's name, so that bash-completion loads it
# for whichever of them is typed first.

# Offers the folders, and the files matching one of the globs in $2 (separated
# by spaces), that start with $1.
# A name starting with "-" would be taken for an option: it is offered only
# after a bare "--" ($3 set).
_harlune_files() {
    local word=$1 options_ended=${3:-} path pattern
    local -a paths patterns
    read -ra patterns <<<"$2"
    mapfile -t paths < <(compgen -f -- "$word")
    for path in "${paths[@]}"; do
        [[ $path == -* && -z $options_ended ]] && continue
        # compgen leaves a leading ~ in its matches; the folder test needs it expanded.
        if [[ -d ${path/#\~/$HOME} ]]; then
            COMPREPLY+=("$path")
            continue
        fi
        for pattern in "${patterns[@]}"; do
            # shellcheck disable=SC2053 # $pattern is a glob
            if [[ $path == $pattern ]]; then
                COMPREPLY+=("$path")
                break
            fi
        done
    done
    compopt -o filenames 2>/dev/null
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
        options="--force --accept-damaged --sync -q -o --level -j --skip-existing --progress-lines --shard --help
                 --version"
        case $previous in
        -o) _harlune_folders "$word"; return ;;
        --level) mapfile -t COMPREPLY < <(compgen -W "0 1 2" -- "$word"); return ;;
        -j | --shard) return ;;
        esac
        ;;
    harlune-info)
        options="--json --png --png-dir --size --force --range --world-file --help --version"
        case $previous in
        --png) _harlune_files "$word" '*.[pP][nN][gG]'; return ;;
        --png-dir) _harlune_folders "$word"; return ;;
        --size) return ;;
        --range) mapfile -t COMPREPLY < <(compgen -W "shared" -- "$word"); return ;;
        esac
        ;;
    harlune-check)
        options="--json --strict --max-void -j --help --version"
        case $previous in
        --max-void | -j) return ;;
        esac
        ;;
    harlune-make)
        options="-o --level --bounds --resampling --band --source-nodata --producer --edition --vertical-datum
                 --source-vertical-datum --keep-heights --compilation-date --security --release-markings
                 --handling --merge-version --maintenance-date --merge-date --maintenance-code --collection-system
                 --absolute-horizontal-accuracy --absolute-vertical-accuracy --relative-horizontal-accuracy
                 --relative-vertical-accuracy -j --force
                 --skip-existing --sync -q --progress-lines --shard --list-cells --plan --from-plan --status
                 --help --version"
        case $previous in
        -o | --status) _harlune_folders "$word"; return ;;
        --plan | --from-plan) _harlune_files "$word" '*'; return ;;
        --level) mapfile -t COMPREPLY < <(compgen -W "0 1 2" -- "$word"); return ;;
        --resampling) mapfile -t COMPREPLY < <(compgen -W "nearest bilinear cubic average" -- "$word"); return ;;
        --vertical-datum) mapfile -t COMPREPLY < <(compgen -W "MSL E96" -- "$word"); return ;;
        --source-vertical-datum)
            mapfile -t COMPREPLY < <(compgen -W "egm96 egm2008 ellipsoid as-labelled" -- "$word")
            return
            ;;
        --security) mapfile -t COMPREPLY < <(compgen -W "U R C S" -- "$word"); return ;;
        --bounds | --band | --source-nodata | --producer | --edition | -j | --shard | --compilation-date | \
            --release-markings | --handling | --merge-version | --maintenance-date | --merge-date | \
            --maintenance-code | --collection-system | --absolute-*-accuracy | --relative-*-accuracy)
            return
            ;;
        esac
        ;;
    *)
        options="--help --version"
        ;;
    esac

    # After a bare "--" every word is a file, even one starting with "-".
    # harlune-make reads elevation models of any format, so every file; the
    # others read cells and the archives that hold them.
    local pattern='*.[dD][tT][012] *.[zZ][iI][pP] *.[tT][aA][rR] *.[tT][gG][zZ] *.[gG][zZ]'
    [[ $command == harlune-make ]] && pattern='*'
    [[ $command == harlune ]] && pattern='*.[dD][tT][012]'
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && { _harlune_files "$word" "$pattern" options-ended; return; }
    done
    if [[ $word == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$word")
        return
    fi
    _harlune_files "$word" "$pattern"
}

complete -F _harlune harlune harlune-convert harlune-info harlune-check harlune-make
