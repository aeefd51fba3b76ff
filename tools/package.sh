#!/usr/bin/env bash
# Builds the Debian package build/velmor_<version>_<arch>.deb.
# Usage: tools/package.sh [--arch amd64|arm64] [--build-dir DIR] [--output-dir DIR] [--no-build]
#   --arch        the package's architecture (default: this machine's)
#   --build-dir   the build tree to package (default: build-deb; a new or package tree is
#                 configured as Debian builds packages, another tree packaged as it is; for
#                 arm64, build-arm64)
#   --output-dir  where the package goes (default: build)
#   --no-build    package what the build trees hold, without building first
# Prints the package's path on the last line.
#
# On this machine's architecture the package holds everything the CMake install rules install
# under /usr, built in build-deb/ as Debian builds its packages: with the hardening flags of
# dpkg-buildflags (stack protector, FORTIFY, full RELRO with BIND_NOW; the compiler makes
# position-independent executables by default) and without the update checker, since apt
# brings the updates of a package. For arm64 it holds what tools/cross-arm64.sh cross-builds without the framework:
# the LV2 DSP binary, with a Turtle that names no UI (hosts show their generic controls), and
# velmor-render once that build has one; the manual page, Turtle and control files still come
# from this machine's build tree.
#
# Like debhelper: binaries are stripped, manual pages and the changelog compressed,
# dependencies computed by dpkg-shlibdeps (plus the libraries JUCE opens at run time,
# packaging/debian/dlopen-libraries), and dpkg-gencontrol writes the control file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

arch="$(dpkg --print-architecture)"
build_dir=""
output_dir="$root/build"
build=1

die() {
    echo "package.sh: $*" >&2
    exit 1
}

while [ $# -gt 0 ]; do
    case "$1" in
        --arch) [ $# -ge 2 ] || die "--arch needs a value"; arch="$2"; shift 2 ;;
        --build-dir) [ $# -ge 2 ] || die "--build-dir needs a value"; build_dir="$2"; shift 2 ;;
        --output-dir) [ $# -ge 2 ] || die "--output-dir needs a value"; output_dir="$2"; shift 2 ;;
        --no-build) build=0; shift ;;
        -h | --help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown option '$1' (try --help)" ;;
    esac
done

# Folders given are taken from where the script was called; everything else from the tree.
[ -z "$build_dir" ] || build_dir="$(realpath -m "$build_dir")"
output_dir="$(realpath -m "$output_dir")"
cd "$root"

native="$(dpkg --print-architecture)"
native_build="build"
case "$arch" in
    amd64 | arm64) ;;
    *) die "--arch: expected amd64 or arm64, got '$arch'" ;;
esac
[ "$arch" = "$native" ] || [ "$arch" = arm64 ] || die "cannot build $arch packages on $native"

# This machine's build tree: the whole product, or (for a cross package) the Turtle generator
# and the configured manual pages and control files.
if [ "$arch" = "$native" ]; then
    native_build="${build_dir:-build-deb}"
    native_targets=(Velmor_Standalone velmor-render Velmor_VST3 velmor-lv2)
else
    native_targets=(velmor-lv2-turtle)
fi
if [ $build -eq 1 ]; then
    # A developer's tree (configured without the package's flags) is packaged as it is; the
    # package's own tree is configured here, and configured afresh when the flags change.
    if [ "$arch" = "$native" ] && [ -f "$native_build/CMakeCache.txt" ] && [ ! -f "$native_build/.package-flags" ]; then
        echo "package.sh: $native_build is not a package tree: packaged with its own settings" >&2
    elif [ "$arch" = "$native" ]; then
        ./tools/install-deps.sh
        # Debian's flags for a package, without the debugging information (the binaries are
        # stripped); the preprocessor's go into the compilers' flags, where CMake takes them.
        # Unused functions and data are left out of the binaries (each in its own section, the
        # linker drops those nothing refers to).
        eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g \
            DEB_CFLAGS_MAINT_APPEND="-ffunction-sections -fdata-sections" \
            DEB_CXXFLAGS_MAINT_APPEND="-ffunction-sections -fdata-sections" \
            DEB_LDFLAGS_MAINT_APPEND="-Wl,--gc-sections -Wl,--as-needed" dpkg-buildflags --export=sh)"
        export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS
        source tools/ccache-env.sh
        # A tree configured before with other flags is configured afresh.
        flags="$CXXFLAGS | $LDFLAGS"
        [ "$(cat "$native_build/.package-flags" 2> /dev/null)" = "$flags" ] || rm -rf "$native_build"
        cmake -S . -B "$native_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
            -DVELMOR_UPDATE_CHECK=OFF -DVELMOR_BUILD_TESTS=OFF -DVELMOR_BUILD_TOOLS=OFF -DVELMOR_BUILD_BENCH=OFF > /dev/null
        echo "$flags" > "$native_build/.package-flags"
    fi
    [ -f "$native_build/CMakeCache.txt" ] || ./tools/build.sh --target velmor-lv2-turtle > /dev/null
    # (Its progress goes to stderr: the last line of stdout is the package's path.)
    nice -n 5 cmake --build "$native_build" -j"${VELMOR_PACKAGE_JOBS:-2}" --target "${native_targets[@]}" >&2
fi
[ -f "$native_build/packaging/debian/control" ] || die "$native_build is not a configured build tree of this project"
version="$(sed -n '1s/^velmor (\([^)]*\)).*/\1/p' "$native_build/packaging/debian/changelog")"
[ -n "$version" ] || die "no version in $native_build/packaging/debian/changelog"

if [ "$arch" != "$native" ]; then
    build_dir="${build_dir:-$root/build-arm64}"
    if [ $build -eq 1 ]; then
        [ -x tools/cross-arm64.sh ] ||
            die "--arch arm64 needs tools/cross-arm64.sh (the arm64 cross build of the LV2 DSP binary and velmor-render), which this tree does not have yet"
        nice -n 5 tools/cross-arm64.sh > /dev/null
    fi
    [ -f "$build_dir/Velmor.so" ] ||
        die "--arch arm64 needs the arm64 LV2 DSP binary $build_dir/Velmor.so (made by tools/cross-arm64.sh), which is missing"
    triplet=aarch64-linux-gnu
    strip_tool="$triplet-strip"
    command -v "$strip_tool" > /dev/null || die "$strip_tool is missing (package binutils-$triplet)"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
umask 022
# Laid out as debhelper does: a source folder whose debian/velmor is the package's root, the
# place dpkg-shlibdeps and dpkg-gencontrol expect it.
source="$work/source"
stage="$source/debian/velmor"
mkdir -p "$stage"
cp "$native_build/packaging/debian/control" "$native_build/packaging/debian/changelog" "$source/debian/"
substvars="$source/debian/velmor.substvars"

if [ "$arch" = "$native" ]; then
    strip_tool="strip"
    # The files, exactly as the install rules put them under /usr.
    DESTDIR="$stage" cmake --install "$native_build" --prefix /usr > "$work/install.log" ||
        { cat "$work/install.log" >&2; die "cmake --install failed"; }
    rm -f "$stage/usr/share/icons/hicolor/icon-theme.cache"
    synopsis="cassette-tape emulator: application, LV2 and VST3 plug-ins"
    contents="This package contains the desktop application, which processes live audio through ALSA or JACK, the LV2 and VST3 plug-ins for digital audio workstations, and velmor-render, which processes audio files from the command line."
    provides="lv2-plugin, vst3-plugin"
    dlopen=1
else
    # The framework-free binaries: the LV2 DSP binary and velmor-render.
    bundle="$stage/usr/lib/lv2/Velmor.lv2"
    install -d "$bundle"
    install -m 0644 "$build_dir/Velmor.so" "$bundle/Velmor.so"
    "$native_build/plugins/lv2/velmor-lv2-turtle" "$bundle" "$(sed -n 's/^VELMOR_LV2_URI:[A-Z]*=//p' "$native_build/CMakeCache.txt")" \
        Velmor Velmor.so - \
        "$(sed -n 's/^Maintainer: \(.*\) <.*/\1/p' "$source/debian/control")" \
        "$(sed -n 's/^Homepage: //p' "$source/debian/control")" \
        "$(sed -n 's/^Maintainer: .*<\(.*\)>/\1/p' "$source/debian/control")" > /dev/null
    # The cross build's own renderer (its native/ folder holds one for this machine).
    renderer=""
    if [ -x "$build_dir/bin/velmor-render" ]; then renderer="$build_dir/bin/velmor-render"; fi
    synopsis="cassette-tape emulator: LV2 plug-in"
    contents="This package contains the LV2 plug-in without its faceplate UI (hosts show their own controls for it)"
    if [ -n "$renderer" ]; then
        install -D -m 0755 "$renderer" "$stage/usr/bin/velmor-render"
        install -D -m 0644 "$native_build/man/velmor-render.1" "$stage/usr/share/man/man1/velmor-render.1"
        synopsis="cassette-tape emulator: LV2 plug-in and file renderer"
        contents="$contents and velmor-render, which processes audio files from the command line"
    else
        echo "package.sh: $build_dir has no velmor-render; the arm64 package holds the LV2 plug-in alone" >&2
    fi
    contents="$contents. The desktop application and the VST3 plug-in need the framework and are built for $native only."
    provides="lv2-plugin"
    dlopen=0
fi
# What the package holds, in the description's second paragraph (wrapped into its lines).
{
    echo "velmor:Synopsis=$synopsis"
    # shellcheck disable=SC2016 # ${Newline} is dpkg's own variable, for dpkg-gencontrol
    echo "velmor:Contents=$(fmt -w 74 <<< "$contents" | sed ':a;N;$!ba;s/\n/${Newline}/g')"
    echo "velmor:Provides=$provides"
} >> "$substvars"

# Debian's rules for what is installed: stripped binaries, compressed manual pages, plain
# permissions (libraries and plug-ins are not executable).
elf_files=()
while IFS= read -r -d '' file; do
    if cmp -s -n 4 "$file" <(printf '\177ELF'); then
        elf_files+=("${file#"$source/"}")
    fi
done < <(find "$stage" -type f -print0 | sort -z)
[ ${#elf_files[@]} -gt 0 ] || die "nothing to package: no binaries were installed"

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
[ ! -d "$stage/usr/bin" ] || chmod 0755 "$stage/usr/bin/"*
for file in "${elf_files[@]}"; do
    case "$file" in
        *.so) "$strip_tool" --remove-section=.comment --remove-section=.note --strip-unneeded "$source/$file" ;;
        *) "$strip_tool" --remove-section=.comment --remove-section=.note "$source/$file" ;;
    esac
done
[ ! -d "$stage/usr/share/man/man1" ] || gzip -9n "$stage/usr/share/man/man1/"*.1

doc="$stage/usr/share/doc/velmor"
install -d -m 0755 "$doc"
install -m 0644 packaging/copyright "$doc/copyright"
gzip -9nc "$native_build/packaging/debian/changelog" > "$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"
# Lintian tags kept on purpose, one line each with its reason (none at present).
if [ -f packaging/debian/lintian-overrides ]; then
    install -D -m 0644 packaging/debian/lintian-overrides "$stage/usr/share/lintian/overrides/velmor"
fi

install -d -m 0755 "$stage/DEBIAN"
(cd "$source" && DEB_HOST_ARCH="$arch" dpkg-shlibdeps -T"$substvars" "${elf_files[@]}") || die "dpkg-shlibdeps failed"

# The libraries opened at run time, named by the packages that hold them on this system.
dlopen_package() {
    local path
    for path in "/usr/lib/$1" "/lib/$1"; do
        if [ -e "$path" ]; then
            dpkg -S "$path" 2> /dev/null | sed -n '1s/:.*//p'
            return
        fi
    done
}
depends=()
recommends=()
if [ $dlopen -eq 1 ]; then
    multiarch="$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2> /dev/null)"
    while read -r kind soname; do
        case "$kind" in "" | "#"*) continue ;; esac
        package="$(dlopen_package "$multiarch/$soname")"
        [ -n "$package" ] || die "no installed package holds $soname (needed to name the dependency)"
        case "$kind" in
            depends) depends+=("$package") ;;
            recommends) recommends+=("$package") ;;
            *) die "packaging/debian/dlopen-libraries: unknown kind '$kind'" ;;
        esac
    done < packaging/debian/dlopen-libraries
fi
join() {
    local IFS=","
    local joined="${*}"
    echo "${joined//,/, }"
}
echo "dlopen:Depends=$(join "${depends[@]}")" >> "$substvars"
echo "dlopen:Recommends=$(join "${recommends[@]}")" >> "$substvars"

(cd "$source" && DEB_HOST_ARCH="$arch" dpkg-gencontrol -pvelmor -T"$substvars" -Pdebian/velmor -f"$work/files") ||
    die "dpkg-gencontrol failed"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/"*

mkdir -p "$output_dir"
output="$output_dir/velmor_${version}_${arch}.deb"
SOURCE_DATE_EPOCH="$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$native_build/packaging/debian/changelog")" +%s)" \
    dpkg-deb --root-owner-group -Zxz --build "$stage" "$output" > /dev/null
echo "$(du -k "$output" | cut -f1) KiB, $(dpkg-deb -c "$output" | grep -vc '/$') files, installed $(dpkg-deb -f "$output" Installed-Size) KiB" >&2
echo "$output"
