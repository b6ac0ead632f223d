#!/usr/bin/env bash
# What `cmake --install` puts under a prefix is what a desktop needs to list and run the demo:
# the four programs, each printing the build's version; manual pages that list the options of
# each program's --help; a desktop entry and AppStream metadata that pass their validators and
# name each other and the icons; hicolor icons of every size, each a square PNG of that size.
#   install-test.sh BUILD_DIR VERSION_FILE SCRATCH_DIR
set -euo pipefail
build="$1"
version="$(head -n 1 "$2")"
prefix="$3/usr"
rm -rf "$3"
cmake --install "$build" --prefix "$prefix" > /dev/null
app=org.quorvinal.Quorvinal

failed=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=$((failed + 1)); fi
}
prints() { # prints EXPECTED COMMAND...: the command's standard output is exactly EXPECTED
  local expected="$1"
  shift
  local got
  got="$("$@")" && [ "$got" = "$expected" ] || { echo "  got: '${got-}', expected: '$expected'"; return 1; }
}
# The text of an installed manual page, as man shows it.
page_text() { MANWIDTH=200 man -l "$1" 2> /dev/null | col -b; }
# Every long option the program's --help lists appears in its manual page.
page_lists_options() { # page_lists_options PROGRAM PAGE
  local options missing=0
  options="$("$prefix/bin/$1" --help | grep -oE -- '--[a-z][a-z0-9-]+' | sort -u)"
  [ -n "$options" ] || return 1
  local text
  text="$(page_text "$2")"
  for option in $options; do
    grep -qF -- "$option" <<< "$text" || { echo "  $2 lacks $option"; missing=1; }
  done
  return "$missing"
}
png_is_square() { # png_is_square FILE SIZE: a PNG whose header says SIZE x SIZE
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
  [ "$(od -An -tu4 --endian=big -j 16 -N 8 "$1" | tr -s ' ' | sed 's/^ //')" = "$2 $2" ]
}

for program in quorvinal quorvinal-render quorvinal-scenestills quorvinal-musicrender; do
  check "$program installed and prints the build's version" prints "$program $version" sh -c "'$prefix/bin/$program' --version | head -n 1"
  check "$program names its licence" grep -qF "GPL-2.0-or-later" <("$prefix/bin/$program" --version)
done
check "the demo's manual page is in section 1, as the package's programs in /usr/bin, and lists every option" \
  page_lists_options quorvinal "$prefix/share/man/man1/quorvinal.1.gz"
for tool in quorvinal-render quorvinal-scenestills quorvinal-musicrender; do
  check "$tool's manual page lists every option" page_lists_options "$tool" "$prefix/share/man/man1/$tool.1.gz"
done
check "the demo's manual page names the version" grep -qF "$version" <(page_text "$prefix/share/man/man1/quorvinal.1.gz")
for section in KEYS FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
  check "the demo's manual page has $section" grep -qx "$section" <(page_text "$prefix/share/man/man1/quorvinal.1.gz")
done
check "the demo's manual page names the settings file" \
  grep -qF 'quorvinal/setup.conf' <(page_text "$prefix/share/man/man1/quorvinal.1.gz")
# CLI11's own annotations in option lines: "--windowed,--fullscreen{false}", "TEXT:{...} REQUIRED".
no_annotations() { ! grep -nE '\{false\}|REQUIRED|TEXT:|TEXT$' <(page_text "$1"); }
for program in quorvinal quorvinal-render quorvinal-scenestills quorvinal-musicrender; do
  check "$program's manual page has clean option lines" no_annotations "$prefix/share/man/man1/$program.1.gz"
  check "$program's manual page has an exit status" grep -qx "EXIT STATUS" <(page_text "$prefix/share/man/man1/$program.1.gz")
done
check "the copyright file is machine-readable" \
  grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$prefix/share/doc/quorvinal/copyright"
for licence in GPL-2.0-or-later Expat BSD-3-Clause Apache-2.0 OFL-1.1; do
  check "the copyright file has the $licence licence" grep -qx "License: $licence" "$prefix/share/doc/quorvinal/copyright"
done

desktop="$prefix/share/applications/$app.desktop"
metainfo="$prefix/share/metainfo/$app.metainfo.xml"
check "the desktop entry passes desktop-file-validate" desktop-file-validate "$desktop"
check "the desktop entry starts the demo with its setup dialog" \
  grep -qx -e "Exec=quorvinal" "$desktop"
check "the desktop entry's icon is the installed one" grep -qx "Icon=$app" "$desktop"
check "the desktop entry's window class is the desktop id" grep -qx "StartupWMClass=$app" "$desktop"
check "the metainfo passes appstreamcli validate --pedantic" appstreamcli validate --pedantic --no-net "$metainfo"
check "the metainfo's licence is the project's" grep -qF "<project_license>GPL-2.0-or-later</project_license>" "$metainfo"
check "the metainfo has a home page" grep -qF '<url type="homepage">' "$metainfo"
for shot in sheep candy music; do
  check "the metainfo shows the $shot screenshot" grep -qF "/screenshots/$shot.png</image>" "$metainfo"
  check "the build rendered the $shot screenshot" test -s "$build/packaging/screenshots/$shot.png"
done
check "the metainfo launches the desktop entry" grep -qF "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo"
check "the metainfo has a content rating" grep -qF '<content_rating type="oars-1.1"' "$metainfo"
for size in 16 24 32 48 64 128 256; do
  check "a ${size}x${size} icon" png_is_square "$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png" "$size"
done

if [ "$failed" -ne 0 ]; then
  echo "$failed checks failed"
  exit 1
fi
echo "the installed demo is complete"
