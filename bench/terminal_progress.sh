#!/usr/bin/env bash
# Runs terminal_progress in an 80 x 25 tmux pane and prints its figures:
# how much the progress lines add to an analysis on a real terminal.
# Usage: bench/terminal_progress.sh BUILD-FOLDER [87|48]
set -euo pipefail
build=$1 suffix=${2:-87}
dir=$(mktemp -d)
socket="$dir/tmux.sock"
trap 'tmux -S "$socket" kill-server >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
# Pinned to one core (the last, or KOVALEN_BENCH_CPU), as the solver's
# benchmarks are compared.
cpu=${KOVALEN_BENCH_CPU:-$(( $(nproc) - 1 ))}
tmux -S "$socket" new-session -d -x 80 -y 25 \
  "env TERM=xterm-256color LANG=C.UTF-8 taskset -c $cpu '$build/bench/terminal_progress$suffix' '$dir/result'; touch '$dir/done'"
for _ in $(seq 1 600); do
  [ -e "$dir/done" ] && break
  sleep 0.2
done
[ -s "$dir/result" ] || { echo "no result from the benchmark" >&2; exit 1; }
cat "$dir/result"
