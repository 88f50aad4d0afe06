#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (ASan + UBSan) in build-fuzz/ and
# runs each of them for SECONDS, all at once: fuzz.sh SECONDS.
# Each harness starts from its seed corpus (tests/fuzz/corpus/NAME, never
# written) and grows a working corpus in build-fuzz/corpus/NAME, with the
# dictionary tests/fuzz/NAME.dict where there is one. An input that
# fails is saved in build-fuzz/findings/NAME/; copy it to tests/fuzz/findings/NAME/
# so the regular suite replays it, and mend the fault.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="$1"
dir="$root/build-fuzz"
CC=clang CXX=clang++ QUIET=1 "$root/scripts/build.sh" build-fuzz RelWithDebInfo -DSWIMLAB_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

harnesses=(TargaFuzz FontFuzz ProfileFuzz InputScriptFuzz OptionsFuzz SaveFuzz ArchiveFuzz)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stamp="$dir/fuzz-start"
touch "$stamp"
pids=()
for name in "${harnesses[@]}"; do
    mkdir -p "$dir/corpus/$name" "$dir/findings/$name" "$dir/run/$name"
    dict=()
    if [ -f "$root/tests/fuzz/$name.dict" ]; then dict=(-dict="$root/tests/fuzz/$name.dict"); fi
    (cd "$dir/run/$name" &&
        "$dir/tests/fuzz/$name" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$dir/findings/$name/" "$dir/corpus/$name" "$root/tests/fuzz/corpus/$name" \
            >"$dir/$name.log" 2>&1) &
    pids+=($!)
done

failed=0
for i in "${!harnesses[@]}"; do
    name="${harnesses[$i]}"
    status=0
    wait "${pids[$i]}" || status=$?
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$name.log" | grep -o '[0-9]*$' || echo '?')"
    cov="$(grep -o 'cov: [0-9]*' "$dir/$name.log" | tail -1 | grep -o '[0-9]*' || echo '?')"
    found="$(find "$dir/findings/$name" -type f -newer "$stamp" | wc -l)"
    echo "fuzz: $name: $runs runs, coverage $cov, $found findings (log: build-fuzz/$name.log)"
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then failed=1; fi
done
exit $failed
