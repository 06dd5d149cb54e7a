#!/usr/bin/env bash
# Whether the program answers whatever its text window holds, run by hand
# (not a test): examples/lorenz.vr with its text window listing every point
# (Frequency 1) into a captured file, at two sizes side by side in one run:
#   small  Last value 125: 12,501 rows a run
#   large  Last value 1000: 100,001 rows a run
# each with Lines 0 and with Lines 30,000 (3,750 for the small size, the
# same share). For each, answer_bench starts the program with /r, lets the
# first run end, chooses Start, times the answers to a message sent every
# 50 ms for 60 s, and then times reading the window's whole text. The table
# gives both sizes and the ratios of large to small: the program answers as
# it should when the worst answer of the large size is within 3 times the
# small one's plus 1 s, and its read within 16 times plus 5 s (the work
# grows as the rows, eight times over).
#
#   bench/text_window_bench.sh [Vantorel.exe] [answer_bench.exe]
#
# Defaults: the build tree's program and build/win32/bench/answer_bench.exe.
# The program runs from a copy of its whole folder, with settings of its own.
set -uo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/win32/bin/Vantorel.exe}
probe=${2:-build/win32/bench/answer_bench.exe}
for f in "$exe" "$probe"; do
    [ -f "$f" ] || { echo "text_window_bench: no $f (build the win32 tree first)" >&2; exit 1; }
done

. bench/wine_setup.sh

cp -a "$(dirname "$exe")/." "$work/"
[ "$(basename "$exe")" = Vantorel.exe ] || cp "$exe" "$work/Vantorel.exe"
printf '[Options]\r\nTip=0\r\nCheck previous=0\r\nSave position=0\r\n[Math libraries]\r\n' >"$work/Vantorel.ini"
windows_work=$(winepath -w "$work" 2>/dev/null)

# name, last value, Lines
make_problem() {
    # The Windows path through the environment: -v would take its backslashes as escapes.
    VR_OUT="$windows_work\\$1.txt" awk -v last="$2" -v lines="$3" '
        /^\[/ { section = $0 }
        /^Last value / { sub(/= .*/, "= " last) }
        section ~ /^\[Text window\]/ && /^Frequency / { sub(/= .*/, "= 1") }
        section ~ /^\[Text window\]/ && /^Lines / { sub(/= .*/, "= " lines) }
        section ~ /^\[Text window\]/ && /^Capture / { sub(/= .*/, "= Yes") }
        section ~ /^\[Text window\]/ && /^Output file / { print "Output file    = " ENVIRON["VR_OUT"]; next }
        { print }' examples/lorenz.vr >"$work/$1.vr"
}

declare -A worst read rows
cases=("small-all 125 0" "large-all 1000 0" "small-lines 125 3750" "large-lines 1000 30000")
for c in "${cases[@]}"; do
    read -r name last lines <<<"$c"
    make_problem "$name" "$last" "$lines"
    echo "text_window_bench: $name (Last value $last, Lines $lines)" >&2
    line=$(wine "$probe" "$work/Vantorel.exe" "$windows_work\\$name.vr" 60 2>"$work/$name.err" | tr -d '\r')
    [ -n "$line" ] || sed "s/^/  /" "$work/$name.err" >&2
    echo "  $line" >&2
    worst[$name]=$(sed -n 's/^worst answer \([0-9.]*\) s.*/\1/p' <<<"$line")
    read[$name]=$(sed -n 's/.*read \([0-9.]*\) s.*/\1/p' <<<"$line")
    rows[$name]=$(sed -n 's/.*s, \([0-9]*\) rows read.*/\1/p' <<<"$line")
    wineserver -k >/dev/null 2>&1
    wineserver -p
done

echo
echo "A second run into a full text window, under Wine: seconds (rows the window kept)"
printf '%-12s %22s %22s %8s %12s\n' "Lines" "small" "large" "ratio" "large within"
for kind in all lines; do
    s=small-$kind l=large-$kind
    [ -n "${worst[$s]}" ] && [ -n "${worst[$l]}" ] || { echo "text_window_bench: $kind: a run failed" >&2; continue; }
    label=$([ $kind = all ] && echo 0 || echo "30,000/3,750")
    printf '%-12s %22s %22s %8.1f %12.1f  worst answer\n' "$label" "${worst[$s]} (${rows[$s]})" \
        "${worst[$l]} (${rows[$l]})" "$(echo "${worst[$l]} / ${worst[$s]}" | bc -l)" \
        "$(echo "3 * ${worst[$s]} + 1" | bc -l)"
    printf '%-12s %22s %22s %8.1f %12.1f  read\n' "" "${read[$s]}" "${read[$l]}" \
        "$(echo "${read[$l]} / ${read[$s]}" | bc -l)" "$(echo "16 * ${read[$s]} + 5" | bc -l)"
done
