#!/usr/bin/env bash
# Builds the Debian package from a build folder into OUT and unpacks it with
# dpkg -x into OUT/root, as a stand-in for installing it on a clean machine.
# The package tests share what it leaves there.
# usage: build_deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" ||
  { cat "$out/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
shopt -s nullglob
debs=("$out"/*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "FAIL: expected one .deb, got: ${debs[*]:-none}"; exit 1; }
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[[ $(basename "$deb") == "pyoko_${version}_${arch}.deb" ]] ||
  { echo "FAIL: $(basename "$deb") is not named pyoko_${version}_${arch}.deb"; exit 1; }
[[ $arch == "$(dpkg --print-architecture)" ]] || { echo "FAIL: architecture $arch"; exit 1; }
dpkg -x "$deb" "$out/root"
echo "ok: built and unpacked $(basename "$deb")"
