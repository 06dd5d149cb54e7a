#!/usr/bin/env bash
# The program against XPPAUT on the same long Lorenz run, run by hand (not a
# test): side by side in one run, rounds interleaved, every run under a time
# limit, best and median wall time of each and the ratios XPPAUT / program.
#
#   XPPAUT        xppaut -silent lorenz.ode -outfile OUT: meth=83dp,
#                 toler=atoler=1e-9, dt=0.01, total=10000 (1,000,001 rows)
#   text          Vantorel.exe /x: Lorenz over [0, 10000], tolerance 1e-9,
#                 step 0.01; text window "Frequency" 1, "Lines" 100, its
#                 rows captured to a file; graph and status line off
#   all shown     the same with the graph window and the status line at
#                 every point
#
#   bench/peer_bench.sh [rounds] [limit seconds] [last value]
#
# Defaults: 3 rounds, 3600 s, 10000. XPPAUT (Debian package xppaut) is
# installed when missing. The program runs where the build put it
# (build/win32/bin, beside its fonts and Elliptic.dll; $VR_BIN names another
# such folder, another build's for a comparison) under Wine, with $DISPLAY or an Xvfb
# of its own and $WINEPREFIX or build/win32/wineprefix. Prints each file's
# rows and checksum, so that two builds can be compared byte for byte.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
limit=${2:-3600}
last=${3:-10000}
bin=${VR_BIN:-build/win32/bin}
exe=$bin/Vantorel.exe
# The default settings load the Elliptic plug-in beside the program; without
# it a message box would wait for ever.
for f in "$exe" "$bin/Elliptic.dll"; do
    [ -f "$f" ] || { echo "peer_bench: no $f (build the win32 tree first)" >&2; exit 1; }
done
if ! command -v xppaut >/dev/null; then
    echo "peer_bench: installing xppaut" >&2
    apt-get install -y xppaut >/dev/null || { echo "peer_bench: cannot install xppaut" >&2; exit 1; }
fi

. bench/wine_setup.sh

cat >"$work/lorenz.ode" <<EOF
# Lorenz at the classical parameters
dx/dt=sigma*(y-x)
dy/dt=x*(rho-z)-y
dz/dt=x*y-beta*z
par sigma=10,rho=28,beta=2.66666666666667
init x=1,y=1,z=1
@ meth=83dp, toler=1e-9, atoler=1e-9, dt=0.01, total=$last
@ maxstor=$(( ${last%.*} * 100 + 10 )), bounds=1e10
done
EOF

windows_work=$(winepath -w "$work" 2>/dev/null)
# problem name, then the "Frequency" of status line and graph window
make_problem() {
    # The Windows path goes through the environment: awk -v would take its
    # backslashes for escapes.
    OUT="$windows_work\\$1.txt" awk -v last="$last" -v fs="$2" -v fg="$3" '
        /^\[/ { section = $0 }
        /^Last value / { sub(/=.*/, "= " last) }
        /^Tolerance / { sub(/=.*/, "= 1e-09") }
        /^Frequency / {
            if (section ~ /^\[Status line\]/) sub(/=.*/, "= " fs)
            else if (section ~ /^\[Graphics window\]/) sub(/=.*/, "= " fg)
            else if (section ~ /^\[Text window\]/) sub(/=.*/, "= 1")
        }
        section ~ /^\[Text window\]/ && /^Lines / { sub(/=.*/, "= 100") }
        section ~ /^\[Text window\]/ && /^Capture / { sub(/=.*/, "= Yes") }
        section ~ /^\[Text window\]/ && /^Output file / { sub(/=.*/, "= " ENVIRON["OUT"]) }
        { print }' examples/lorenz.vr >"$work/$1.vr"
}
make_problem text 0 0
make_problem all 1 1

names=(xppaut text all)
labels=("XPPAUT 83dp, every point to a file" "program: text window, captured"
        "program: graph, status line, text window")
declare -A times
run_one() {  # name; sets rc
    case $1 in
    xppaut) (cd "$work" && timeout "$limit" xppaut -silent lorenz.ode -outfile xppaut.dat >/dev/null 2>&1) ;;
    *) rm -f "$work/$1.txt"
       timeout "$limit" wine "$exe" /x "$windows_work\\$1.vr" >/dev/null 2>&1 ;;
    esac
    rc=$?
}
for ((r = 1; r <= rounds; ++r)); do
    for name in "${names[@]}"; do
        start=$(date +%s.%N)
        run_one "$name"
        end=$(date +%s.%N)
        if [ "$rc" = 124 ]; then
            echo "peer_bench: $name over the limit of $limit s" >&2
            times[$name]+="inf "
            continue
        fi
        [ "$rc" = 0 ] || echo "peer_bench: $name ended with $rc" >&2
        times[$name]+="$(echo "$end - $start" | bc) "
    done
    echo "round $r of $rounds done" >&2
done

stats() {  # best and median of the numbers given
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%s %s", v[1], v[int((NR + 1) / 2)] }'
}
read -r peer _ <<<"$(stats ${times[xppaut]})"
echo
echo "Lorenz over [0, $last], tolerance 1e-9, wall seconds, best and median of $rounds rounds"
printf '%-44s %9s %9s %14s\n' "run" "best" "median" "XPPAUT / this"
for i in "${!names[@]}"; do
    read -r best median <<<"$(stats ${times[${names[$i]}]})"
    ratio=$(awk -v a="$peer" -v b="$best" 'BEGIN { if (b == "inf" || b <= 0) print "-"; else printf "%.2f", a / b }')
    printf '%-44s %9.2f %9.2f %14s\n' "${labels[$i]}" "$best" "$median" "$ratio"
done
echo
for f in xppaut.dat text.txt all.txt; do
    [ -f "$work/$f" ] && printf '%-12s %9d rows  md5 %s\n' "$f" "$(wc -l <"$work/$f")" "$(md5sum <"$work/$f" | cut -c1-32)"
done
