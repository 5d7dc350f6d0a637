#!/usr/bin/env bash
# Runs the cluster recipes of deploy/ as users run them: the Slurm script
# with sbatch on a one-node Slurm cluster this script starts on loopback
# ports of its own, and the GNU parallel script on this machine (-S :).
# Both must give, byte for byte, the cells of one plain run of harlune-make.
# Takes the programs of the tree scripts/test.sh built (HARLUNE_BUILD_DIR,
# default build). Needs root: slurmd runs the jobs; installs slurm-wlm,
# munge and parallel when missing. Every daemon it starts is stopped by its
# process id, and everything it made is removed, a failed run too.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
source scripts/packages.sh

fail() {
  echo "cluster test FAILED: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (slurmd runs the jobs as their user, and starts as root)"
build=$(realpath "${HARLUNE_BUILD_DIR:-build}")
for program in make/harlune-make cli/harlune-check; do
  [ -x "$build/$program" ] || fail "$build/$program is missing: run scripts/test.sh first"
done
bash scripts/ensure-packages.sh "${CLUSTER_PACKAGES[@]}"

# Generous: other builds may load the machine.
wait_seconds=${HARLUNE_CLUSTER_WAIT:-900}
work=$(mktemp -d /tmp/harlune-cluster.XXXXXX)
chmod 755 "$work"
conf=$work/slurm.conf
export SLURM_CONF=$conf
# The recipes find the programs on PATH, as an installed Harlune's.
export PATH=$build/make:$build/cli:$PATH

show_logs() {
  local log
  for log in "$work"/munged.log "$work"/slurmctld.log "$work"/slurmd.log "$work"/jobs/*.out; do
    [ -f "$log" ] || continue
    echo "== $log (its end)" >&2
    tail -n 40 "$log" >&2
  done
}
# Stops a daemon by the process id in its pid file, waiting for it to go.
stop_daemon() {
  local pid_file=$1 pid i
  [ -s "$pid_file" ] || return 0
  pid=$(cat "$pid_file")
  kill "$pid" 2> /dev/null || return 0
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2> /dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2> /dev/null || true
}
# The processes of this cluster's jobs: they carry its configuration's
# path in their environment, and only they do.
job_processes() {
  grep -lsz "^SLURM_CONF=$conf\$" /proc/[0-9]*/environ | cut -d/ -f3 | grep -vx "$$" || true
}
cleanup() {
  local status=$? pid
  trap - EXIT
  # Whoever reads this output may be gone: the daemons are stopped all the same.
  trap '' PIPE
  set +e
  if [ -s "$work/slurmctld.pid" ]; then
    scancel --quiet --user root 2> /dev/null || true
  fi
  [ "$status" -eq 0 ] || show_logs
  stop_daemon "$work/slurmd.pid"
  stop_daemon "$work/slurmctld.pid"
  for pid in $(job_processes); do
    [ "$pid" = "$BASHPID" ] || kill -KILL "$pid" 2> /dev/null || true
  done
  stop_daemon "$work/munged.pid"
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Waits up to wait_seconds for a command to succeed; fails naming `what`.
wait_for() {
  local what=$1 deadline=$((SECONDS + wait_seconds))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "after ${wait_seconds} s: $what"
    sleep 0.5
  done
}

echo "== One-node Slurm cluster in $work"
# Two free ports on loopback, as the kernel hands them out.
read -r ctld_port slurmd_port < <(/usr/bin/python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
host=$(hostname -s)
mkdir -p "$work/munge" "$work/socket" "$work/state" "$work/spool" "$work/jobs" "$work/out"
chmod 700 "$work/munge"
mungekey --create --keyfile="$work/munge/key"
munged --socket="$work/socket/munge" --key-file="$work/munge/key" --pid-file="$work/munged.pid" \
  --log-file="$work/munged.log" --seed-file="$work/munge/seed"
cat > "$conf" << EOF
ClusterName=harlune-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/socket/munge
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ReturnToService=2
MinJobAge=3600
KillWait=10
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=$host Default=YES State=UP MaxTime=INFINITE
EOF
slurmctld -f "$conf"
slurmd -f "$conf"
node_idle() { sinfo --noheader --responding --states=idle --format=%N 2> /dev/null | grep -qx "$host"; }
wait_for "the node $host did not come up idle in Slurm" node_idle

echo "== Tiles, and the cells of one plain run"
tiles=$work/tiles
/usr/bin/python3 scripts/cluster_tiles.py "$tiles"
make_options="--level 2"
# shellcheck disable=SC2086
harlune-make -o "$work/out/local" -q $make_options "$tiles"/*.tif 2> "$work/local.log" ||
  fail "the plain run failed: $(cat "$work/local.log")"

# The cells (not the journal) of two trees, compared byte for byte.
cells() { (cd "$1" && find . -name '*.dt[0-2]' | sort); }
same_tree() {
  local tree=$1 name
  [ "$(cells "$tree")" = "$(cells "$work/out/local")" ] ||
    fail "$2 made other cells than the plain run: $(diff <(cells "$work/out/local") <(cells "$tree") | grep '^[<>]' | head -5 | paste -sd' ')"
  while read -r name; do
    cmp -s "$work/out/local/$name" "$tree/$name" || fail "$2 made $name unlike the plain run"
  done < <(cells "$tree")
}
temporary_files() { find "$1" -name '.*.harlune-*'; }

# The state of each job of ids (an array's tasks one by one), one a line.
job_states() {
  local id
  for id in "$@"; do
    scontrol --oneliner show job "$id" | grep -o 'JobState=[A-Z_]*' | cut -d= -f2
  done
}
# States taken whole before grep looks: grep -q leaving at the first match
# would end the pipe's writer, which pipefail takes for a failure.
jobs_ended() {
  local states
  states=$(job_states "$@")
  ! grep -qE '^(PENDING|CONFIGURING|RUNNING|COMPLETING|SUSPENDED|REQUEUED)' <<< "$states"
}
# Submits the Slurm recipe as it is, with the variables given, and sets
# array and check to the ids of the jobs it submitted.
submit() {
  local what=$1 driver
  shift
  driver=$(cd "$work/jobs" && env "$@" HARLUNE_SOURCES="$tiles/*.tif" HARLUNE_MAKE_OPTIONS="$make_options" \
    HARLUNE_CPUS=1 sbatch --parsable --output="$work/jobs/plan-%j.out" "$repo/deploy/slurm/harlune-make.sbatch")
  wait_for "the planning job $driver of $what did not end" jobs_ended "$driver"
  [ "$(job_states "$driver")" = COMPLETED ] ||
    fail "the planning job $driver of $what ended $(job_states "$driver"): $(cat "$work/jobs/plan-$driver.out")"
  read -r array check < <(sed -n 's/.*job array \([0-9]*\) .*checked by job \([0-9]*\)$/\1 \2/p' \
    "$work/jobs/plan-$driver.out") || true
  [ -n "${check:-}" ] || fail "the planning job of $what did not say which jobs it submitted"
}
all_completed() {
  local states
  states=$(job_states "$@")
  ! grep -qvx COMPLETED <<< "$states" || fail "$what: jobs $* ended $(sort <<< "$states" | uniq -c | paste -sd,)"
}

what="the Slurm recipe"
echo "== $what: 3 shards"
submit "$what" HARLUNE_OUT="$work/out/slurm" HARLUNE_SHARDS=3
wait_for "the array $array and the check $check of $what did not end" jobs_ended "$array" "$check"
all_completed "$array" "$check"
[ "$(job_states "$array" | wc -l)" -eq 3 ] || fail "$what: the array $array did not run 3 tasks"
same_tree "$work/out/slurm" "$what"
for summary in ", 0 failed, 0 to go" " 0 errors, 0 warnings, 0 seams that do not match"; do
  grep -q "$summary" "$work/jobs/slurm-$check.out" ||
    fail "$what: the check job did not say \"$summary\": $(tail -n 3 "$work/jobs/slurm-$check.out")"
done

what="a task cancelled mid-cell"
echo "== $what, then the array again with --skip-existing"
out=$work/out/cancelled
# One task of all the cells, held until the look below runs: the
# cancellation lands long before the last cell.
submit "$what" HARLUNE_OUT="$out" HARLUNE_SHARDS=1 HARLUNE_SBATCH_OPTIONS=--hold
scontrol release "$array" "$check"
# Each cell is made by a worker harlune-make forks for it: a task with a
# worker is in the middle of a cell. A cell takes a fraction of a second,
# hence the quick look: harlune-make processes, then one of this cluster's
# whose parent is one too.
cancelled=
cancel_mid_cell() {
  local pid parent task
  for pid in $(pgrep -x harlune-make); do
    grep -qsz "^SLURM_CONF=$conf\$" "/proc/$pid/environ" || continue
    parent=$(awk '$1 == "PPid:" { print $2 }' "/proc/$pid/status" 2> /dev/null) || continue
    [ "$(cat "/proc/$parent/comm" 2> /dev/null)" = harlune-make ] || continue
    task=$(grep -sz '^SLURM_ARRAY_TASK_ID=' "/proc/$pid/environ" | tr -d '\0' | cut -d= -f2) || continue
    scancel "${array}_$task"
    cancelled=$task
    return 0
  done
  return 1
}
deadline=$((SECONDS + wait_seconds))
until cancel_mid_cell; do
  [ "$SECONDS" -lt "$deadline" ] || fail "after $wait_seconds s: no task of the array $array was seen making a cell"
  sleep 0.02
done
wait_for "the array $array did not end" jobs_ended "$array" "$check"
[ "$(job_states "${array}_$cancelled")" = CANCELLED ] ||
  fail "$what: task $cancelled ended $(job_states "${array}_$cancelled"), not CANCELLED"
[ "$(cells "$out" | wc -l)" -lt "$(cells "$work/out/local" | wc -l)" ] ||
  fail "$what: every cell was made all the same; the cancellation came too late"
echo "task $cancelled cancelled with $(cells "$out" | wc -l) of $(cells "$work/out/local" | wc -l) cells made"
submit "$what" HARLUNE_OUT="$out" HARLUNE_SHARDS=2 HARLUNE_EXISTING=--skip-existing
wait_for "the array $array and the check $check after $what did not end" jobs_ended "$array" "$check"
all_completed "$array" "$check"
same_tree "$out" "the array run again after $what"
[ -z "$(temporary_files "$out")" ] || fail "$what left temporary files: $(temporary_files "$out" | paste -sd' ')"

what="the GNU parallel recipe"
echo "== $what on this machine (-S :)"
HARLUNE_HOSTS=: HARLUNE_SOURCES="$tiles/*.tif" HARLUNE_OUT="$work/out/parallel" HARLUNE_SHARDS=3 \
  HARLUNE_MAKE_OPTIONS="$make_options" bash deploy/parallel/harlune-make.sh > "$work/parallel.log" 2>&1 ||
  fail "$what failed: $(tail -n 5 "$work/parallel.log")"
same_tree "$work/out/parallel" "$what"

what="a source changed after planning"
echo "== $what"
out=$work/out/changed
submit "$what" HARLUNE_OUT="$out" HARLUNE_SHARDS=2 HARLUNE_SBATCH_OPTIONS=--hold
changed=$tiles/tile04.tif
touch -m -d "@$(($(stat -c %Y "$changed") + 60))" "$changed"
scontrol release "$array" "$check"
wait_for "the array $array and the check $check after $what did not end" jobs_ended "$array" "$check"
refused=0
for task in $(scontrol --oneliner show job "$array" | sed -n 's/.*ArrayTaskId=\([0-9]*\) .*/\1/p'); do
  log=$work/jobs/slurm-${array}_$task.out
  grep -qF "$changed: Source changed since planning" "$log" || continue
  [ "$(job_states "${array}_$task")" = FAILED ] || fail "$what: task $task refused it but ended $(job_states "${array}_$task")"
  refused=$((refused + 1))
done
[ "$refused" -gt 0 ] || fail "$what: no task refused $changed"
[ "$(job_states "$check")" = FAILED ] || fail "$what: the check job ended $(job_states "$check"), though cells are to go"

echo "== The recipes made the cells of one plain run, and refused a source changed since planning"
