#!/usr/bin/env bash
# The capture farm over real ssh workers on this machine: each worker is an sshd of its own on
# a free loopback port, with host and login keys made for the test, started and stopped here.
# The workers "far1" and "far2" run in mount namespaces of their own in which the output's
# folder is an empty tmpfs, so parts made there must travel back over rsync as from another
# machine; "near" sees this machine's folders, as a worker on a shared folder does.
#   capture-farm-hosts-test.sh CASE QUORVINAL FARM_SCRIPT SCRATCH_DIR
# CASE: joined, sigint, sigterm, sighup, killed-part, lost-return, shared-folder.
set -euo pipefail
case_name="$1"
quorvinal="$2"
farm="$3"
scratch="$4"
[ "$(id -u)" = 0 ] || { echo "the workers' mount namespaces need root"; exit 1; }
for tool in /usr/sbin/sshd ssh ssh-keygen rsync unshare parallel; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed (scripts/dependencies.txt)"; exit 1; }
done
rm -rf "$scratch"
mkdir -p "$scratch/ssh" "$scratch/bin" "$scratch/deep/out"
out="$scratch/deep/out"
keys="$scratch/ssh"

ssh-keygen -q -t ed25519 -N '' -f "$keys/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$keys/login_key"
cp "$keys/login_key.pub" "$keys/authorized_keys"
mkdir -p /run/sshd # sshd's privilege separation folder
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
sshd_pids=()
stop_workers() {
  for pid in "${sshd_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${sshd_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
}
trap stop_workers EXIT
: > "$keys/config"
start_worker() { # start_worker NAME far|near: on a free port (another test may take one first)
  local port pid attempt
  for attempt in $(seq 10); do
    port="$(free_port)"
    cat > "$keys/sshd_$1" << EOF
Port $port
ListenAddress 127.0.0.1
HostKey $keys/host_key
AuthorizedKeysFile $keys/authorized_keys
PidFile none
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
LogLevel ERROR
UseDNS no
EOF
    cat > "$keys/config_$1" << EOF
Host $1
  HostName 127.0.0.1
  Port $port
  IdentityFile $keys/login_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  LogLevel ERROR
EOF
    if [ "$2" = far ]; then
      unshare -m --propagation private sh -c "mount -t tmpfs -o size=64m far '$out' && exec /usr/sbin/sshd -D -e -f '$keys/sshd_$1'" &
    else
      /usr/sbin/sshd -D -e -f "$keys/sshd_$1" &
    fi
    pid=$!
    for _ in $(seq 100); do
      kill -0 "$pid" 2> /dev/null || break # the port was taken: another one
      if ssh -F "$keys/config_$1" "$1" true 2> /dev/null; then
        sshd_pids+=("$pid")
        cat "$keys/config_$1" >> "$keys/config"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  echo "the worker $1 did not start"
  exit 1
}
start_worker far1 far
start_worker far2 far
start_worker near near
export PARALLEL_SSH="ssh -F $keys/config"
on() { ssh -F "$keys/config" "$@"; }

failed=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=$((failed + 1)); fi
}
# The processes of the farm, wherever they run: those in a work folder of the farm (every
# worker shares this machine's processes, only its mounts are its own).
farm_processes() {
  local cwd pid
  for cwd in $(find /proc -mindepth 2 -maxdepth 2 -name cwd -lname "$out/.capture-farm.*" 2> /dev/null); do
    pid="$(cut -d/ -f3 <<< "$cwd")"
    echo "$pid $(cat "/proc/$pid/comm" 2> /dev/null)"
  done
}
# The parts running on the workers (in a mount namespace other than this one's).
remote_parts() {
  local pid here
  here="$(readlink /proc/self/ns/mnt)"
  for pid in $(farm_processes | awk '$2 == "quorvinal" { print $1 }'); do
    [ "$(readlink "/proc/$pid/ns/mnt" 2> /dev/null)" = "$here" ] || echo "$pid"
  done
}
# Until the workers run two parts at once (some seconds; on a machine under heavy load up to
# two minutes); then how many they run.
wait_for_parts() {
  local deadline=$((SECONDS + 120))
  while [ "$(remote_parts | wc -l)" -lt 2 ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  remote_parts | wc -l
}
none_left() { # none_left: the moment the farm has ended, no process of it and no work folder here or on a worker
  check "no part runs any more" test -z "$(farm_processes)"
  check "no work folder here" test -z "$(ls -A "$out" | grep -v '^out\.mp4$' || true)"
  for worker in far1 far2; do
    check "no work folder on $worker" test -z "$(on "$worker" ls -A "$out")"
  done
}
printf before > "$out/out.mp4"
kept() { check "the output is as it was" test "$(cat "$out/out.mp4")" = before; }
wrap_program() { # wrap_program SCRIPT: --program that runs SCRIPT (with $real and "$@") instead
  printf '#!/bin/sh\nreal=%q\n%s\n' "$quorvinal" "$1" > "$scratch/bin/quorvinal"
  chmod +x "$scratch/bin/quorvinal"
  echo "$scratch/bin/quorvinal"
}
# Parts that take a minute or more each on one thread, ended long before that.
long=(--from 0 --to 60 --part-seconds 20 -- --resolution 1280x720 --fps 30 --threads 1)

case "$case_name" in
  joined)
    "$quorvinal" --capture "$scratch/single_%d.png" --from 60 --to 63 --resolution 160x120 --fps 10 --quiet
    bash "$farm" "$out/out.mp4" --from 60 --to 63 --part-seconds 1 --sshlogin 1/far1,1/far2 \
      --program "$quorvinal" --sound-wav "$out/farm.wav" -- --resolution 160x120 --fps 10
    check "the workers do not see this machine's output folder" on far1 test ! -e "$out/farm.wav"
    check "the joined capture has 30 frames" test "$(ffprobe -v error -count_frames -select_streams v:0 \
      -show_entries stream=nb_read_frames -of csv=p=0 "$out/out.mp4")" -eq 30
    check "the sound equals a single capture's" cmp "$out/farm.wav" "$scratch/single.wav"
    mv "$out/farm.wav" "$scratch/"
    none_left
    ;;
  sigint|sigterm|sighup)
    signal="${case_name#sig}"
    set -m # the farm as a job of its own, which takes Ctrl-C (a job of a shell without it ignores SIGINT)
    bash "$farm" "$out/out.mp4" --sshlogin 2/far1,1/far2 --program "$quorvinal" "${long[@]}" &
    set +m
    farm_pid=$!
    running="$(wait_for_parts)"
    kill -"${signal^^}" "$farm_pid"
    check "parts ran on the workers when the signal came ($running)" test "$running" -ge 2
    status=0
    wait "$farm_pid" || status=$?
    case "$signal" in int) expected=130 ;; term) expected=143 ;; hup) expected=129 ;; esac
    echo "the farm ended with $status"
    check "the farm ends with $expected" test "$status" -eq "$expected"
    kept
    none_left
    ;;
  killed-part)
    set -m # the farm as a job of its own, which takes Ctrl-C (a job of a shell without it ignores SIGINT)
    bash "$farm" "$out/out.mp4" --sshlogin 2/far1,1/far2 --program "$quorvinal" "${long[@]}" &
    set +m
    farm_pid=$!
    wait_for_parts > /dev/null
    # A part on a worker, which the worker's own cleanup must find.
    victim="$(remote_parts | head -n 1 || true)"
    check "a part ran to be killed" test -n "$victim"
    kill -KILL "$victim"
    status=0
    wait "$farm_pid" || status=$?
    check "the farm ends with 1 (status $status)" test "$status" -eq 1
    kept
    none_left
    ;;
  lost-return)
    # Every part is made and then lost on its worker before rsync can bring it back.
    program="$(wrap_program '"$real" "$@" || exit; case "$2" in part_*) rm -f "$2" ;; esac')"
    status=0
    bash "$farm" "$out/out.mp4" --from 60 --to 62 --part-seconds 1 --sshlogin 1/far1,1/far2 \
      --program "$program" -- --resolution 160x120 --fps 10 2>&1 | tee "$scratch/farm.log" || status=$?
    check "the farm ends with 1 (status $status)" test "$status" -eq 1
    check "it says which part did not come back" grep -q 'part_00[01].mp4 did not come back from its worker; .*out.mp4 is left as it was' "$scratch/farm.log"
    check "it does not join" bash -c "! grep -q joining '$scratch/farm.log'"
    kept
    none_left
    ;;
  shared-folder)
    # "near" makes its parts straight into this machine's work folder.
    mkdir -p "$scratch/deep/out/keep"
    bash "$farm" "$out/out.mp4" --from 60 --to 63 --part-seconds 1 --sshlogin 2/near \
      --program "$quorvinal" -- --resolution 160x120 --fps 10 2>&1 | tee "$scratch/farm.log"
    check "the farm finds the shared folder" grep -q 'near shares this folder' "$scratch/farm.log"
    check "the joined capture has 30 frames" test "$(ffprobe -v error -count_frames -select_streams v:0 \
      -show_entries stream=nb_read_frames -of csv=p=0 "$out/out.mp4")" -eq 30
    check "the folders around it are as they were" test "$(ls -A "$out")" = "$(printf 'keep\nout.mp4')"
    check "an empty folder beside it stays" test -d "$scratch/deep/out/keep"
    printf before > "$out/out.mp4"
    rmdir "$out/keep"
    none_left
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
if [ "$failed" -ne 0 ]; then
  echo "$failed checks failed"
  exit 1
fi
echo "all checks passed"
