#!/bin/sh
# Installs the build into a scratch prefix and checks what the desktop reads
# from it: the MIME package (by name and by signature), the desktop entry,
# the AppStream metainfo and the application icons.
#   check_install.sh BUILD_DIR MIMECHECK
set -eu
build=$1 mimecheck=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
XDG_DATA_DIRS=$share update-mime-database "$share/mime"
desktop-file-validate "$share/applications/org.loomworks.Tapeloom.desktop"
appstreamcli validate --no-net --pedantic "$share/metainfo/org.loomworks.Tapeloom.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/org.loomworks.Tapeloom.png
    [ "$(identify -format %wx%h "$icon")" = "${size}x$size" ] || { echo "bad icon $icon"; exit 1; }
done
[ -x "$prefix/bin/tapeloom" ] && [ -x "$prefix/bin/tapeloom-cli" ]

mkdir "$prefix/files" "$prefix/empty"
XDG_DATA_DIRS=$share XDG_DATA_HOME=$prefix/empty "$mimecheck" "$prefix/files"
