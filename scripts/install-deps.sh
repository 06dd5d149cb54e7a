#!/usr/bin/env bash
# Installs what building and testing need on Debian 12. Non-interactive and
# idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(cmake make g++ g++-multilib g++-mingw-w64-i686 binutils-mingw-w64-i686
          wine wine32 wine64 xvfb x11-utils googletest imagemagick ghostscript
          libfmt-dev patch)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

. "$(dirname "$0")/package-lock.sh"

need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1

missing=()
for p in "${packages[@]}"; do
    arch_p=$p
    [ "$p" = wine32 ] && arch_p=wine32:i386
    dpkg-query -W -f='${Status}' "$arch_p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$arch_p")
done

if [ "$need_i386" -eq 1 ] || [ "${#missing[@]}" -gt 0 ]; then
    vr_say_lock_wait install-deps "installing ${missing[*]:-the i386 architecture}"
    [ "$need_i386" -eq 0 ] || vr_with_lock_wait "${sudo_cmd[@]}" dpkg --add-architecture i386
    vr_with_lock_wait "${sudo_cmd[@]}" apt-get "${vr_apt_options[@]}" update -qq
    vr_with_lock_wait "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get "${vr_apt_options[@]}" install -y -qq "${missing[@]}"
fi

# Machines whose kernel cannot run 32-bit programs (and any machine with
# VR_FORCE_EMULATION=1): the host tests and Wine run under a patched
# user-mode emulator, built once here.
. "$(dirname "$0")/machine-kind.sh"
vr_detect_machine_kind
if [ "$vr_emulated" = 1 ]; then
    "${sudo_cmd[@]}" env VR_FORCE_EMULATION="${VR_FORCE_EMULATION:-0}" \
        "$(dirname "$0")/emulation/setup.sh"
fi
