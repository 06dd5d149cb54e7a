#!/usr/bin/env bash
# The whole program at work, run by hand (not a test): Vantorel.exe /x under
# Wine on generated Lorenz problems (examples/lorenz.vr with other spans and
# "Frequency" keys), side by side in one run, rounds interleaved, best and
# median wall time of each:
#   start-up and exit alone   Lorenz over [0, 0.01]
#   all shown                 [0, 500]: graph every point, text window every
#                             10th, status line every point (50,000 points)
#   graph off / text off / status off / nothing shown
#                             the same with that "Frequency" 0
#
#   bench/program_bench.sh [rounds] [Vantorel.exe]
#
# Defaults: 3 rounds, build/win32/bin/Vantorel.exe. The program runs from a
# copy of its whole folder (fonts, plug-in and image library beside it, as
# the build leaves them), so that its settings file stays out of the real
# one. Every run has a time limit, VR_BENCH_LIMIT seconds (default 900): a
# run that waits for a person is ended and reported. A run that fails (any
# exit code but 0, the limit too) is reported and not timed: the table
# counts the failed runs of each problem, its times are those of the runs
# that ended well ("failed" where none did), and the script then exits 1.
# Uses $DISPLAY, or an Xvfb of its own; the Wine prefix $WINEPREFIX, or
# build/win32/wineprefix (made once; without a window manager its X11
# driver gets "Managed" = N, as the tests' runner does, or Wine waits 2 s on
# every window it hides).
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
exe=${2:-build/win32/bin/Vantorel.exe}
[ -f "$exe" ] || { echo "program_bench: no $exe (build the win32 tree first)" >&2; exit 1; }

. bench/wine_setup.sh

# The program with everything beside it; it reads its settings there: no
# tip, no instance check.
limit=${VR_BENCH_LIMIT:-900}
folder=$(dirname "$exe")
cp -a "$folder/." "$work/"
[ "$(basename "$exe")" = Vantorel.exe ] || cp "$exe" "$work/Vantorel.exe"
printf '[Options]\r\nTip=0\r\nCheck previous=0\r\nSave position=0\r\n[Math libraries]\r\n' >"$work/Vantorel.ini"

# problem name, last value, then the "Frequency" of status line, graph and text window
make_problem() {
    awk -v last="$2" -v fs="$3" -v fg="$4" -v ft="$5" '
        /^\[/ { section = $0 }
        /^Last value / { sub(/= .*/, "= " last) }
        /^Frequency / {
            if (section ~ /^\[Status line\]/) sub(/= .*/, "= " fs)
            else if (section ~ /^\[Graphics window\]/) sub(/= .*/, "= " fg)
            else if (section ~ /^\[Text window\]/) sub(/= .*/, "= " ft)
        }
        { print }' examples/lorenz.vr >"$work/$1.vr"
}
names=(startup all graph-off text-off status-off none)
labels=("start-up and exit alone ([0, 0.01])" "[0, 500] graph, text window, status line"
        "[0, 500] graph off" "[0, 500] text window off" "[0, 500] status line off"
        "[0, 500] nothing shown")
make_problem startup 0.01 1 1 10
make_problem all 500 1 1 10
make_problem graph-off 500 1 0 10
make_problem text-off 500 1 1 0
make_problem status-off 500 0 1 10
make_problem none 500 0 0 0

windows_work=$(winepath -w "$work" 2>/dev/null)
declare -A times failures
failed=0
for ((r = 1; r <= rounds; ++r)); do
    for name in "${names[@]}"; do
        start=$(date +%s.%N)
        timeout -k 10 "$limit" wine "$work/Vantorel.exe" /x "$windows_work\\$name.vr" >/dev/null 2>&1
        rc=$?
        end=$(date +%s.%N)
        if [ "$rc" = 0 ]; then
            times[$name]+="$(echo "$end - $start" | bc) "
            continue
        fi
        # A failed run measures nothing: reported and counted, not timed.
        if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
            # Whatever it waited on (a box, a hung run) goes with the server.
            echo "program_bench: $name did not end within $limit s; stopped, not timed" >&2
            wineserver -k >/dev/null 2>&1
            wineserver -p
        else
            echo "program_bench: $name failed (exit code $rc); not timed" >&2
        fi
        failures[$name]=$((${failures[$name]:-0} + 1))
        failed=$((failed + 1))
    done
    echo "round $r of $rounds done" >&2
done

stats() {  # best and median of the numbers given
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f %.2f", v[1], v[int((NR + 1) / 2)] }'
}
base=
[ -n "${times[startup]:-}" ] && read -r base _ <<<"$(stats ${times[startup]})"
echo
echo "Vantorel.exe /x under Wine, wall seconds, best and median of the runs of $rounds rounds that did not fail"
printf '%-44s %8s %8s %16s %8s\n' "problem" "best" "median" "best - start-up" "failed"
for i in "${!names[@]}"; do
    name=${names[$i]}
    best=failed median=failed above=-
    if [ -n "${times[$name]:-}" ]; then
        read -r best median <<<"$(stats ${times[$name]})"
        [ -z "$base" ] || above=$(printf '%.2f' "$(echo "$best - $base" | bc)")
    fi
    printf '%-44s %8s %8s %16s %8s\n' "${labels[$i]}" "$best" "$median" "$above" "${failures[$name]:-0} of $rounds"
done
if [ "$failed" != 0 ]; then
    echo "program_bench: $failed of $((rounds * ${#names[@]})) runs failed; their problems' figures are not whole" >&2
    exit 1
fi
