#!/usr/bin/env bash
# Renders the same frames with two builds' quorvinal-render and compares them byte for byte:
# timeline frames at 640x480 and 1280x720 on the processor (in floats and, as the surface
# presenter draws them, in 8-bit levels), the same through OpenGL (composed and as quads),
# every detail, and the new build's frames traced by the scalar tracer and on 1 to 4 workers
# against the reference build's. Prints one line per comparison and exits 1 when any pair of
# images differs.
#
#   scripts/compare-frames.sh REFERENCE_BUILD [NEW_BUILD] [WORK_DIR] [-- RENDER_OPTION...]
#
# NEW_BUILD defaults to build/, WORK_DIR to a temporary folder (removed afterwards). Options
# after -- go to every render of both builds (for example `-- --look remastered`). The OpenGL
# frames need a display (run under xvfb-run -a).
set -u
usage="usage: compare-frames.sh REFERENCE_BUILD [NEW_BUILD] [WORK_DIR] [-- RENDER_OPTION...]"
positional=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  positional+=("$1")
  shift
done
[ $# -gt 0 ] && shift # the --
extra=("$@")
reference="${positional[0]:?$usage}"
new="${positional[1]:-build}"
work="${positional[2]:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
refRender="$reference/tools/render/quorvinal-render"
newRender="$new/tools/render/quorvinal-render"
for r in "$refRender" "$newRender"; do
  [ -x "$r" ] || { echo "compare-frames: no $r" >&2; exit 2; }
done

times="3000,17800,31250,46600,60010,74321,89999,104500,119870,133333,148250,162700,177777,192400,207030,221900,236500,251234,266600,305500"
failures=0
compared=0

# render BINARY DIR ARGS...: the timeline frames into DIR/t<time>.png
render() {
  local binary="$1" dir="$2"
  shift 2
  mkdir -p "$dir"
  "$binary" --timeline "$times" --output "$dir/t%t.png" "$@" ${extra[@]+"${extra[@]}"} >/dev/null ||
    { echo "compare-frames: $binary $* ${extra[*]} failed" >&2; exit 2; }
}

# same LABEL DIR_A DIR_B: every frame of A equals B's, byte for byte
same() {
  local label="$1" a="$2" b="$3" differ=0 n=0
  for f in "$a"/*.png; do
    n=$((n + 1))
    cmp -s "$f" "$b/$(basename "$f")" || { differ=$((differ + 1)); echo "  differs: $(basename "$f")"; }
  done
  compared=$((compared + n))
  if [ "$differ" -eq 0 ]; then
    echo "same       $label ($n frames)"
  else
    echo "DIFFERENT  $label ($differ of $n frames)"
    failures=$((failures + 1))
  fi
}

for size in 640x480 1280x720; do
  w="${size%x*}" h="${size#*x}"
  render "$refRender" "$work/ref-$size" --width "$w" --height "$h"
  render "$newRender" "$work/new-$size" --width "$w" --height "$h"
  same "$size processor" "$work/ref-$size" "$work/new-$size"
  render "$newRender" "$work/scalar-$size" --width "$w" --height "$h" --tracer scalar
  same "$size scalar tracer against the reference build" "$work/ref-$size" "$work/scalar-$size"
  for threads in 1 2 3 4; do
    render "$newRender" "$work/threads$threads-$size" --width "$w" --height "$h" --threads "$threads"
    same "$size on $threads worker(s)" "$work/ref-$size" "$work/threads$threads-$size"
  done
  if "$refRender" --help 2>&1 | grep -q 'quads|composed|surface'; then
    render "$refRender" "$work/ref-surface-$size" --width "$w" --height "$h" --present surface
    render "$newRender" "$work/new-surface-$size" --width "$w" --height "$h" --present surface
    same "$size processor in 8-bit levels (surface presenter)" "$work/ref-surface-$size" "$work/new-surface-$size"
  else
    echo "skipped    $size processor in 8-bit levels: the reference build's renderer has no --present surface"
  fi
  for present in composed quads; do
    render "$refRender" "$work/ref-gl-$present-$size" --width "$w" --height "$h" --gl --present "$present"
    render "$newRender" "$work/new-gl-$present-$size" --width "$w" --height "$h" --gl --present "$present"
    same "$size OpenGL $present" "$work/ref-gl-$present-$size" "$work/new-gl-$present-$size"
  done
done
for detail in 2 4 8; do
  render "$refRender" "$work/ref-detail$detail" --detail "$detail" --no-flares --width 512 --height 384
  render "$newRender" "$work/new-detail$detail" --detail "$detail" --no-flares --width 512 --height 384
  same "512x384 detail $detail without flares" "$work/ref-detail$detail" "$work/new-detail$detail"
done
# A wide picture and an odd size.
for size in 854x480 333x250; do
  w="${size%x*}" h="${size#*x}"
  render "$refRender" "$work/ref-$size" --width "$w" --height "$h"
  render "$newRender" "$work/new-$size" --width "$w" --height "$h" --threads 3
  same "$size on 3 workers" "$work/ref-$size" "$work/new-$size"
done

echo "$compared frames compared, $failures comparison(s) with differences"
[ "$failures" -eq 0 ]
