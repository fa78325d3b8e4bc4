#!/usr/bin/env bash
# Builds everything in build/ and runs every test; then, when clang with libFuzzer is
# installed, builds the fuzz targets in build-fuzz/ and runs each for a fixed number of runs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs="$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRY_COMPILE_JOBS="$jobs"
ninja -C build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

fuzz_runs="${QUARRY_FUZZ_RUNS:-20000}"
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe_dir/probe.cpp"
if command -v clang++ >/dev/null 2>&1 &&
   clang++ -fsanitize=fuzzer,address "$probe_dir/probe.cpp" -o "$probe_dir/probe" >/dev/null 2>&1; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRY_FUZZ=ON \
    -DQUARRY_BENCH=OFF -DQUARRY_COMPILE_JOBS="$jobs"
  targets=()
  while IFS= read -r f; do
    targets+=("$(basename "$f" .cpp)")
  done < <(find engine -name '*_fuzz.cpp' | sort)
  if [ ${#targets[@]} -gt 0 ]; then
    ninja -C build-fuzz -j "$jobs" "${targets[@]}"
    for t in "${targets[@]}"; do
      echo "fuzzing $t for $fuzz_runs runs"
      bin="$(find build-fuzz -type f -name "$t" -perm -u+x | head -n 1)"
      mkdir -p "build-fuzz/artifacts/$t"
      "$bin" -runs="$fuzz_runs" -artifact_prefix="build-fuzz/artifacts/$t/" -print_final_stats=0 2>&1 | tail -n 3
    done
  fi
else
  echo "clang with libFuzzer not found: fuzz targets skipped"
fi
