#!/bin/bash
# Makes the DTED cells of a tile set on a Slurm cluster, then checks them.
#
#   HARLUNE_SOURCES='/shared/cop30/*.tif' HARLUNE_OUT=/shared/dted \
#       sbatch deploy/slurm/harlune-make.sbatch
#
# What you submit is a small job that plans the run once (which cells,
# from which sources; a source refused costs no array) and then submits two
# more jobs with this same file:
#   - a job array of HARLUNE_SHARDS tasks, each making one shard of the
#     plan's cells with as many workers as the task has CPUs, opening only
#     the sources those cells need and refusing one changed since the plan;
#   - once every task has ended, however it ended, the sum of the tasks'
#     journals (harlune-make --status: made, without data, failed, to go,
#     and each failure) and one harlune-check of the whole output folder,
#     every cell and every seam between neighbours.
# Their ids are printed in this job's output. Each job writes its log to
# slurm-<job>[_<task>].out in the folder you submitted from.
#
# Submit it again after a failure or a cancellation: it plans again, and
# by default cells that exist are skipped, so only what is missing is made.
#
# Everything is set by environment variables (sbatch passes your
# environment on to the jobs):
#   HARLUNE_SOURCES       the sources, words and wildcards as a shell takes
#                         them (quote them when you submit); required
#   HARLUNE_OUT           the output folder, on storage every node mounts;
#                         required
#   HARLUNE_PLAN          the plan's file (default: HARLUNE_OUT.plan beside
#                         the folder), replaced at each submission
#   HARLUNE_SHARDS        tasks in the array (default 100). Slurm refuses
#                         arrays of more than MaxArraySize - 1 tasks (1000
#                         by default).
#   HARLUNE_CPUS          CPUs of each task, its harlune-make -j and that of
#                         the check (default 4)
#   HARLUNE_MAKE_OPTIONS  options that decide the cells, as harlune-make
#                         takes them (default --level 2), e.g.
#                         '--level 1 --bounds 5 44 12 48 --producer USGS'
#   HARLUNE_EXISTING      --skip-existing (default) or --force
#   HARLUNE_SBATCH_OPTIONS  more sbatch options for the array and the check,
#                         e.g. '--partition=compute --time=04:00:00', or
#                         '--hold' to look at the plan before releasing them
#                         (scontrol release JOB)
#   HARLUNE_BIN           the folder of the harlune programs (default: as
#                         PATH finds them)
# sbatch's own variables (SBATCH_PARTITION, SBATCH_ACCOUNT, ...) apply to
# all three jobs.
#
#SBATCH --job-name=harlune-plan
#SBATCH --cpus-per-task=1
#SBATCH --ntasks=1
set -euo pipefail

: "${HARLUNE_OUT:?set HARLUNE_OUT to the output folder}"
plan=${HARLUNE_PLAN:-${HARLUNE_OUT%/}.plan}
shards=${HARLUNE_SHARDS:-100}
cpus=${HARLUNE_CPUS:-4}
existing=${HARLUNE_EXISTING:---skip-existing}
bin=${HARLUNE_BIN:+${HARLUNE_BIN%/}/}
# Word-split on purpose: these hold several options.
read -r -a make_options <<< "${HARLUNE_MAKE_OPTIONS:---level 2}"
read -r -a sbatch_options <<< "${HARLUNE_SBATCH_OPTIONS:-}"

case "${HARLUNE_ROLE:-plan}" in
  plan)
    : "${HARLUNE_SOURCES:?set HARLUNE_SOURCES to the sources, e.g. '/shared/cop30/*.tif'}"
    # Expanded here, on a node, as the shell expands them: words and wildcards.
    # shellcheck disable=SC2206
    sources=($HARLUNE_SOURCES)
    "${bin}harlune-make" --plan "$plan" --force "${make_options[@]}" "${sources[@]}"
    # Submitted from a job, with the copy of this file Slurm gave it.
    array=$(sbatch --parsable "${sbatch_options[@]}" --job-name=harlune-make --array="0-$((shards - 1))" \
      --cpus-per-task="$cpus" --ntasks=1 --output=slurm-%A_%a.out --export=ALL,HARLUNE_ROLE=shard "$0")
    check=$(sbatch --parsable "${sbatch_options[@]}" --job-name=harlune-check --dependency="afterany:$array" \
      --cpus-per-task="$cpus" --ntasks=1 --export=ALL,HARLUNE_ROLE=check "$0")
    echo "harlune: planned in $plan; cells made by job array $array ($shards tasks), checked by job $check"
    ;;
  shard)
    exec "${bin}harlune-make" --from-plan "$plan" --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" \
      -o "$HARLUNE_OUT" -j "$SLURM_CPUS_PER_TASK" "$existing" -q
    ;;
  check)
    # Both, whatever the first says: the job fails if either does.
    status=0
    "${bin}harlune-make" --status "$HARLUNE_OUT" || status=1
    "${bin}harlune-check" -j "$SLURM_CPUS_PER_TASK" "$HARLUNE_OUT" || status=1
    exit "$status"
    ;;
  *)
    echo "harlune: HARLUNE_ROLE is plan, shard or check, not $HARLUNE_ROLE" >&2
    exit 2
    ;;
esac
