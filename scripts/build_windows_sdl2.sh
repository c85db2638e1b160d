#!/usr/bin/env bash
# Cross-builds SDL2 for 64-bit Windows from Debian's source package, once, into a prefix:
#   scripts/build_windows_sdl2.sh BUILD_DIR
# prints the prefix (BUILD_DIR/prefix), which then holds SDL2.dll, its import library, headers and
# CMake package. SDL2's sources are kept in BUILD_DIR/sources.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$build/prefix
if [ -f "$prefix/bin/SDL2.dll" ] && [ -f "$prefix/lib/cmake/SDL2/SDL2Config.cmake" ]; then
  echo "$prefix"
  exit 0
fi
source=$("$here/fetch_source.sh" libsdl2 bookworm "$build/sources")
echo "build_windows_sdl2: building SDL2 for Windows" >&2
cmake -S "$source" -B "$build/sdl2-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF >&2
cmake --build "$build/sdl2-build" -j "${JOBS:-$(nproc)}" >&2
cmake --install "$build/sdl2-build" >&2
echo "$prefix"
