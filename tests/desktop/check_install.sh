#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what the desktop reads
# from it: the MIME package in the desktop's database beside shared-mime-info's
# own and Debian's emulator's (by name and by signature), the desktop entry,
# the AppStream metainfo and the application icons.
#   check_install.sh BUILD_DIR MIMECHECK EMULATOR_STAND_IN
set -eu
build=$1 mimecheck=$2 standin=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
packages=$share/mime/packages
# The emulator defines types for the same files: ours must merge with them.
# Without it, a stand-in with the same definitions (under CI it must be there).
emulator=/usr/share/mime/packages/fuse.xml
if [ -f "$emulator" ]; then
    cp "$emulator" "$packages/fuse.xml"
elif [ "${CI:-}" = true ]; then
    echo "$emulator is missing: install fuse-emulator-common"
    exit 1
else
    echo "note: $emulator is missing, using the stand-in"
    cp "$standin" "$packages/fuse.xml"
fi
cp /usr/share/mime/packages/freedesktop.org.xml "$packages/"
warnings=$(XDG_DATA_DIRS=$share update-mime-database "$share/mime" 2>&1)
[ -z "$warnings" ] || { echo "update-mime-database: $warnings"; exit 1; }
desktop-file-validate "$share/applications/org.loomworks.Tapeloom.desktop"
appstreamcli validate --no-net --pedantic "$share/metainfo/org.loomworks.Tapeloom.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/org.loomworks.Tapeloom.png
    [ "$(identify -format %wx%h "$icon")" = "${size}x$size" ] || { echo "bad icon $icon"; exit 1; }
done
[ -x "$prefix/bin/tapeloom" ] && [ -x "$prefix/bin/tapeloom-cli" ]

mkdir "$prefix/files"
"$mimecheck" "$share" "$prefix/files"
