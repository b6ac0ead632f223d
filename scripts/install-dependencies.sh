#!/usr/bin/env bash
# Installs the packages of scripts/dependencies.txt (or of the list given, e.g.
# scripts/web-dependencies.txt) that are not installed yet.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="${1:-$here/dependencies.txt}"
missing=()
while read -r pkg; do
  pkg="${pkg%%#*}"; pkg="${pkg//[[:space:]]/}"
  [ -z "$pkg" ] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$list"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$list" = "$here/dependencies.txt" ] || exit 0

# The setup dialog compiles Dear ImGui's SDL2 and OpenGL2 backends from the sources Debian ships
# under /usr/share/doc; minimal images leave that folder out, so ask dpkg to keep those files.
backends=/usr/share/doc/libimgui-dev/examples/backends
if [ ! -e "$backends/imgui_impl_sdl.cpp" ] || [ ! -e "$backends/imgui_impl_opengl2.cpp" ]; then
  echo "Restoring Dear ImGui's backend sources in $backends"
  $SUDO apt-get install -y -qq --reinstall -o Dpkg::Options::="--path-include=/usr/share/doc/libimgui-dev/*" libimgui-dev
fi
