#!/usr/bin/env bash
# Renders the two photographs and draws the program icon:
#   ../background.jpg  1024 x 768, baseline, chroma 2x1, Exif
#   ../about.jpg       1058 x 883, progressive, no chroma subsampling, Exif + XMP + comment
#   ../icon.png        32 x 32, 16-colour palette
# Each JPEG is brought to its target size by the amount of film grain added
# before encoding, at a fixed quality; the grain is seeded, so a rerun gives
# (nearly) the same files. Takes about a minute on eight cores.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"
out=..

missing=()
need() { command -v "$1" >/dev/null 2>&1 || missing+=("$2 (for $1)"); }
need povray povray
need cjpeg libjpeg-turbo-progs
need djpeg libjpeg-turbo-progs
need exiftool libimage-exiftool-perl
need convert imagemagick
need identify imagemagick
need awk gawk
if ((${#missing[@]})); then
  echo "make_photos.sh: missing tools, install with apt-get:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# render SCENE WIDTH HEIGHT -> $tmp/SCENE.ppm
# The picture goes to stdout: POV-Ray's file-access rules may forbid
# writing into an arbitrary folder.
render() {
  local scene=$1 w=$2 h=$3 start end
  start=$(date +%s)
  if ! povray "+I$scene.pov" +O- +FP "+W$w" "+H$h" -D +A0.3 +AM2 +R3 \
      >"$tmp/$scene.ppm" 2>"$tmp/$scene.log"; then
    tail -n 30 "$tmp/$scene.log" >&2
    echo "make_photos.sh: rendering $scene.pov failed" >&2
    exit 1
  fi
  end=$(date +%s)
  echo "rendered $scene.pov ${w}x$h in $((end - start)) s"
}

# encode SCENE GRAIN QUALITY DEST CJPEG-OPTIONS... -> DEST (before metadata)
encode() {
  local scene=$1 grain=$2 quality=$3 dest=$4
  shift 4
  convert -limit thread 1 "$tmp/$scene.ppm" -seed 7 -attenuate "$grain" \
    +noise Gaussian ppm:- | cjpeg -quality "$quality" -optimize "$@" -outfile "$dest"
}

# finish SCENE QUALITY TARGET METADATA-FUNCTION CJPEG-OPTIONS...
# Bisects the grain until the file with its metadata is within 0.5 % of TARGET bytes.
finish() {
  local scene=$1 quality=$2 target=$3 tag=$4
  shift 4
  local lo=0 hi=0.5 grain size best="" best_diff=-1 diff i
  for ((i = 0; i < 18; i++)); do
    grain=$(awk -v a="$lo" -v b="$hi" 'BEGIN { printf "%.5f", (a + b) / 2 }')
    encode "$scene" "$grain" "$quality" "$tmp/try.jpg" "$@"
    "$tag" "$tmp/try.jpg"
    size=$(stat -c %s "$tmp/try.jpg")
    diff=$((size > target ? size - target : target - size))
    if ((best_diff < 0 || diff < best_diff)); then
      best_diff=$diff
      best=$grain
      cp "$tmp/try.jpg" "$tmp/$scene.jpg"
    fi
    ((diff * 200 <= target)) && break
    if ((size > target)); then hi=$grain; else lo=$grain; fi
  done
  size=$(stat -c %s "$tmp/$scene.jpg")
  if ((best_diff * 100 > target * 3)); then
    echo "make_photos.sh: $scene.jpg is $size bytes, wanted about $target" >&2
    exit 1
  fi
  cp "$tmp/$scene.jpg" "$out/$scene.jpg"
  echo "wrote $out/$scene.jpg: $size bytes (target $target, quality $quality, grain $best)"
}

exif() {
  local file=$1
  shift
  exiftool -q -overwrite_original \
    -EXIF:Make=Videolectures -EXIF:Model="POV-Ray render" \
    -EXIF:Software="POV-Ray 3.7" -EXIF:ColorSpace=sRGB -EXIF:DateTimeOriginal="2008:02:11 14:30:00" \
    -EXIF:CreateDate="2008:02:11 14:30:00" "$@" "$file"
}
background_tags() { exif "$1"; }
about_tags() {
  exif "$1" -XMP-dc:Title="Video camera" -XMP-dc:Creator=Videolectures \
    -Comment="Rendered with POV-Ray"
}

render background 1024 768
render about 1058 883

finish background 95 236254 background_tags -sample 2x1,1x1,1x1
finish about 97 340217 about_tags -sample 1x1,1x1,1x1 -progressive

# Icon: a camcorder with its screen open, a play sign on the screen. Drawn
# large and scaled down, then reduced to a 16-colour palette.
convert -size 256x256 xc:none \
  -stroke '#2b3038' -strokewidth 7 \
  -fill '#3d434c' -draw "roundrectangle 44,58 112,100 12,12" \
  -fill '#1d2127' -draw "roundrectangle 20,64 52,96 8,8" \
  -fill '#c9ced6' -draw "roundrectangle 36,92 190,196 24,24" \
  -fill '#8e959f' -draw "roundrectangle 184,104 222,184 8,8" \
  -fill '#232a36' -draw "ellipse 226,144 16,42 0,360" \
  -stroke none -fill '#6f8fb8' -draw "ellipse 230,132 5,14 0,360" \
  -stroke '#2b3038' -strokewidth 6 -fill '#1f4fa0' -draw "roundrectangle 58,112 150,180 8,8" \
  -stroke none -fill white -draw "polygon 92,126 92,166 126,146" \
  -fill '#d42020' -stroke '#2b3038' -strokewidth 4 -draw "circle 168,124 168,136" \
  -resize 32x32 -colors 16 -strip -define png:bit-depth=4 -define png:exclude-chunk=date,time \
  "PNG8:$tmp/icon.png"
cp "$tmp/icon.png" "$out/icon.png"
echo "wrote $out/icon.png: $(identify -format '%wx%h, %k colours' "$out/icon.png")"
