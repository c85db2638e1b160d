#!/usr/bin/env bash
# Makes a Wine prefix of the Windows tests' own, once: scripts/wine_prefix.sh FOLDER
# (no display needed; Mono and Gecko, which the game does not use, are not installed).
set -euo pipefail
prefix=$1
if [ -f "$prefix/system.reg" ]; then exit 0; fi
mkdir -p "$prefix"
echo "wine_prefix: making $prefix" >&2
WINEPREFIX=$(cd "$prefix" && pwd) WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' DISPLAY= \
  timeout 120 wineboot --init >&2
WINEPREFIX=$(cd "$prefix" && pwd) timeout 30 wineserver --wait || true
