# Shared by the benchmark scripts (sourced): each command runs once per
# round, the rounds interleaved, and the best wall-clock time counts, on one
# core where taskset is there.
one_core=()
if command -v taskset >/dev/null; then one_core=(taskset -c 0); fi
declare -A best
run() {  # run NAME COMMAND...: keeps the best time of NAME, in nanoseconds
  local name="$1" start end t
  shift
  start=$(date +%s%N)
  "${one_core[@]}" "$@" >/dev/null 2>&1 || [ -n "${BENCH_ALLOW_FAILURE:-}" ] || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  t=$((end - start))
  if [ -z "${best[$name]:-}" ] || [ "$t" -lt "${best[$name]}" ]; then best[$name]=$t; fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.0f ms", ns / 1e6 }'; }
