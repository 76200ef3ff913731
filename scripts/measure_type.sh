#!/usr/bin/env bash
# How long `type` of a large file takes in tola in an 80 x 25 tmux terminal, against
# `cat` of the same file in the same terminal (the cost of the bytes themselves).
#   scripts/measure_type.sh [build-dir] [file]   (default: a 10 MB file of 200,000 lines)
set -euo pipefail
build=$(realpath "${1:-build}")
dir=$(mktemp -d)
trap 'tmux -L tola_type kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
file=${2:-}
if [ -z "$file" ]; then
  file=$dir/big.txt
  awk 'BEGIN { for (i = 0; i < 200000; i++) printf "RIGA DI PROVA PER LA LETTURA SEQUENZIALE N.%05d\r\n", i % 100000 }' > "$file"
fi
cp "$file" "$dir/big.txt" 2>/dev/null || true
cd "$dir"

wait_for() {  # text
  until tmux -L tola_type capture-pane -p -t 0 | grep -q -- "$1"; do sleep 0.01; done
}
now() { date +%s.%N; }

tmux -L tola_type new-session -d -x 80 -y 25 -e LANG=C.UTF-8 -c "$dir" "$build/tola"
wait_for ' Comandi '
tmux -L tola_type send-keys -t 0 Right Up Enter
wait_for 'Parametri:'
tmux -L tola_type send-keys -t 0 "type big.txt"
start=$(now)
tmux -L tola_type send-keys -t 0 Enter
until tmux -L tola_type capture-pane -p -t 0 | tail -1 | grep -q ' T$'; do sleep 0.01; done
type_s=$(echo "$(now) - $start" | bc)
tmux -L tola_type kill-server

tmux -L tola_type new-session -d -x 80 -y 25 -c "$dir" "sh"
sleep 0.2
start=$(now)
tmux -L tola_type send-keys -t 0 "cat big.txt; echo FINE_CAT" Enter
wait_for '^FINE_CAT'
cat_s=$(echo "$(now) - $start" | bc)
printf 'type: %.2f s   cat: %.2f s   type / cat: %.2f\n' "$type_s" "$cat_s" "$(echo "$type_s / $cat_s" | bc -l)"
