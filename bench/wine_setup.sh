# Sourced by the benchmarks that run the built program under Wine: a work
# folder, the build tree's prefix (or $WINEPREFIX), $DISPLAY or an Xvfb of
# their own, and one Wine server for every start. Without a window manager
# the prefix's X11 driver gets "Managed" = N, as the tests' runner does, or
# Wine waits 2 s on every window it hides. Sets work; removes it at exit.
export WINEPREFIX=${WINEPREFIX:-$PWD/build/win32/wineprefix} WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
xvfb_pid=
vr_bench_cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap vr_bench_cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -n1 "$work/display")
fi
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
if [ ! -f "$WINEPREFIX/.vr-unmanaged" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 &&
        touch "$WINEPREFIX/.vr-unmanaged"
fi
wineserver -p  # one server for every start
