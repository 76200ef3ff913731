#!/usr/bin/env bash
# Measures the figures of the in-process benchmarks on this machine (the compiler, the
# formatter, the cross-referencer, the menu step, the terminal output, the text
# decoding) and writes them into bench/README.md between its "bench_figures.sh" marks,
# with the machine and the date, so the figures there are measured, never copied.
#   scripts/bench_figures.sh [BUILD_DIR]     (default build/, made by ./run-tests.sh)
# The whole-program tables (bench_workloads) have their own command in bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
programs=(bench_compiler bench_format bench_xref bench_shell_menus bench_terminal_output bench_text_decoding)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for p in "${programs[@]}"; do
  [ -x "$build/bench/$p" ] || { echo "bench_figures.sh: $build/bench/$p is not built (-DTOLA_BENCHMARKS=ON)" >&2; exit 1; }
  "$build/bench/$p" --benchmark_out="$out/$p.json" --benchmark_out_format=json --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true > /dev/null
done
python3 - "$out" "${programs[@]}" <<'PY'
import json, os, platform, re, sys, datetime
out, programs = sys.argv[1], sys.argv[2:]
cpu = platform.processor() or platform.machine()
try:
    for line in open('/proc/cpuinfo'):
        if line.startswith('model name'):
            cpu = line.split(':', 1)[1].strip()
            break
except OSError:
    pass
rows = []
for p in programs:
    data = json.load(open(os.path.join(out, p + '.json')))
    for b in data['benchmarks']:
        if b.get('aggregate_name') != 'median':
            continue
        name = b['run_name']
        extra = ''
        if 'bytes_per_second' in b:
            extra = f"{b['bytes_per_second'] / 1e6:.0f} MB/s"
        elif 'items_per_second' in b:
            extra = f"{b['items_per_second']:.3g} items/s"
        for k, v in b.items():
            if k not in ('name', 'run_name', 'run_type', 'aggregate_name', 'aggregate_unit', 'family_index',
                         'per_family_instance_index', 'repetitions', 'threads', 'iterations', 'real_time',
                         'cpu_time', 'time_unit', 'bytes_per_second', 'items_per_second', 'repetition_index') \
                    and isinstance(v, (int, float)):
                extra += (', ' if extra else '') + f"{k} {v:.4g}"
        rows.append(f"| `{p}` | {name} | {b['real_time']:.3g} {b['time_unit']} | {extra} |")
date = datetime.date.today().isoformat()
table = '\n'.join([
    f"Measured by `scripts/bench_figures.sh` on {date}, {cpu} ({os.cpu_count()} CPUs): the median of",
    "three runs of each benchmark, wall-clock time. A shared machine moves these by up to",
    "±30 %; the instruction counts of `bench_workloads --instructions` are the stable figures.",
    "",
    "| program | benchmark | time | throughput and counters |",
    "|---|---|---|---|",
] + rows)
path = 'bench/README.md'
text = open(path, encoding='utf-8').read()
begin, end = '<!-- bench_figures.sh: begin -->', '<!-- bench_figures.sh: end -->'
if begin not in text:
    text = text.rstrip('\n') + '\n\n## Measured here: `scripts/bench_figures.sh`\n\n' + begin + '\n' + end + '\n'
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
open(path, 'w', encoding='utf-8').write(head + begin + '\n' + table + '\n' + end + tail)
print(f"bench/README.md: {len(rows)} figures written")
PY
