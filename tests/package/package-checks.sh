#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and checks it:
# lintian, the file list, the unpacked tree (LV2 host, programs, desktop entry, metainfo,
# manual pages, icons), and an install and removal in a scratch root. Nothing is installed
# on this machine.
# Usage: package-checks.sh <source dir> <build dir> <version> <app id> <LV2 URI>
set -euo pipefail
source_dir="$1"
build="$2"
version="$3"
app_id="$4"
lv2_uri="$5"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset LV2_PATH VST3_PATH DESTDIR

# Output is captured before grep -q reads it: with pipefail, a writer cut off by grep's early
# exit would count as a failure.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
section() { echo "== $*"; }

section "tools/package.sh"
# The package is built as it ships, in a package tree of its own inside this build tree (see
# tools/package.sh): a first run compiles it, later runs only what changed.
deb="$(VELMOR_PACKAGE_JOBS="${VELMOR_PACKAGE_JOBS:-2}" "$source_dir/tools/package.sh" --build-dir "$build/package-tree" \
    --output-dir "$work")"
arch="$(dpkg --print-architecture)"
[ "$(basename "$deb")" = "velmor_${version}_${arch}.deb" ] || fail "package name: $deb"
dpkg-deb -I "$deb" control

section "control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Computed from the binaries: the C library and the audio and X libraries they link or open.
depends="$(field Depends)"
for needed in libc6 libasound2 libfreetype6 libx11-6; do
    grep -qE "(^|, )$needed( |,|$)" <<< "$depends" || fail "Depends lacks $needed: $depends"
done

section "lintian"
# Errors and warnings fail; each tag the package keeps on purpose is overridden with its reason.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" | tee "$work/lintian.txt" ||
    fail "lintian reports errors or warnings"
grep -q '^[EW]: ' "$work/lintian.txt" && fail "lintian: $(grep -c '^[EW]: ' "$work/lintian.txt") errors or warnings"

section "dpkg-deb -c"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/files.txt"
for path in \
    /usr/bin/velmor \
    /usr/bin/velmor-render \
    /usr/lib/lv2/Velmor.lv2/manifest.ttl \
    /usr/lib/lv2/Velmor.lv2/Velmor.ttl \
    /usr/lib/lv2/Velmor.lv2/Velmor.so \
    /usr/lib/lv2/Velmor.lv2/VelmorUI.so \
    "/usr/lib/vst3/Velmor.vst3/Contents/$(uname -m)-linux/Velmor.so" \
    "/usr/share/applications/$app_id.desktop" \
    "/usr/share/metainfo/$app_id.metainfo.xml" \
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    /usr/share/man/man1/velmor.1.gz \
    /usr/share/man/man1/velmor-render.1.gz \
    /usr/share/doc/velmor/copyright \
    /usr/share/doc/velmor/changelog.gz; do
    grep -qxF "$path" "$work/files.txt" || fail "not in the package: $path"
done
icon_sizes=(16 24 32 48 64 128 256 512)
for size in "${icon_sizes[@]}"; do
    grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" "$work/files.txt" ||
        fail "no ${size}px icon in the package"
done
# Only /usr, and nothing a build tree or an icon cache leaves behind.
grep -v '^/usr/' "$work/files.txt" | grep -vxF '/' | sed 's/^/outside \/usr: /' | grep . && fail "files outside /usr"
grep -E 'install_manifest|icon-theme\.cache|\.a$|CMake' "$work/files.txt" && fail "build leftovers in the package"

section "unpacked with dpkg -x"
unpacked="$work/unpacked"
dpkg -x "$deb" "$unpacked"
usr="$unpacked/usr"

listed="$(LV2_PATH="$usr/lib/lv2" lv2ls)"
grep -qxF "$lv2_uri" <<< "$listed" || fail "lv2ls does not list $lv2_uri in the unpacked bundle: $listed"
info="$(LV2_PATH="$usr/lib/lv2" lv2info "$lv2_uri")"
grep -qF "file://$usr/lib/lv2/Velmor.lv2/" <<< "$info" || fail "lv2info: the plug-in does not come from the unpacked bundle"

[ "$("$usr/bin/velmor-render" --version)" = "velmor-render $version" ] || fail "velmor-render --version"
[ "$("$usr/bin/velmor" --version)" = "velmor $version" ] || fail "velmor --version"

entry="$usr/share/applications/$app_id.desktop"
complaints="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $complaints"
[ -z "$complaints" ] || fail "desktop-file-validate: $complaints"
grep -qxF "Exec=/usr/bin/velmor" "$entry" || fail "desktop entry: $(grep ^Exec= "$entry")"
grep -qxF "Icon=$app_id" "$entry" || fail "desktop entry: $(grep ^Icon= "$entry")"
# Desktops group the window with its menu entry by the window's class.
window_class="$("$source_dir/tests/install/window-class.sh" "$usr/bin/velmor" 2> /dev/null || true)"
echo "window class: $window_class, StartupWMClass: $(sed -n 's/^StartupWMClass=//p' "$entry")"
[ -n "$window_class" ] || fail "the installed application showed no window"
grep -qxF "StartupWMClass=$window_class" "$entry" || fail "desktop entry: StartupWMClass is not the window's class $window_class"

section "hardening"
# Every binary as Debian's hardening expects: PIE, stack protector, FORTIFY, full RELRO and
# BIND_NOW (hardening-check, from devscripts). Debian 12's flags bring no control-flow
# protection, which is not checked. The LV2 DSP binary calls only memcpy, memset and memmove
# with sizes known at run time, which FORTIFY cannot check at compile time: it is built with
# the flag, but hardening-check sees no protected call in it.
check_hardening() {
    local binary=$1
    shift
    hardening-check --quiet --nocfprotection "$@" "$binary" ||
        fail "hardening-check: $(hardening-check --nocfprotection "$@" "$binary" | grep -v ': yes' | tr '\n' ' ')"
}
check_hardening "$usr/bin/velmor"
check_hardening "$usr/bin/velmor-render"
check_hardening "$usr/lib/lv2/Velmor.lv2/Velmor.so" --nofortify
check_hardening "$usr/lib/lv2/Velmor.lv2/VelmorUI.so"
check_hardening "$usr/lib/vst3/Velmor.vst3/Contents/$(uname -m)-linux/Velmor.so"
hardening-check --nocfprotection "$usr/bin/velmor"

section "the package checks for no updates"
# apt brings its updates: the packaged application has no update check and asks no feed.
"$source_dir/tests/install/no-update-check.sh" "$usr/bin/velmor" > "$work/no-update.txt" 2>&1 ||
    fail "the installed application: $(tail -3 "$work/no-update.txt")"

metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo: no release $version"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "metainfo: launchable"
for picture in $(grep -o '/velmor/screenshots/[^<]*' "$metainfo" | xargs -n1 basename); do
    [ -f "$source_dir/docs/$picture" ] || [ -f "$source_dir/docs/figures/$picture" ] ||
        fail "metainfo names a screenshot the README does not have: $picture"
done

section "text without the system's fonts"
"$source_dir/tests/editor/text-without-fonts-e2e.sh" "$usr/bin/velmor" > "$work/text.txt" 2>&1 ||
    fail "the installed application draws blank texts without the system's fonts: $(grep -E 'FAIL|pixels' "$work/text.txt")"
grep 'pixels' "$work/text.txt" || true

section "manual pages"
# Rendered as man shows them, with groff's warnings on; every option the program's --help
# lists must be described.
render_page() {
    MANWIDTH=80 MAN_KEEP_FORMATTING=0 man --warnings -l "$1" 2> "$work/man-warnings.txt" | col -b
}
for page in velmor velmor-render; do
    file="$usr/share/man/man1/$page.1.gz"
    text="$(render_page "$file")"
    [ -s "$work/man-warnings.txt" ] && fail "man $page: $(cat "$work/man-warnings.txt")"
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES ENVIRONMENT FILES "SEE ALSO"; do
        grep -qx "$heading" <<< "$text" || fail "man $page: no $heading section"
    done
    grep -qF "Velmor $version" <<< "$text" || fail "man $page: no version in the footer"
    printf '%s\n' "$text" > "$work/$page.txt"
done

options="$("$usr/bin/velmor-render" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u)"
[ "$(wc -l <<< "$options")" -ge 10 ] || fail "velmor-render --help lists too few options: $options"
for option in $options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$work/velmor-render.txt" ||
        fail "man velmor-render does not describe $option"
done
grep -qE -- '--version' "$work/velmor.txt" || fail "man velmor does not describe --version"
for topic in "Velmor.settings" "state.json" "Presets" "BRIMWOLD_UPDATE_FEED" "BRIMWOLD_UPDATE_DIR"; do
    grep -qF "$topic" "$work/velmor.txt" || fail "man velmor does not mention $topic"
done

section "icons"
for size in "${icon_sizes[@]}"; do
    icon="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "size of $icon"
done
svg="$usr/share/icons/hicolor/scalable/apps/$app_id.svg"
# The scalable icon is the same drawing as the bitmaps: rendered at 256 px it matches the
# 256 px bitmap but for edge smoothing (and the hinted title).
rsvg-convert -w 256 -h 256 "$svg" -o "$work/svg-256.png" || fail "rsvg-convert cannot render $svg"
# (compare exits with 1 when the pictures differ at all.)
difference="$({ compare -metric RMSE "$work/svg-256.png" "$usr/share/icons/hicolor/256x256/apps/$app_id.png" null: 2>&1 || true; } |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')"
echo "scalable icon against the 256 px bitmap: RMSE $difference"
awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.03) }' || fail "the scalable icon differs from the bitmaps (RMSE $difference)"
# Every folder we install into is one the hicolor theme's index lists, so the icon cache
# (built by the theme's trigger after installing) takes the icons in.
index=/usr/share/icons/hicolor/index.theme
theme="$work/theme/hicolor"
mkdir -p "$theme"
cp "$index" "$theme/"
cp -r "$usr/share/icons/hicolor/." "$theme/"
listed_folders="$(sed -n 's/^Directories=//p' "$index" | tr ',' '\n')"
for folder in $(cd "$usr/share/icons/hicolor" && find . -mindepth 2 -maxdepth 2 -type d | sed 's|^\./||'); do
    grep -qxF "$folder" <<< "$listed_folders" || fail "the hicolor theme's index does not list $folder"
done
gtk-update-icon-cache --force --quiet "$theme" || fail "gtk-update-icon-cache"
grep -qF "$app_id" <<< "$(strings "$theme/icon-theme.cache")" || fail "the icon cache does not hold $app_id"

section "install and remove in a scratch root"
# dpkg with its own database under a temporary root: nothing on this machine is touched.
# The root has no other packages, so the dependencies are checked separately below.
scratch="$work/scratch"
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status" "$scratch/var/lib/dpkg/available"
dpkg_root() { dpkg --root="$scratch" --log=/dev/null --force-not-root --force-depends --force-script-chrootless "$@"; }
dpkg_root -i "$deb" || fail "dpkg -i into the scratch root"
grep -qx "Status: install ok installed" <<< "$(dpkg --root="$scratch" -s velmor)" || fail "not installed in the scratch root"
[ -x "$scratch/usr/bin/velmor-render" ] || fail "velmor-render not installed in the scratch root"
dpkg_root --purge velmor || fail "dpkg --purge in the scratch root"
leftovers="$(cd "$scratch" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -type d)"
[ -z "$leftovers" ] || fail "files left after removal: $leftovers"
leftover_folders="$(cd "$scratch" && find . -mindepth 1 -type d -not -path './var*' -not -empty)"
[ -z "$leftover_folders" ] || fail "folders left after removal: $leftover_folders"

section "dependencies"
# apt resolves them on this system without installing anything, and without writing its
# caches or taking its locks.
apt-get install --simulate --no-install-recommends -o Debug::NoLocking=1 -o Dir::Cache::pkgcache= \
    -o Dir::Cache::srcpkgcache= "$deb" > "$work/apt.txt" 2>&1 ||
    fail "apt-get cannot resolve the dependencies: $(cat "$work/apt.txt")"

section "arm64"
# The cross package, when tools/cross-arm64.sh has built its binaries here.
arm64_build="${VELMOR_ARM64_BUILD:-$source_dir/build-arm64}"
if [ -f "$arm64_build/Velmor.so" ]; then
    arm64_deb="$("$source_dir/tools/package.sh" --arch arm64 --no-build --build-dir "$arm64_build" --output-dir "$work")"
    [ "$(dpkg-deb -f "$arm64_deb" Architecture)" = arm64 ] || fail "arm64 package: $(dpkg-deb -f "$arm64_deb" Architecture)"
    lintian --fail-on error,warning --tag-display-limit 0 "$arm64_deb" || fail "lintian: arm64 package"
    dpkg -x "$arm64_deb" "$work/arm64"
    bundle="$work/arm64/usr/lib/lv2/Velmor.lv2"
    machine="$(readelf -h "$bundle/Velmor.so" | sed -n 's/^ *Machine: *//p')"
    [ "$machine" = AArch64 ] || fail "arm64 package: Velmor.so is built for $machine"
    grep -q 'ui:ui\|ui:binary' "$bundle/Velmor.ttl" "$bundle/manifest.ttl" && fail "the arm64 Turtle names a UI it does not ship"
    listed="$(LV2_PATH="$work/arm64/usr/lib/lv2" lv2ls)"
    grep -qxF "$lv2_uri" <<< "$listed" || fail "lv2ls does not list the arm64 bundle"
    echo "arm64: $(du -k "$arm64_deb" | cut -f1) KiB: $(dpkg-deb -c "$arm64_deb" | awk '{print $6}' | grep -v '/$' | tr '\n' ' ')"
else
    echo "skipped: no $arm64_build/Velmor.so (tools/cross-arm64.sh builds it)"
fi

if [ $failures -ne 0 ]; then
    echo "package: $failures check(s) failed"
    exit 1
fi
echo "package: $(du -k "$deb" | cut -f1) KiB, $(grep -vc '/$' "$work/files.txt") files; all checks passed"
