# Cross-compiling for 64-bit ARM Linux with Debian's cross toolchain (crossbuild-essential-arm64)
# and the arm64 packages installed beside the host's (dpkg --add-architecture arm64). Programs
# built with it run on this machine through qemu-aarch64-static, CTest's tests included.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Debian installs arm64 libraries and their CMake files under the multiarch folders.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Programs run with the arm64 C library of dpkg's arm64 architecture (libc6:arm64, which the
# arm64 -dev packages bring), loader and library from one package: the cross toolchain's own
# copy under /usr/aarch64-linux-gnu can be of another Debian revision, and with its loader a
# program that starts a thread hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static;-L;/)

# pkg-config reads the arm64 packages' descriptions (libsndfile for the renderer).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
