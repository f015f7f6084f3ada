#!/usr/bin/env bash
# Builds the game as a static web page in build-web/page/ (index.html,
# pyoko.js, pyoko.wasm, pyoko.data, the web app manifest, its icons and the
# service worker, the face's licence and versions.txt): the same game code
# and SDL backend, compiled with Debian's emscripten against SDL2,
# SDL2_image, SDL2_mixer, SDL2_ttf and FreeType built from Debian's source
# packages. The libraries are kept outside the clone, in
# $XDG_CACHE_HOME/pyoko/web-deps (~/.cache by default; PYOKO_WEB_DEPS names
# another folder), so that every clone on the machine shares one build of
# them and a fresh clone builds only the game.
#
#   bash scripts/web.sh           installs what is missing and builds the page
#   bash scripts/web.sh --serve   the same, then serves it on http://localhost:8000/
#   bash scripts/web.sh --test    the same, then plays it in headless Chromium
#
# Each run asks Debian for the current source packages, and a library is
# built again only when something that went into it changed: its source
# package, the compiler, its options, our files it reads or our changes to
# it (web/NAME) or a library it is built on. versions.txt beside the page
# names the compiler, the source packages used and the changes made to them.
#
# The machine's own apt configuration is left as it is: the source packages
# come through a private source list and private state and cache folders.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=${PYOKO_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/pyoko/web-deps}
prefix=$deps/prefix
jobs=$(nproc)
port=${PYOKO_WEB_PORT:-8000}
# Debian's source packages, in the order they are built.
sources=(libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

log() { echo "web: $*" >&2; }
# set -e ends the script quietly; this says where.
on_exit() { if (($1 != 0)); then log "failed ($1: $2)"; fi; }
trap 'on_exit $? "$BASH_COMMAND"' EXIT

install_packages() {
  local packages=(emscripten node-acorn terser python3-fonttools python3-pil fonts-ipafont-gothic dpkg-dev patch cmake make python3 libcli11-dev)
  [[ "${1:-}" == "--test" ]] && packages+=(chromium chromium-driver python3-selenium python3-numpy)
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

# Debian freezes emscripten's cache of prebuilt system libraries; the build
# works on a writable copy, made again when the compiler changes.
setup_emscripten() {
  # emcc's own version and that of the clang it runs: the first two lines.
  toolchain=$(EMCC_SKIP_SANITY_CHECK=1 emcc -v 2>&1)
  toolchain=$(head -n 2 <<<"$toolchain")
  local cache=$deps/emscripten/cache
  if [[ "$(cat "$cache.toolchain" 2>/dev/null)" != "$toolchain" ]]; then
    log "copying emscripten's cache"
    rm -rf "$cache" "$cache.partial" "$cache.toolchain"
    mkdir -p "$deps/emscripten"
    cp -a "$(em-config CACHE)" "$cache.partial"
    mv "$cache.partial" "$cache"
    echo "$toolchain" >"$cache.toolchain"
  fi
  # emscripten reads any setting of its configuration from EM_<NAME> first;
  # an empty value is false.
  export EM_CACHE=$cache
  export EM_FROZEN_CACHE=
  # Every compiler run would otherwise check the toolchain again.
  export EMCC_SKIP_SANITY_CHECK=1
  # emscripten's JavaScript tools need Debian's node modules (acorn), which a
  # node that did not come from Debian does not look for by itself.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

apt_private() {
  local apt=$deps/apt
  apt-get -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d" \
    -o Dir::State="$apt/state" -o Dir::Cache="$apt/cache" -o Dir::State::status=/var/lib/dpkg/status \
    -o APT::Sandbox::User=root "$@"
}

# A deb-src entry for each of the machine's Debian archives, as apt itself
# lists them from the machine's sources in whichever format they are written.
debian_source_list() {
  apt-get indextargets --format "deb-src [signed-by=$keyring] \$(REPO_URI) \$(RELEASE) \$(COMPONENT)" \
    'Created-By: Packages' 'Origin: Debian' | sort -u
}

# Fetches each source package that Debian now offers in a version other than
# the one fetched before. A source's marker holds its .dsc file's name (the
# version) and checksum, which apt checked against the archive's signed index.
fetch_sources() {
  local apt=$deps/apt
  mkdir -p "$deps/src" "$apt/sources.list.d" "$apt/state/lists/partial" "$apt/cache/archives/partial"
  debian_source_list >"$apt/sources.list"
  if [[ ! -s $apt/sources.list ]]; then
    log "apt lists no Debian archive (run apt-get update first)"
    exit 1
  fi
  if ! apt_private update -qq; then
    log "could not refresh Debian's source lists: going on with those fetched before"
  fi
  local uris
  uris=$(apt_private source --only-source --print-uris -qq "${sources[@]}")
  for package in "${sources[@]}"; do
    local dsc folder=$deps/src/$package
    dsc=$(awk -v name="$package" 'index($2, name "_") == 1 && $2 ~ /\.dsc$/ { print $2, $4 }' <<<"$uris")
    if [[ -z $dsc ]]; then
      log "Debian offers no source package $package"
      exit 1
    fi
    [[ "$(cat "$folder.fetched" 2>/dev/null)" == "$dsc" ]] && continue
    log "fetching ${dsc%% *}"
    rm -rf "$folder" "$folder.fetched" && mkdir -p "$folder"
    (cd "$folder" && apt_private source --only-source -qq "$package" >/dev/null)
    echo "$dsc" >"$folder.fetched"
  done
}

# The single unpacked source folder of a fetched package.
source_dir() {
  find "$deps/src/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# build_dep NAME "BUILT ON" OPTION...
# Builds a source package into the prefix unless its marker holds the same
# key: the compiler, the source, the options, our own files it reads or the
# changes it takes (kept in web/NAME) and the keys of the libraries it is
# built on.
build_dep() {
  local name=$1 built_on=$2 source key started=$SECONDS
  shift 2
  key=$(
    echo "$toolchain"
    echo "source: $(cat "$deps/src/$name.fetched")"
    # The clone's own path may be among the options; the files it names are
    # in the key by their contents below, so every clone shares one build.
    echo "options: ${*//$root/<clone>}"
    if [[ -d $root/web/$name ]]; then (cd "$root" && sha256sum web/"$name"/*); fi
    for library in $built_on; do cat "$prefix/.$library.built"; done
  )
  [[ "$(cat "$prefix/.$name.built" 2>/dev/null)" == "$key" ]] && return 0
  source=$(source_dir "$name")
  log "building $name ($(basename "$source"))"
  rm -rf "$deps/build/$name" "$prefix/.$name.built"
  # Our changes to a library (web/NAME/*.patch, each saying why) go into a
  # copy of its source; the fetched source stays as Debian has it.
  local patches=("$root/web/$name"/*.patch)
  if [[ -e ${patches[0]} ]]; then
    rm -rf "$deps/build/$name-source"
    mkdir -p "$deps/build"
    cp -a "$source" "$deps/build/$name-source"
    source=$deps/build/$name-source
    for patch in "${patches[@]}"; do
      patch -d "$source" -p1 --quiet --forward <"$patch"
    done
  fi
  nice -n 10 emcmake cmake -S "$source" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log"
  nice -n 10 cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build-$name.log"
  cmake --install "$deps/build/$name" >>"$deps/build-$name.log"
  echo "$key" >"$prefix/.$name.built"
  log "built $name in $((SECONDS - started)) s"
}

build_deps() {
  mkdir -p "$prefix"
  # Only what the page uses: no iconv from the C library (its tables for East
  # Asian encodings alone weigh 150 KB), no YUV or RLE surfaces, no haptics,
  # sensors, battery, locale, URLs or HID devices, no dummy, disk or offscreen
  # drivers.
  build_dep libsdl2 "" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_SYSTEM_ICONV=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
    -DSDL_MISC=OFF -DSDL_HIDAPI=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF \
    -DSDL_OFFSCREEN=OFF "-DCMAKE_C_FLAGS=-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0"
  build_dep freetype "" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    "-DCMAKE_C_FLAGS=-I$root/web/freetype -include $root/web/freetype/pyoko-modules-config.h"
  build_dep libsdl2-ttf "libsdl2 freetype" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  # stb_image decodes PNG, so no third-party library is used at all; marked
  # vendored, the installed configuration does not look for a libpng.
  build_dep libsdl2-image libsdl2 -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=ON \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  build_dep libsdl2-mixer libsdl2 -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=OFF \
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
    "$font/new.ttf" src/app src/game src/title src/stage src/player src/editor
  {
    cat web/FONT-NOTE.txt
    echo
    cat /usr/share/doc/fonts-ipafont-gothic/copyright
  } >"$font/new.txt"
  replace_if_changed "$font/new.ttf" "$font/pyoko-gothic.ttf"
  replace_if_changed "$font/new.txt" "$font/FONT-LICENSE.txt"
}

# The icons the page's manifest lists, made from the desktop's.
make_icons() {
  /usr/bin/python3 scripts/web_icons.py packaging/pyoko.png web/manifest.webmanifest "$out/icons"
}

replace_if_changed() {
  if cmp -s "$1" "$2"; then rm "$1"; else mv "$1" "$2"; fi
}

# The game's build starts afresh for another compiler or other libraries,
# whose objects would otherwise mix with the old ones.
build_page() {
  local key
  key=$(
    echo "$toolchain"
    for package in "${sources[@]}"; do cat "$prefix/.$package.built"; done
  )
  if [[ "$(cat "$out/game/pyoko-web.key" 2>/dev/null)" != "$key" ]]; then
    rm -rf "$out/game"
    mkdir -p "$out/game"
    echo "$key" >"$out/game/pyoko-web.key"
  fi
  log "building the page"
  local started=$SECONDS
  emcmake cmake -S . -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DPYOKO_BUILD_TESTS=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DPYOKO_PAGE_DIR="$out/page" -DPYOKO_WEB_FONT="$out/font/pyoko-gothic.ttf" \
    -DPYOKO_WEB_FONT_LICENSE="$out/font/FONT-LICENSE.txt" -DPYOKO_WEB_ICONS_DIR="$out/icons" \
    >"$out/configure.log"
  nice -n 10 cmake --build "$out/game" -j"$jobs" --target pyoko_page
  write_versions
  log "the page is in $out/page ($(du -cb "$out"/page/* | tail -n 1 | cut -f1) bytes, built in $((SECONDS - started)) s)"
}

write_versions() {
  {
    echo "This page was compiled with:"
    echo "$toolchain"
    echo
    echo "against libraries built from Debian's source packages (each one's .dsc and its checksum):"
    for package in "${sources[@]}"; do cat "$deps/src/$package.fetched"; done
    local patches=(web/*/*.patch)
    if [[ -e ${patches[0]} ]]; then
      echo
      echo "changed as these files in the game's source say (web/NAME/*.patch):"
      sha256sum "${patches[@]}"
    fi
  } >"$out/page/versions.new"
  replace_if_changed "$out/page/versions.new" "$out/page/versions.txt"
}

main() {
  local mode=${1:-}
  install_packages "$mode"
  # Two clones building at once share the libraries' folder: one fetches and
  # builds while the other waits, then finds them built.
  mkdir -p "$deps"
  exec {deps_lock}>"$deps/.lock"
  flock "$deps_lock"
  setup_emscripten
  fetch_sources
  build_deps
  flock --unlock "$deps_lock"
  make_font
  make_icons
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
