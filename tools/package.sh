#!/usr/bin/env bash
# Builds the Debian package build/velmor_<version>_<arch>.deb from the CMake install rules.
# Usage: tools/package.sh [--arch amd64|arm64] [--build-dir DIR] [--output-dir DIR] [--no-build]
#   --arch        the package's architecture (default: this machine's)
#   --build-dir   the configured build tree to install from (default: build, or build-arm64)
#   --output-dir  where the package goes (default: build)
#   --no-build    package what the build tree holds, without building the targets first
# Prints the package's path on the last line.
#
# Like debhelper: the install rules fill a staging root under /usr; binaries are stripped,
# manual pages and the changelog compressed, dependencies computed by dpkg-shlibdeps (plus the
# libraries JUCE opens at run time, packaging/debian/dlopen-libraries), and dpkg-gencontrol
# writes the control file.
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
        -h | --help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown option '$1' (try --help)" ;;
    esac
done

# Folders given are taken from where the script was called; everything else from the tree.
[ -z "$build_dir" ] || build_dir="$(realpath -m "$build_dir")"
output_dir="$(realpath -m "$output_dir")"
cd "$root"
[ "$output_dir" != "$root/build" ] || output_dir=build

native="$(dpkg --print-architecture)"
case "$arch" in
    amd64 | arm64) ;;
    *) die "--arch: expected amd64 or arm64, got '$arch'" ;;
esac

# What a cross build needs before there is anything to package.
if [ "$arch" != "$native" ]; then
    [ "$arch" = arm64 ] || die "cannot build $arch packages on $native"
    [ -x tools/cross-arm64.sh ] ||
        die "--arch arm64 needs tools/cross-arm64.sh (the arm64 cross build of velmor-render and the LV2 plug-in), which this tree does not have yet"
    build_dir="${build_dir:-build-arm64}"
    if [ $build -eq 1 ]; then
        nice -n 5 tools/cross-arm64.sh
    fi
    [ -f "$build_dir/cmake_install.cmake" ] ||
        die "tools/cross-arm64.sh left no configured build tree in $build_dir"
    triplet=aarch64-linux-gnu
    strip_tool="$triplet-strip"
    command -v "$strip_tool" > /dev/null || die "$strip_tool is missing (package binutils-$triplet)"
    shlibdeps_libs=(-l"/usr/lib/$triplet" -l"/lib/$triplet")
else
    build_dir="${build_dir:-build}"
    strip_tool=strip
    shlibdeps_libs=()
    if [ $build -eq 1 ]; then
        if [ ! -f "$build_dir/CMakeCache.txt" ]; then
            ./tools/build.sh --target velmor-render > /dev/null
        fi
        nice -n 5 cmake --build "$build_dir" -j2 --target Velmor_Standalone velmor-render Velmor_VST3 velmor-lv2
    fi
fi

[ -f "$build_dir/packaging/debian/control" ] || die "$build_dir is not a configured build tree of this project"
version="$(sed -n '1s/^velmor (\([^)]*\)).*/\1/p' "$build_dir/packaging/debian/changelog")"
[ -n "$version" ] || die "no version in $build_dir/packaging/debian/changelog"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
umask 022
# Laid out as debhelper does: a source folder whose debian/velmor is the package's root, the
# place dpkg-shlibdeps and dpkg-gencontrol expect it.
source="$work/source"
stage="$source/debian/velmor"
mkdir -p "$stage"
cp "$build_dir/packaging/debian/control" "$build_dir/packaging/debian/changelog" "$source/debian/"

# The files, exactly as the install rules put them under /usr.
DESTDIR="$stage" cmake --install "$build_dir" --prefix /usr > "$work/install.log" ||
    { cat "$work/install.log" >&2; die "cmake --install failed"; }

# Debian's rules for what is installed: no install manifests or caches, stripped binaries,
# compressed manual pages, plain permissions (libraries and plug-ins are not executable).
rm -f "$stage/usr/share/icons/hicolor/icon-theme.cache"
elf_files=()
while IFS= read -r -d '' file; do
    if cmp -s -n 4 "$file" <(printf '\177ELF'); then
        elf_files+=("$file")
    fi
done < <(find "$stage" -type f -print0 | sort -z)
[ ${#elf_files[@]} -gt 0 ] || die "the install left no binaries in the package"

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/"*
for file in "${elf_files[@]}"; do
    case "$file" in
        *.so) "$strip_tool" --remove-section=.comment --remove-section=.note --strip-unneeded "$file" ;;
        *) "$strip_tool" --remove-section=.comment --remove-section=.note "$file" ;;
    esac
done
gzip -9n "$stage/usr/share/man/man1/"*.1

doc="$stage/usr/share/doc/velmor"
install -d -m 0755 "$doc"
install -m 0644 packaging/copyright "$doc/copyright"
gzip -9nc "$build_dir/packaging/debian/changelog" > "$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"
# Lintian tags kept on purpose, one line each with its reason (none at present).
if [ -f packaging/debian/lintian-overrides ]; then
    install -D -m 0644 packaging/debian/lintian-overrides "$stage/usr/share/lintian/overrides/velmor"
fi

substvars="$source/debian/velmor.substvars"
install -d -m 0755 "$stage/DEBIAN"

(cd "$source" && DEB_HOST_ARCH="$arch" dpkg-shlibdeps -T"$substvars" "${shlibdeps_libs[@]}" "${elf_files[@]#"$source/"}") ||
    die "dpkg-shlibdeps failed"

# The libraries opened at run time, named by the packages that hold them on this system.
dlopen_package() {
    local soname="$1" multiarch path
    multiarch="$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2> /dev/null)"
    for path in "/usr/lib/$multiarch/$soname" "/lib/$multiarch/$soname"; do
        if [ -e "$path" ]; then
            dpkg -S "$path" 2> /dev/null | sed -n '1s/:.*//p'
            return
        fi
    done
}
depends=()
recommends=()
while read -r kind soname; do
    case "$kind" in "" | "#"*) continue ;; esac
    package="$(dlopen_package "$soname")"
    [ -n "$package" ] || die "no installed package holds $soname (needed to name the dependency)"
    case "$kind" in
        depends) depends+=("$package") ;;
        recommends) recommends+=("$package") ;;
        *) die "packaging/debian/dlopen-libraries: unknown kind '$kind'" ;;
    esac
done < packaging/debian/dlopen-libraries
join() { local IFS=","; echo "${*}" | sed 's/,/, /g'; }
echo "dlopen:Depends=$(join "${depends[@]}")" >> "$substvars"
echo "dlopen:Recommends=$(join "${recommends[@]}")" >> "$substvars"

(cd "$source" && DEB_HOST_ARCH="$arch" dpkg-gencontrol -pvelmor -T"$substvars" -Pdebian/velmor -f"$work/files") ||
    die "dpkg-gencontrol failed"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/"*

mkdir -p "$output_dir"
output="$(cd "$output_dir" && pwd)/velmor_${version}_${arch}.deb"
SOURCE_DATE_EPOCH="$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$build_dir/packaging/debian/changelog")" +%s)" \
    dpkg-deb --root-owner-group -Zxz --build "$stage" "$output" > /dev/null
echo "$(du -k "$output" | cut -f1) KiB, $(dpkg-deb -c "$output" | grep -vc '/$') files, installed $(dpkg-deb -f "$output" Installed-Size) KiB" >&2
echo "$output"
