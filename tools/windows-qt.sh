#!/usr/bin/env bash
# Makes a static Qt for 64-bit Windows (MinGW-w64) from the source of Debian's
# own qt6-base, once, into a cache folder outside the source tree; prints its
# path. The host's moc, rcc and uic (same version) do the code generation.
# Usage: tools/windows-qt.sh    (QT_WIN_PREFIX overrides the cache folder)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
version="$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/+.*//')"
prefix="${QT_WIN_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/brevalo/qt-$version-mingw-static}"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

work="$prefix.build"
mkdir -p "$work"
cd "$work"
if [ ! -d src ]; then
    # apt-get source needs a deb-src line for the archive the binaries come from.
    if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
        list=/etc/apt/sources.list.d/debian.sources
        echo "Adding deb-src for $list" >&2
        sed 's/^Types: deb$/Types: deb-src/' "$list" |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/brevalo-deb-src.sources >/dev/null
        "${sudo_cmd[@]}" apt-get update -qq
    fi
    rm -rf dl && mkdir dl
    (cd dl && apt-get source -qq "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" >/dev/null)
    mv "$(find dl -mindepth 1 -maxdepth 1 -type d | head -n 1)" src
    rm -rf dl
fi

echo "Building static Qt $version for Windows in $work (once; about 15 minutes on 12 cores, over an hour on 2)" >&2
cmake -S src -B build -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_sql=OFF \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_static_runtime=ON \
    >configure.log 2>&1 || { tail -40 configure.log >&2; exit 1; }
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" >build.log 2>&1 || { tail -40 build.log >&2; exit 1; }
cmake --install build >install.log 2>&1 || { tail -20 install.log >&2; exit 1; }
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
