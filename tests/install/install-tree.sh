#!/usr/bin/env bash
# Installs the build into two temporary prefixes and checks what lands where:
# - a system-style prefix whose path holds a space (the desktop entry must quote it);
# - a per-user install into $HOME/.local, with HOME a temporary folder, whose plug-ins must go
#   to ~/.lv2 and ~/.vst3, where an LV2 host finds them without any set-up.
# The installed LV2 and VST3 bundles are then loaded and checked by velmor-host.
# Usage: install-tree.sh <build dir> <project version> <app id> <velmor-host>
set -euo pipefail
build="$1"
version="$2"
app_id="$3"
host="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Nothing here may reach the real home folder or a real prefix.
export HOME="$work/home"
mkdir -p "$HOME"
unset DESTDIR LV2_PATH VST3_PATH

fail() { echo "FAIL: $*" >&2; exit 1; }
present() { [ -e "$1" ] || fail "missing: $1"; }
absent() { [ ! -e "$1" ] || fail "should not exist: $1"; }

install_to() {
    echo "== cmake --install --prefix $1"
    cmake --install "$build" --prefix "$1" > "$work/install.log" || { cat "$work/install.log"; fail "install into $1"; }
}

# What every prefix gets: the two programs, the desktop entry and the icons.
check_prefix() {
    local prefix="$1" exec_line="$2"

    for program in velmor velmor-render; do
        [ -x "$prefix/bin/$program" ] || fail "not an executable: $prefix/bin/$program"
    done
    [ "$("$prefix/bin/velmor" --version)" = "velmor $version" ] || fail "velmor --version: $("$prefix/bin/velmor" --version)"

    local entry="$prefix/share/applications/$app_id.desktop"
    present "$entry"
    local complaints
    complaints="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $complaints"
    [ -z "$complaints" ] || fail "desktop-file-validate: $complaints"
    grep -qFx "Categories=AudioVideo;Audio;" "$entry" || fail "categories in $entry"
    grep -qFx "Icon=$app_id" "$entry" || fail "icon name in $entry"
    grep -qFx "$exec_line" "$entry" || fail "expected '$exec_line' in $entry: $(grep ^Exec= "$entry")"

    for size in 32 48 64 128 256 512; do
        local icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
        present "$icon"
        [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "size of $icon"
    done
}

# A system-style prefix: plug-ins under it, nothing in the user's folders.
system="$work/opt prefix/usr"
install_to "$system"
check_prefix "$system" "Exec=\"$system/bin/velmor\""
present "$system/lib/lv2/Velmor.lv2/manifest.ttl"
present "$system/lib/vst3/Velmor.vst3/Contents/x86_64-linux/Velmor.so"
absent "$HOME/.lv2"
absent "$HOME/.vst3"

# Each plug-in binary exports its entry points and nothing else, so nothing inside it can
# clash with a host's own libraries.
exports_of() { nm -D --defined-only "$1" | awk '{ print $3 }' | sort | tr '\n' ' '; }
expect_exports() {
    local got
    got="$(exports_of "$1")"
    [ "$got" = "$2 " ] || fail "exports of $1: expected '$2', got '$got'"
}
expect_exports "$system/lib/lv2/Velmor.lv2/Velmor.so" "lv2_descriptor"
expect_exports "$system/lib/lv2/Velmor.lv2/VelmorUI.so" "lv2ui_descriptor"
expect_exports "$system/lib/vst3/Velmor.vst3/Contents/x86_64-linux/Velmor.so" "GetPluginFactory ModuleEntry ModuleExit"

# The LV2 DSP binary needs the C and C++ runtime and nothing else (no GUI, font, image or
# network library), and none is opened by name at run time either. A sanitizer build adds its
# runtimes.
needed="$(objdump -p "$system/lib/lv2/Velmor.lv2/Velmor.so" | awk '/NEEDED/ { print $2 }' | sort | tr '\n' ' ')"
for library in $needed; do
    case "$library" in
        libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*|libhwy.so.*) ;;
        libasan.so.*|libubsan.so.*|libtsan.so.*) ;;
        *) fail "the LV2 DSP binary needs $library (all: $needed)" ;;
    esac
done
! strings "$system/lib/lv2/Velmor.lv2/Velmor.so" | grep -E 'lib(X|curl|freetype|png|jpeg|gnutls)[a-zA-Z0-9_-]*\.so' \
    || fail "the LV2 DSP binary names a GUI or network library"

# A per-user install: programs and desktop files under ~/.local, plug-ins in ~/.lv2 and ~/.vst3.
user="$HOME/.local"
install_to "$user"
check_prefix "$user" "Exec=$user/bin/velmor"
present "$HOME/.lv2/Velmor.lv2/manifest.ttl"
present "$HOME/.vst3/Velmor.vst3/Contents/x86_64-linux/Velmor.so"
absent "$user/lib/lv2"
absent "$user/lib/vst3"

# An LV2 host with no set-up finds the user's bundle.
uri="$(lv2ls | grep -i velmor)" || fail "lv2ls does not list the plug-in in ~/.lv2"
info="$(lv2info "$uri")"
grep -qF "Bundle:            file://$HOME/.lv2/Velmor.lv2/" <<< "$info" || fail "lv2info: bundle not in ~/.lv2: $info"

echo "== velmor-host check lv2 (installed)"
"$host" check lv2 "$HOME/.lv2/Velmor.lv2"
echo "== velmor-host check vst3 (installed)"
"$host" check vst3 "$HOME/.vst3/Velmor.vst3"
echo "install tree: OK"
