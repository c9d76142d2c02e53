#!/bin/sh
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer and
# UBSan) and runs them from their seeds in tests/fuzz/seeds/.
#
#   tools/fuzz.sh                    every target, a fixed number of runs (CI)
#   tools/fuzz.sh TARGET [SECONDS]   one target (fuzz_gif, ...) for longer
#                                    (300 s by default), -jobs in VEMRA_JOBS
#
# Without clang and its fuzzer runtime the step says so and succeeds.
# Inputs that crash land in build-fuzz/crashes/TARGET/; add each one to the
# target's seeds once it is fixed.  New inputs found on the way collect in
# build-fuzz/corpus/TARGET/, never in the seeds.
set -eu
cd "$(dirname "$0")/.."
jobs=${VEMRA_JOBS:-$(nproc)}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; fuzz targets skipped"
  exit 0
fi
probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  rm -rf "$probe"
  echo "fuzz: clang's fuzzer runtime is missing (libclang-rt-dev); fuzz targets skipped"
  exit 0
fi
rm -rf "$probe"

if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DVEMRA_FUZZ=ON >/dev/null
fi
cmake --build build-fuzz -j "$jobs" --target fuzz_all

# Every sanitizer report is fatal; a run over 10 s is a hang.  The freed
# memory AddressSanitizer holds back is kept small, so that a long run's
# memory stays near what the inputs need; one allocation over 256 MB (the
# targets give the program 12 MB for pictures) is reported as a fault.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=10}
options="-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=0"

run() {  # run CORPUS TARGET ARGS...: from the seeds, new inputs into CORPUS/TARGET
  corpus=$1/$2
  target=$2
  shift 2
  seeds=tests/fuzz/seeds/${target#fuzz_}
  mkdir -p "$corpus" "build-fuzz/crashes/$target"
  "build-fuzz/$target" $options -artifact_prefix="build-fuzz/crashes/$target/" "$@" "$corpus" "$seeds"
}

if [ $# -ge 1 ]; then
  target=$1
  seconds=${2:-300}
  [ -x "build-fuzz/$target" ] || { echo "fuzz: no target $target"; exit 1; }
  if [ "$jobs" -gt 1 ]; then
    # Each job logs to fuzz-N.log in the current directory.
    run build-fuzz/corpus "$target" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs"
  else
    run build-fuzz/corpus "$target" -max_total_time="$seconds"
  fi
  exit 0
fi

# CI: a fixed number of runs each, from a fixed seed and the seeds alone, so
# a run is repeatable.
# The counts keep the whole step near a minute on two cores; the slower
# targets get fewer.
runs_of() {
  case $1 in
    fuzz_shortcuts_write) echo 600 ;;
    fuzz_shortcuts | fuzz_skin | fuzz_convert) echo 2000 ;;
    fuzz_pc1 | fuzz_pi1) echo 1500 ;;
    *) echo 6000 ;;
  esac
}
targets=$(cd build-fuzz && ls | grep '^fuzz_[a-z0-9_]*$')
log=build-fuzz/fuzz-logs
rm -rf "$log" build-fuzz/ci-corpus
mkdir -p "$log"
# Round-robin over the jobs; each job runs its targets one after another.
lane=0
for t in $targets; do
  echo "$t" >> "$log/lane$lane"
  lane=$(( (lane + 1) % jobs ))
done
for list in "$log"/lane*; do
  (
    for t in $(cat "$list"); do
      if run build-fuzz/ci-corpus "$t" -runs="$(runs_of "$t")" -seed=1 > "$log/$t.txt" 2>&1; then
        echo "fuzz: $t passed"
      else
        echo "fuzz: $t FAILED (log: $log/$t.txt)"
        touch "$log/$t.failed"
      fi
    done
  ) &
done
wait
if ls "$log"/*.failed >/dev/null 2>&1; then
  for f in "$log"/*.failed; do
    t=$(basename "$f" .failed)
    tail -40 "$log/$t.txt"
  done
  echo "fuzz: failed: $(cd "$log" && ls *.failed | sed 's/\.failed$//' | tr '\n' ' ')"
  exit 1
fi
