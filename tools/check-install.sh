#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a desktop needs there:
# the binary, a valid desktop entry and AppStream metainfo, the icons and the
# simulator plug-in folder.   Usage: tools/check-install.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.jovra.Desktop
test -x "$prefix/bin/jovra-desktop"
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
test -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file -b "$png" | grep -q "PNG image data, $size x $size" || { echo "not a ${size}px PNG: $png"; exit 1; }
done
file -b "$prefix/share/jovra-desktop/OrvaneBridge/64/lin.xpl" | grep -q "ELF 64-bit LSB shared object"
# The desktop entry starts the installed binary and names the installed icon.
grep -qx "Exec=jovra-desktop" "$prefix/share/applications/$id.desktop"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
echo "install layout: ok ($prefix)"
