#!/usr/bin/env bash
# What a distribution checks of the package build_deb.sh left in OUT: its
# control fields, its files, the menu entry and software-centre metadata
# (desktop-file-validate, appstreamcli) and lintian.
# usage: check_package.sh OUT_DIR
set -uo pipefail
out=$1
deb=$(echo "$out"/pyoko_*.deb)
root=$out/root
app_id=io.github.pyoko.Pyoko
failures=0
check() {  # check MESSAGE COMMAND...
  local message=$1
  shift
  if "$@"; then echo "ok: $message"; else echo "FAIL: $message"; failures=$((failures + 1)); fi
}
field() { dpkg-deb -f "$deb" "$1"; }

check "section games" test "$(field Section)" = games
depends=$(field Depends)
echo "Depends: $depends"
for package in fonts-ipafont-gothic libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 \
  libsdl2-ttf-2.0-0 libfontconfig1 libc6; do
  check "depends on $package" grep -qE "(^|, )$package( |,|$)" <<<"$depends"
done
check "a short description" test -n "$(field Description | head -n 1)"
check "a long description of several lines" test "$(field Description | wc -l)" -ge 4
check "a maintainer" test -n "$(field Maintainer)"

check "the game is installed in /usr/games" test -x "$root/usr/games/pyoko"
check "and stripped" bash -c "file -b '$root/usr/games/pyoko' | grep -q ', stripped'"
for asset in bane.png block.bmp block.mp3 block3.png block4.png bou.png clear.mp3 hata.png \
  jump01.mp3 maru.png op.mp3 player.png respo.mp3 toge.png toge2.png; do
  check "data file $asset" test -s "$root/usr/share/pyoko/$asset"
done
for file in applications/$app_id.desktop metainfo/$app_id.metainfo.xml \
  icons/hicolor/128x128/apps/pyoko.png pixmaps/pyoko.png doc/pyoko/copyright \
  doc/pyoko/changelog.gz doc/pyoko/LICENSE doc/pyoko/README.md; do
  check "usr/share/$file" test -s "$root/usr/share/$file"
done

check "desktop-file-validate passes" \
  desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
# --no-net: the screenshot's URL names where it is published, which a test
# must not depend on; --strict: any warning or info fails, only pedantic
# hints pass.
check "appstreamcli validate passes" \
  appstreamcli validate --no-net --strict "$root/usr/share/metainfo/$app_id.metainfo.xml"
check "appstreamcli validate-tree finds the launchable entry and icon" \
  appstreamcli validate-tree --no-net "$root"

# Errors fail; warnings are shown (the manual page comes separately).
check "lintian finds no error" lintian --fail-on error "$deb"

[[ $failures -eq 0 ]] || { echo "$failures check(s) failed"; exit 1; }
echo "PASS package"
