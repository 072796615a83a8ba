#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a desktop needs there:
# the binary, a valid desktop entry and AppStream metainfo, the icons, the manual
# page, the documents and the simulator plug-in folder.
#   Usage: tools/check-install.sh BUILD_DIR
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
file -b "$prefix/lib/jovra-desktop/OrvaneBridge/64/lin.xpl" | grep -q "ELF 64-bit LSB shared object"
# The manual page renders without a single groff or man warning.
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/man1/jovra-desktop.1.gz" 2>&1 >/dev/null)"
[ -z "$warnings" ] || { echo "the manual page does not render cleanly:"; echo "$warnings"; exit 1; }
LC_ALL=C.UTF-8 man -l "$prefix/share/man/man1/jovra-desktop.1.gz" | grep -q "JOVRA_CAMERA_PIPELINE"
# The documents: a machine-readable copyright, the changelog and the manual page of
# this version, and the README's user part without the developers' sections.
doc="$prefix/share/doc/jovra-desktop"
/usr/bin/python3 -c 'import sys; from debian.copyright import Copyright; Copyright(open(sys.argv[1]), strict=True)' \
  "$doc/copyright"
version="$("$prefix/bin/jovra-desktop" --version | sed -n 's/^JOVRA Desktop //p')"
zcat "$doc/changelog.gz" | head -n 1 | grep -qF "jovra-desktop ($version) " || { echo "no changelog entry for $version"; exit 1; }
zcat "$prefix/share/man/man1/jovra-desktop.1.gz" | grep -q '^\.TH .*"JOVRA Desktop '"$version"'"' ||
  { echo "the manual page is not of version $version"; exit 1; }
grep -q "^## Maps" "$doc/README.md"
if grep -q "^## Code style" "$doc/README.md"; then echo "the installed README holds the developers' part"; exit 1; fi
# The desktop entry starts the installed binary and names the installed icon.
grep -qx "Exec=jovra-desktop" "$prefix/share/applications/$id.desktop"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
echo "install layout: ok ($prefix)"
