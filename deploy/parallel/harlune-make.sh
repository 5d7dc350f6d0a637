#!/bin/bash
# Makes the DTED cells of a tile set on several machines with GNU parallel
# over ssh, then checks them.
#
#   HARLUNE_HOSTS=node1,node2,node3 HARLUNE_SOURCES='/shared/cop30/*.tif' \
#       HARLUNE_OUT=/shared/dted bash deploy/parallel/harlune-make.sh
#
# The run is planned once here (which cells, from which sources; a source
# refused costs no machine a thing); then the shards are handed out to the
# machines, one at a time on each, each making its shard's cells with one
# worker per core of its machine and opening only the sources they need;
# then, here, harlune-make --status sums what the shards did (made, without
# data, failed, to go, and each failure) and harlune-check looks at the
# whole output folder, every cell and every seam between neighbours. The machines need harlune on their PATH, ssh
# without a password from here, and the sources and the output folder at
# the same paths as here (shared storage). Run it again after a failure: it
# plans again, and by default cells that exist are skipped, so only what is
# missing is made.
#
# Set by environment variables:
#   HARLUNE_HOSTS         the machines, as parallel's -S takes them: names
#                         separated by commas, ':' for this machine (the
#                         default), or a file of names, one a line
#   HARLUNE_SOURCES       the sources, words and wildcards as a shell takes
#                         them (quote them); required
#   HARLUNE_OUT           the output folder; required
#   HARLUNE_PLAN          the plan's file (default: HARLUNE_OUT.plan beside
#                         the folder, on the shared storage), replaced at
#                         each run
#   HARLUNE_SHARDS        shards to split the cells into (default 100; more
#                         shards than machines balance the load)
#   HARLUNE_MAKE_OPTIONS  options that decide the cells, as harlune-make
#                         takes them (default --level 2)
#   HARLUNE_EXISTING      --skip-existing (default) or --force
set -euo pipefail

: "${HARLUNE_SOURCES:?set HARLUNE_SOURCES to the sources, e.g. '/shared/cop30/*.tif'}"
: "${HARLUNE_OUT:?set HARLUNE_OUT to the output folder}"
hosts=${HARLUNE_HOSTS:-:}
plan=${HARLUNE_PLAN:-${HARLUNE_OUT%/}.plan}
shards=${HARLUNE_SHARDS:-100}
existing=${HARLUNE_EXISTING:---skip-existing}
read -r -a make_options <<< "${HARLUNE_MAKE_OPTIONS:---level 2}"
# shellcheck disable=SC2206
sources=($HARLUNE_SOURCES)
if [ -f "$hosts" ]; then
  host_options=(--sshloginfile "$hosts")
else
  host_options=(-S "$hosts")
fi

harlune-make --plan "$plan" --force "${make_options[@]}" "${sources[@]}"
# parallel quotes each word for the remote shell; {} is the shard. Its exit
# status is the number of shards that failed.
failed=0
seq 0 $((shards - 1)) | parallel --will-cite "${host_options[@]}" --jobs 1 --line-buffer --tagstring 'shard {}' \
  harlune-make --from-plan "$plan" --shard "{}/$shards" -o "$HARLUNE_OUT" "$existing" -q || failed=$?
status=0
harlune-make --status "$HARLUNE_OUT" || status=1
harlune-check "$HARLUNE_OUT" || status=1
if [ "$failed" -ne 0 ]; then
  echo "harlune: $failed shards failed; run this again to make what is missing" >&2
  status=1
fi
exit "$status"
