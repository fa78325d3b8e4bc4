#!/usr/bin/env bash
# Checks the formatting of every C++ file when clang-format 14 is installed; builds
# everything in build/ and runs every test; then, when the compiler supports
# AddressSanitizer and UndefinedBehaviorSanitizer, builds the tests of the engine, of both
# games and of the program in build-sanitize/ and runs them once more under both; then, when clang
# with libFuzzer is installed (scripts/deps.sh installs it), builds the fuzz targets in
# build-fuzz/ and runs each for a fixed number of runs, at most QUARRY_FUZZ_SECONDS each.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs="$(nproc)"

# The formatting check: clang-format 14 (what .ci/run installs on Debian 12) must leave every
# C++ file of the tree as it is. Other versions place some lines apart, so they are not used.
format_tool=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1 &&
     "$candidate" --version | grep -qE 'version 14\.'; then
    format_tool="$candidate"
    break
  fi
done
cpp_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.h' '*.cpp'
  else
    find engine survival tutorial app bench -type f \( -name '*.h' -o -name '*.cpp' \) -print0
  fi
}
if [ -n "$format_tool" ]; then
  if ! cpp_files | xargs -0 "$format_tool" --dry-run --Werror; then
    echo "the formatting check failed: run $format_tool -i on the files above"
    exit 1
  fi
  echo "the formatting check passed"
else
  echo "clang-format 14 not found: formatting check skipped"
fi

# Line tables only: full debug information of every test program would fill about 19 GB.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DQUARRY_COMPILE_JOBS="$jobs"
ninja -C build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT

printf 'int main() { return 0; }\n' >"$probe_dir/main.cpp"
if "${CXX:-c++}" -fsanitize=address,undefined "$probe_dir/main.cpp" -o "$probe_dir/main" \
     >/dev/null 2>&1 && "$probe_dir/main"; then
  # -O1 with line tables only: about half the compile time of -O2 with full debug
  # information, and the reports still name files and lines.
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRY_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DQUARRY_BENCH=OFF \
    -DQUARRY_COMPILE_JOBS="$jobs"
  ninja -C build-sanitize -j "$jobs" engine_tests survival_tests tutorial_tests app_tests \
    quarry_with_test_game
  # A sanitized shard of the largest test program holds up to about 2.5 GB, so no more
  # shards run side by side than the available memory holds (at most one per job).
  shards="$jobs"
  mem_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || true)"
  if [ -n "$mem_kb" ] && [ "$mem_kb" -gt 0 ]; then
    fit=$((mem_kb / (2560 * 1024)))
    [ "$fit" -lt 1 ] && fit=1
    [ "$fit" -lt "$shards" ] && shards="$fit"
  fi
  # Each test program runs in that many shards, side by side, one program
  # after the other; any sanitizer report fails its shard.
  sanitize_failed=0
  for t in engine/engine_tests survival/survival_tests tutorial/tutorial_tests app/app_tests; do
    pids=()
    for ((shard = 0; shard < shards; ++shard)); do
      log="build-sanitize/$(basename "$t").$shard.log"
      GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" UBSAN_OPTIONS=print_stacktrace=1 \
        "build-sanitize/$t" --gtest_brief=1 >"$log" 2>&1 &
      pids+=("$!:$log")
    done
    for p in "${pids[@]}"; do
      if ! wait "${p%%:*}"; then
        tail -n 60 "${p#*:}"
        sanitize_failed=1
      fi
    done
  done
  [ "$sanitize_failed" = 0 ] || { echo "the sanitizer run failed"; exit 1; }
  echo "the sanitizer run passed"
else
  echo "the compiler has no AddressSanitizer/UndefinedBehaviorSanitizer: sanitizer run skipped"
fi

fuzz_runs="${QUARRY_FUZZ_RUNS:-20000}"
# Each target also stops after this many seconds, so that a slow machine keeps the stage
# bounded.
fuzz_seconds="${QUARRY_FUZZ_SECONDS:-120}"
fuzz_start=$SECONDS
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe_dir/probe.cpp"
if command -v clang++ >/dev/null 2>&1 &&
   clang++ -fsanitize=fuzzer,address "$probe_dir/probe.cpp" -o "$probe_dir/probe" >/dev/null 2>&1; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRY_FUZZ=ON \
    -DQUARRY_BENCH=OFF -DQUARRY_COMPILE_JOBS="$jobs"
  targets=()
  while IFS= read -r f; do
    targets+=("$(basename "$f" .cpp)")
  done < <(find engine app -name '*_fuzz.cpp' | sort)
  if [ ${#targets[@]} -gt 0 ]; then
    ninja -C build-fuzz -j "$jobs" "${targets[@]}"
    for t in "${targets[@]}"; do
      echo "fuzzing $t for $fuzz_runs runs (at most $fuzz_seconds s)"
      bin="$(find build-fuzz -type f -name "$t" -perm -u+x | head -n 1)"
      mkdir -p "build-fuzz/artifacts/$t"
      "$bin" -runs="$fuzz_runs" -max_total_time="$fuzz_seconds" \
        -artifact_prefix="build-fuzz/artifacts/$t/" -print_final_stats=0 2>&1 | tail -n 3
    done
  fi
  echo "the fuzz stage took $((SECONDS - fuzz_start)) s"
else
  echo "clang with libFuzzer not found: fuzz targets skipped"
fi
