#!/usr/bin/env bash
# Drives the bash completion as bash itself does (COMP_WORDS, COMP_CWORD and
# the function that `complete -p` names) in a folder holding cells of every
# level and case, archives, files that are not cells, and a folder.
# Usage: completion-test.sh COMPLETION_SCRIPT
set -uo pipefail
script=$(realpath "$1")

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir sub sub/deeper
touch n45.dt1 N46.DT2 w1.dt0 'with space.dt1' -- -odd.dt1 \
    notes.txt x.dt3 n45.dt1.bak pic.png -- -odd.txt sub/inner.Dt1 sub/inner.txt \
    tiles.zip n45.dt1.gz sub/old.TAR.GZ

# shellcheck source=/dev/null
source "$script"

failures=0
# Each case: the words of the command line, the last being the one
# completed, then "|", then the replies expected, all separated by commas.
cases=(
    "harlune-convert,|N46.DT2,n45.dt1,n45.dt1.gz,sub,tiles.zip,w1.dt0,with space.dt1"
    "harlune-convert,n|n45.dt1,n45.dt1.gz"
    "harlune-convert,sub/|sub/deeper,sub/inner.Dt1,sub/old.TAR.GZ"
    "harlune-convert,--|--accept-damaged,--force,--help,--level,--progress-lines,--shard,--skip-existing,--sync,--version"
    "harlune-convert,--s|--shard,--skip-existing,--sync"
    "harlune-convert,-|--accept-damaged,--force,--help,--level,--progress-lines,--shard,--skip-existing,--sync,--version,-j,-o,-q"
    "harlune-convert,-o,|sub"
    "harlune-convert,--level,|0,1,2"
    "harlune-convert,-j,|"
    "harlune-convert,--,-|-odd.dt1"
    "harlune-convert,-o,out,n45.dt1,w|w1.dt0,with space.dt1"
    "harlune-info,|N46.DT2,n45.dt1,n45.dt1.gz,sub,tiles.zip,w1.dt0,with space.dt1"
    "harlune-info,--p|--png,--png-dir"
    "harlune-info,--|--force,--help,--json,--png,--png-dir,--range,--size,--version,--world-file"
    "harlune-info,--range,|shared"
    "harlune-info,--png,|pic.png,sub"
    "harlune-info,--png-dir,|sub"
    "harlune-check,|N46.DT2,n45.dt1,n45.dt1.gz,sub,tiles.zip,w1.dt0,with space.dt1"
    "harlune-check,--|--help,--json,--max-void,--strict,--version"
    "harlune-check,--max-void,|"
    "harlune-make,|N46.DT2,n45.dt1,n45.dt1.bak,n45.dt1.gz,notes.txt,pic.png,sub,tiles.zip,w1.dt0,with space.dt1,x.dt3"
    "harlune-make,--res|--resampling"
    "harlune-make,--resampling,|average,bilinear,cubic,nearest"
    "harlune-make,--vertical-datum,|E96,MSL"
    "harlune-make,--source-vertical-datum,|as-labelled,egm2008,egm96,ellipsoid"
    "harlune-make,-o,|sub"
    "harlune-make,--status,|sub"
    "harlune-make,--from-plan,n|n45.dt1,n45.dt1.bak,n45.dt1.gz,notes.txt"
    "harlune-make,--st|--status"
    "harlune-make,--,-|--,-odd.dt1,-odd.txt"
    "harlune,|N46.DT2,n45.dt1,sub,w1.dt0,with space.dt1"
    "harlune,--|--help,--version"
)
for case in "${cases[@]}"; do
    IFS=, read -r -a COMP_WORDS <<< "${case%%|*},"
    IFS=, read -r -a expected <<< "${case#*|},"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    command=${COMP_WORDS[0]}
    registration=$(complete -p "$command" 2>/dev/null) || {
        echo "FAIL: no completion registered for $command"
        failures=$((failures + 1))
        continue
    }
    function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<< "$registration")
    COMPREPLY=()
    "$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd,)
    wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort | paste -sd,)
    if [[ $actual != "$wanted" ]]; then
        echo "FAIL: ${case%%|*}"
        echo "  expected: $wanted"
        echo "  offered:  $actual"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]] && echo "completion: every case offered what it should"
exit $((failures > 0))
