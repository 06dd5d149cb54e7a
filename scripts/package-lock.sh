# Sourced by the scripts that install packages. A machine just started often
# runs its automatic updates: a step that finds the package manager locked
# waits for it rather than failing. apt-get waits for the dpkg lock itself
# (DPkg::Lock::Timeout); the package lists' lock and dpkg alone do not wait,
# so a step refused for a lock is tried again until the time is up.

vr_lock_wait=600
vr_apt_options=(-o DPkg::Lock::Timeout="$vr_lock_wait")

# Says, before a step that needs the package manager, how long it may wait.
vr_say_lock_wait() {
    echo "$1: $2; if another install holds the package manager, this waits for it up to $((vr_lock_wait / 60)) minutes"
}

# Runs a command of the package manager, again while a lock refuses it.
vr_with_lock_wait() {
    local deadline=$((SECONDS + vr_lock_wait)) said=0 status errors
    errors=$(mktemp)
    while :; do
        status=0
        "$@" 2>"$errors" || status=$?
        if [ "$status" -ne 0 ] && [ "$SECONDS" -lt "$deadline" ] &&
           grep -qiE 'could not get lock|unable to lock|lock (is|was) locked|locked by another' "$errors"; then
            if [ "$said" -eq 0 ]; then
                echo "another program holds the package manager's lock; waiting for it (up to $((vr_lock_wait / 60)) minutes)" >&2
                said=1
            fi
            sleep 5
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return "$status"
    done
}
