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
  libsdl2-ttf-2.0-0 libfontconfig1 libnettle8 libcurl4 libc6; do
  check "depends on $package" grep -qE "(^|, )$package( |,|$)" <<<"$depends"
done
check "a short description" test -n "$(field Description | head -n 1)"
check "a long description of several lines" test "$(field Description | wc -l)" -ge 4
check "a maintainer" test -n "$(field Maintainer)"

check "the game is installed in /usr/games" test -x "$root/usr/games/pyoko"
for tool in pyoko-sim pyoko-solve; do
  check "$tool is installed beside it" test -x "$root/usr/games/$tool"
done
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

# The example stages the README and pyoko(6) point a player to: shipped
# where they say, each one a stage the installed tools read. (In the page's
# roff, a zero-width \& follows each full stop.)
named_stages=$(grep -ohE '/usr/share/pyoko/stages/[A-Za-z0-9._-]+' \
  "$root/usr/share/doc/pyoko/README.md" <(zcat "$root/usr/share/man/man6/pyoko.6.gz" |
    sed 's/\\&//g') | sort -u)
check "the README and pyoko(6) name an installed example stage" test -n "$named_stages"
for stage in $named_stages; do
  check "$stage is shipped" test -s "$root$stage"
  check "$stage is a stage pyoko-sim plays" \
    bash -c '"$1" --stage-file "1=$2" /dev/null >/dev/null' _ "$root/usr/games/pyoko-sim" "$root$stage"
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

# A manual page for each program, which man renders without a warning
# (groff -ww: every warning; -z: no output, only the diagnostics), naming
# every option the program's --help lists.
options_missing() {  # options_missing PROGRAM PAGE: the options of --help PAGE lacks
  local option
  for option in $("$1" --help | grep -oE -- '--[a-z-]+' | sort -u); do
    zcat "$2" | grep -qF -- "\fB$option\fR" || echo "$option"
  done
}
for program in pyoko pyoko-sim pyoko-solve; do
  page=$root/usr/share/man/man6/$program.6.gz
  check "the manual page $program(6)" test -s "$page"
  [[ -s $page ]] || continue
  rendered=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
  check "$program(6) renders without a warning${rendered:+: $rendered}" test -z "$rendered"
  missing=$(options_missing "$root/usr/games/$program" "$page" | tr '\n' ' ')
  check "$program(6) names every option of --help${missing:+, not $missing}" test -z "$missing"
done

# Errors fail; warnings are shown, and any about the manual pages fail too.
lintian_report=$(lintian --fail-on error "$deb" 2>&1)
lintian_status=$?
echo "$lintian_report"
check "lintian finds no error" test "$lintian_status" -eq 0
check "lintian has nothing to say of the manual pages" \
  bash -c '! grep -qE "manual-page|manpage" <<<"$1"' _ "$lintian_report"

[[ $failures -eq 0 ]] || { echo "$failures check(s) failed"; exit 1; }
echo "PASS package"
