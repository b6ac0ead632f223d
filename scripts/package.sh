#!/usr/bin/env bash
# Builds (as scripts/build.sh does) and writes the Debian package out/quorvinal_<version>_amd64.deb
# through CPack: the install rules of packaging/, run-time dependencies computed by
# dpkg-shlibdeps, the version the programs print. Then checks the package with lintian, which
# fails this script on any error. Prints the package's path last.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVINAL_BUILD_DIR:-$root/build}"
QUORVINAL_BUILD_DIR="$build" bash "$root/scripts/build.sh"

out="$root/out"
staging="$build/cpack"
mkdir -p "$out"
rm -rf "$staging"
rm -f "$out"/quorvinal_*.deb
(cd "$build" && cpack -G DEB -B "$staging" > "$build/cpack.log" 2>&1) || { cat "$build/cpack.log"; exit 1; }
made=("$staging"/quorvinal_*.deb)
if [ "${#made[@]}" -ne 1 ] || [ ! -f "${made[0]}" ]; then
  echo "package.sh: cpack made no single package in $staging" >&2
  exit 1
fi
deb="$out/$(basename "${made[0]}")"
mv "${made[0]}" "$deb"
rm -rf "$staging"

echo "Checking $deb with lintian"
lintian --fail-on error "$deb"
dpkg-deb --field "$deb" Package Version Depends
echo "$deb"
