#!/usr/bin/env bash
# Measures the shell in a real 80 x 25 terminal (tmux):
#   - bytes tola writes to the terminal for one arrow key in the menus,
#   - bytes written per second while idle (the clock),
#   - CPU used by an idle tola in the menus over 10 seconds,
#   - time from start to the first full menu screen.
# Usage: scripts/measure_shell.sh [path/to/tola]   (default: build/tola)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tola="$(realpath "${1:-$root/build/tola}")"
[ -x "$tola" ] || { echo "tola not found: $tola (build it first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

work="$(mktemp -d)"
sock="tola_measure_$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$root"/data/tola.msg "$root"/data/tola.ini "$work"/
printf 'set -g status off\n' > "$work/tmux.conf"
tm() { tmux -L "$sock" "$@"; }
size() { stat -c %s "$work/out.bin"; }
now_ms() { date +%s%3N; }

# Start, and wait for the full menu screen: status line and clock drawn.
start=$(now_ms)
tm -f "$work/tmux.conf" new-session -d -x 80 -y 25 -e LANG=C.UTF-8 -c "$work" "$tola"
status_text="$(sed -n 8p "$work/tola.msg" | tr -d '\r' | cut -c1-20)"
until tm capture-pane -p -t 0 | grep -q -- "$status_text" && tm capture-pane -p -t 0 | grep -Eq '[0-9]{2}:[0-9]{2}:[0-9]{2}'; do
  sleep 0.005
  [ $(( $(now_ms) - start )) -lt 10000 ] || { echo "no menu screen after 10 s" >&2; exit 1; }
done
ready=$(now_ms)
pid="$(tm display-message -p -t 0 '#{pane_pid}')"

tm pipe-pane -t 0 "cat >> '$work/out.bin'"
sleep 1.5

# Idle output: the clock redraw, once a second.
a=$(size); sleep 3; b=$(size)
idle_per_second=$(( (b - a) / 3 ))

# One arrow key: the bytes that arrive within 300 ms of it, minus a clock tick's share.
arrow_total=0
per_key=""
for key in Right Right Right Down Down Up; do
  sleep 0.5
  a=$(size); tm send-keys -t 0 "$key"; sleep 0.3; b=$(size)
  arrow_total=$(( arrow_total + b - a ))
  per_key="$per_key $key=$(( b - a ))"
done
arrow_avg=$(( arrow_total / 6 ))

# CPU of the idle process over 10 seconds (utime + stime in clock ticks).
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); sleep 10; t1=$(ticks)
cpu_percent=$(awk -v d=$(( t1 - t0 )) -v hz="$hz" 'BEGIN { printf "%.2f", d * 100 / (hz * 10) }')

echo "time to the first full menu screen: $(( ready - start )) ms (tmux start included)"
echo "bytes per arrow key (average of 6, clock ticks included): $arrow_avg  ($per_key )"
echo "bytes per second while idle (clock): $idle_per_second"
echo "CPU while idle over 10 s: $cpu_percent % ($(( t1 - t0 )) ticks of 1/$hz s)"
