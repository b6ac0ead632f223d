#!/usr/bin/env bash
# Builds the libraries the browser version links that Debian ships for the desktop only
# (libopenmpt and FreeType), from Debian's own source packages of the versions the desktop
# uses, for wasm with emscripten, once per set of versions. Prints the folder they are
# installed into: ${XDG_CACHE_HOME:-$HOME/.cache}/quorvinal-web/<openmpt>_<freetype>_<emscripten>.
set -euo pipefail

version_of() { # the installed version of a package, else the one apt would install
  local v
  v="$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true)"
  [ -n "$v" ] || v="$(apt-cache policy "$1" | awk '/Candidate:/ {print $2}')"
  echo "$v"
}
openmpt_version="$(version_of libopenmpt-dev)"
freetype_version="$(version_of libfreetype-dev)"
emscripten_version="$(version_of emscripten)"
# The recipe's own revision goes into the key too, so that a change in how they are built (below)
# builds them again.
recipe=2
key="${openmpt_version}_${freetype_version}_${emscripten_version}_r${recipe}"
key="${key//[^A-Za-z0-9._+-]/_}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quorvinal-web/$key"
if [ -e "$cache/done" ]; then
  echo "$cache"
  exit 0
fi

# An interrupted build goes on where it stopped: the sources stay in $work, and a library that
# was installed is not built again.
log="$(mktemp -d)"
work="$cache.work"
mkdir -p "$work" "$cache"
started=$SECONDS

# apt-get source needs a deb-src entry; add one beside the system's sources and take it out
# again whatever happens.
sources=/etc/apt/sources.list.d/quorvinal-web-src.sources
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
remove_sources() {
  if [ -e "$sources" ]; then
    $SUDO rm -f "$sources"
    $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600 >/dev/null 2>&1 || true
  fi
}
if ! ls "$work"/*.dsc >/dev/null 2>&1; then
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  trap remove_sources EXIT
  printf '%s\n' \
    "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: $codename $codename-updates" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" "" \
    "Types: deb-src" "URIs: http://deb.debian.org/debian-security" "Suites: $codename-security" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $SUDO tee "$sources" >/dev/null
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600 >&2
  (cd "$work" && apt-get source -qq --download-only "libopenmpt=$openmpt_version" "freetype=$freetype_version" >&2)
  remove_sources
  trap - EXIT
  # Unpacked with Debian's patches applied, as the desktop's libraries were built.
  (cd "$work" && for dsc in *.dsc; do dpkg-source -x "$dsc" >&2; done)
fi

# The machine's node may not be Debian's: emscripten's tools need Debian's node modules, and
# configure scripts' test programs must not try to fetch.
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch
flags="-O2 -pthread"
jobs="${QUORVINAL_WEB_JOBS:-2}"

if [ ! -e "$cache/lib/libfreetype.a" ]; then
  echo "Building FreeType $freetype_version for wasm" >&2
  ft_src="$(find "$work" -maxdepth 1 -type d -name 'freetype-*' | head -1)"
  # FreeType flattens a glyph's curves one way where SSE2 is there (on x86-64, so the desktop's
  # library) and another way elsewhere, which moves the coverage of a few edge pixels per glyph by
  # one level; emscripten's SSE2 (on wasm's vector lanes) takes the desktop's way and so draws
  # the desktop's glyphs.
  emcmake cmake -S "$ft_src" -B "$work/freetype-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$cache" -DCMAKE_C_FLAGS="$flags -msimd128 -msse2" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON > "$log/freetype.log" 2>&1 || { cat "$log/freetype.log" >&2; exit 1; }
  cmake --build "$work/freetype-build" -j"$jobs" >> "$log/freetype.log" 2>&1 &&
    cmake --install "$work/freetype-build" >> "$log/freetype.log" 2>&1 || { tail -40 "$log/freetype.log" >&2; exit 1; }
fi

echo "Building libopenmpt $openmpt_version for wasm" >&2
mpt_src="$(find "$work" -maxdepth 1 -type d -name 'libopenmpt-*' | head -1)"
(cd "$mpt_src" &&
  emconfigure ./configure --prefix="$cache" --disable-shared --enable-static \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-portaudio --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac \
    CFLAGS="$flags" CXXFLAGS="$flags" > "$log/openmpt.log" 2>&1 &&
  emmake make -j"$jobs" >> "$log/openmpt.log" 2>&1 &&
  emmake make install >> "$log/openmpt.log" 2>&1) || { tail -60 "$log/openmpt.log" >&2; exit 1; }

rm -rf "$work" "$log"
echo "libopenmpt $openmpt_version, FreeType $freetype_version, emscripten $emscripten_version: built in $((SECONDS - started)) s" > "$cache/done"
cat "$cache/done" >&2
echo "$cache"
