#!/usr/bin/env bash
# Builds the game as a static web page in build-web/ (index.html, pyoko.js,
# pyoko.wasm, pyoko.data): the same game code and SDL backend, compiled with
# Debian's emscripten against SDL2, SDL2_image, SDL2_mixer, SDL2_ttf and
# FreeType built from Debian's source packages. Those are built once into
# build-web/deps/prefix and reused.
#
#   bash scripts/web.sh           installs what is missing and builds the page
#   bash scripts/web.sh --serve   the same, then serves it on http://localhost:8000/
#   bash scripts/web.sh --test    the same, then plays it in headless Chromium
#
# The machine's own apt configuration is left as it is: the source packages
# come through a private source list and private state and cache folders.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps
prefix=$deps/prefix
jobs=2
port=${PYOKO_WEB_PORT:-8000}

log() { echo "web: $*" >&2; }

install_packages() {
  local packages=(emscripten node-acorn python3-fonttools fonts-ipafont-gothic dpkg-dev cmake make python3)
  [[ "${1:-}" == "--test" ]] && packages+=(chromium python3-websocket python3-pil python3-numpy)
  local missing=()
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  log "installing ${missing[*]}"
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

# Debian freezes emscripten's cache in its system configuration; the build
# gets its own configuration with a writable copy of that cache.
setup_emscripten() {
  local config=$out/emscripten/config cache=$out/emscripten/cache
  mkdir -p "$out/emscripten"
  if [[ ! -d $cache ]]; then
    log "copying emscripten's cache"
    cp -a /usr/share/emscripten/cache "$cache.partial"
    mv "$cache.partial" "$cache"
  fi
  sed -e '/^FROZEN_CACHE/d' -e '/^CACHE *=/d' /usr/share/emscripten/.emscripten >"$config"
  printf "\nFROZEN_CACHE = False\nCACHE = '%s'\n" "$cache" >>"$config"
  export EM_CONFIG=$config
  export EM_CACHE=$cache
  # Every compiler run would otherwise check the toolchain again.
  export EMCC_SKIP_SANITY_CHECK=1
  # emscripten's JavaScript tools need Debian's node modules (acorn), which a
  # node that did not come from Debian does not look for by itself.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

# One-line deb-src entries made from the machine's own deb entries, in either
# of apt's two formats.
source_lines() {
  python3 - <<'EOF'
import glob, re
lines = []
def add(uri, suite, components, options=""):
    lines.append(f"deb-src {options}{uri} {suite} {' '.join(components)}")
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.split()
        if "deb" not in fields.get("types", []) or fields.get("enabled", ["yes"])[0] == "no":
            continue
        options = ""
        if fields.get("signed-by"):
            options = f"[signed-by={fields['signed-by'][0]}] "
        for uri in fields.get("uris", []):
            for suite in fields.get("suites", []):
                add(uri, suite, fields.get("components", []), options)
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        text = open(path).read()
    except OSError:
        continue
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if words and words[0] == "deb":
            lines.append("deb-src " + " ".join(words[1:]))
print("\n".join(lines))
EOF
}

apt_private() {
  local apt=$deps/apt
  apt-get -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
    -o Dir::State="$apt/state" -o Dir::Cache="$apt/cache" -o Dir::State::status=/var/lib/dpkg/status \
    -o APT::Sandbox::User=root "$@"
}

fetch_sources() {
  local wanted=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype)
  local apt=$deps/apt
  mkdir -p "$deps/src" "$apt/sources.list.d" "$apt/state/lists/partial" "$apt/cache/archives/partial"
  local need=()
  for package in "${wanted[@]}"; do
    [[ -f $deps/src/$package.unpacked ]] || need+=("$package")
  done
  [[ ${#need[@]} -eq 0 ]] && return 0
  source_lines >"$apt/sources.list"
  log "fetching source packages: ${need[*]}"
  apt_private update -qq
  for package in "${need[@]}"; do
    local folder=$deps/src/$package
    rm -rf "$folder" && mkdir -p "$folder"
    (cd "$folder" && apt_private source -qq "$package" >/dev/null)
    touch "$deps/src/$package.unpacked"
  done
}

# The single unpacked source folder of a fetched package.
source_dir() {
  find "$deps/src/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

build_dep() {
  local name=$1 source
  shift
  # Built once; again only when the options change.
  [[ -f $prefix/.$name.built && "$(cat "$prefix/.$name.built")" == "$*" ]] && return 0
  source=$(source_dir "$name")
  log "building $name ($(basename "$source"))"
  rm -rf "$deps/build/$name"
  nice -n 10 emcmake cmake -S "$source" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log"
  nice -n 10 cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build-$name.log"
  cmake --install "$deps/build/$name" >>"$deps/build-$name.log"
  echo "$*" >"$prefix/.$name.built"
}

build_deps() {
  mkdir -p "$prefix"
  # Only what the page uses: no iconv from the C library (its tables for East
  # Asian encodings alone weigh 150 KB), no YUV or RLE surfaces, no haptics,
  # sensors, battery, locale, URLs or HID devices, no dummy, disk or offscreen
  # drivers.
  build_dep libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_SYSTEM_ICONV=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
    -DSDL_MISC=OFF -DSDL_HIDAPI=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF \
    -DSDL_OFFSCREEN=OFF "-DCMAKE_C_FLAGS=-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0"
  build_dep freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    "-DCMAKE_C_FLAGS=-I$root/web/freetype -include $root/web/freetype/pyoko-modules-config.h"
  build_dep libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  build_dep libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  # The installed configuration asks for libpng even when stb_image decodes
  # PNG, as here; no libpng is linked, so that lookup is dropped.
  sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(FALSE AND SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/' \
    "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
  build_dep libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_WAVE=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
}

# The face, cut down to the letters the game draws, and its licence with a
# note on what was changed and how to put the original back.
# Files are replaced only when their content changes, so an unchanged page
# is not linked again.
make_font() {
  local font=$out/font
  mkdir -p "$font"
  /usr/bin/python3 scripts/web_font.py /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf \
    "$font/new.ttf" src/main src/title src/stage src/player
  {
    cat web/FONT-NOTE.txt
    echo
    cat /usr/share/doc/fonts-ipafont-gothic/copyright
  } >"$font/new.txt"
  replace_if_changed "$font/new.ttf" "$font/pyoko-gothic.ttf"
  replace_if_changed "$font/new.txt" "$font/FONT-LICENSE.txt"
}

replace_if_changed() {
  if cmp -s "$1" "$2"; then rm "$1"; else mv "$1" "$2"; fi
}

build_page() {
  log "building the page"
  emcmake cmake -S . -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DPYOKO_BUILD_TESTS=OFF \
    -DPYOKO_BUILD_BENCH=OFF -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DPYOKO_PAGE_DIR="$out/page" -DPYOKO_WEB_FONT="$out/font/pyoko-gothic.ttf" \
    -DPYOKO_WEB_FONT_LICENSE="$out/font/FONT-LICENSE.txt" >"$out/configure.log"
  nice -n 10 cmake --build "$out/game" -j"$jobs" --target pyoko
  log "the page is in $out/page ($(du -cb "$out"/page/* | tail -n 1 | cut -f1) bytes)"
}

main() {
  local mode=${1:-}
  install_packages "$mode"
  setup_emscripten
  fetch_sources
  build_deps
  make_font
  build_page
  case "$mode" in
    --serve)
      log "serving http://localhost:$port/ (Ctrl+C ends it)"
      exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$out/page" "$port"
      ;;
    --test)
      /usr/bin/python3 tests/web/browser_test.py "$out/page" "$out/test-artifacts"
      ;;
  esac
}

main "$@"
