#!/usr/bin/env bash
# Fetches and unpacks a Debian source package into a cache folder, once:
#   scripts/fetch_source.sh PACKAGE SUITE CACHE
# prints the folder of its unpacked source. apt-get checks every file it downloads against the
# suite's signed index. The machine's own apt set-up is left as it is: a source list of our own,
# and lists of our own in the cache.
set -euo pipefail
package=$1 suite=$2 cache=$3
mkdir -p "$cache/lists/partial"
cache=$(cd "$cache" && pwd)
unpacked=$(find "$cache" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
if [ -n "$unpacked" ]; then
  echo "$unpacked"
  exit 0
fi
command -v dpkg-source >/dev/null 2>&1 || { echo "fetch_source: dpkg-source is missing (package dpkg-dev)" >&2; exit 1; }
printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
  "$suite" > "$cache/sources.sources"
apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$cache/parts" -o "Dir::State::Lists=$cache/lists"
  -o "APT::Sandbox::User=root" -qq)
mkdir -p "$cache/parts"
cp "$cache/sources.sources" "$cache/parts/"
echo "fetch_source: fetching the source of $package from $suite" >&2
apt-get "${apt_options[@]}" update >&2
(cd "$cache" && apt-get "${apt_options[@]}" source "$package" >&2)
find "$cache" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1
