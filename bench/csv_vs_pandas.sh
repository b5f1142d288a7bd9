#!/usr/bin/env bash
# Reads one 500,000-record data file (three value columns) with our reader and with
# pandas.read_csv (date column parsed), side by side, and prints both times, their ratio,
# and the peak memory our read added against the file's size.
#   bench/csv_vs_pandas.sh [records]
# Uses Debian's python3 with pandas (/usr/bin/python3), not the first python3 on the PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-500000}
build=build/bench-csv
python=/usr/bin/python3

if ! "$python" -c 'import pandas' 2>/dev/null; then
  echo "csv_vs_pandas: $python has no pandas (Debian package python3-pandas; see scripts/setup)" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN480_BUILD_BENCH=ON \
  -DVN480_BUILD_UI=OFF -DVN480_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_csv -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/records.csv"
"$build/bench/bench_csv" --make-file="$file" --records="$records"

# Best of three runs each, so a busy machine disturbs both sides alike.
ours=$(for i in 1 2 3; do "$build/bench/bench_csv" --read-once="$file"; done)
ours_s=$(awk '/^seconds/ {print $2}' <<<"$ours" | sort -g | head -1)
peak_kb=$(awk '/^peak_added_kb/ {print $2}' <<<"$ours" | sort -g | tail -1)
file_bytes=$(awk '/^file_bytes/ {print $2; exit}' <<<"$ours")

pandas_s=$("$python" - "$file" <<'EOF'
import sys, time
import pandas as pd
path = sys.argv[1]
best = None
for _ in range(3):
    start = time.perf_counter()
    # Nine information and note lines precede the header; the file is code page 932.
    frame = pd.read_csv(path, encoding="cp932", skiprows=9, parse_dates=["日時"])
    took = time.perf_counter() - start
    assert len(frame) > 0 and str(frame["日時"].dtype).startswith("datetime64")
    best = took if best is None else min(best, took)
print(f"{best:.4f}")
EOF
)

awk -v ours="$ours_s" -v pandas="$pandas_s" -v peak="$peak_kb" -v bytes="$file_bytes" -v n="$records" 'BEGIN {
  printf "records:              %d (file %.1f MB)\n", n, bytes / 1e6
  printf "our reader:           %.3f s\n", ours
  printf "pandas.read_csv:      %.3f s (date column parsed)\n", pandas
  printf "ratio pandas/ours:    %.1f x\n", pandas / ours
  printf "peak memory of read:  %.1f MB = %.2f x file size\n", peak * 1024 / 1e6, peak * 1024 / bytes
}'
