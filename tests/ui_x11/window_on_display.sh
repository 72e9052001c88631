#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program with a tape file on the X display this test runs under,
# waits for its window, checks the caption and keeps a screenshot.
set -euo pipefail
program="$1"
tape="$2"
shot="$3"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config"
# Recovery files of its own: no question about another run's unsaved changes.
export XDG_STATE_HOME="$XDG_RUNTIME_DIR/state"
chmod 700 "$XDG_RUNTIME_DIR"
"$program" "$tape" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
window="$(timeout 20 xdotool search --sync --onlyvisible --name 'Tapeloom    \[' | head -n 1)"
[ -n "$window" ] || { echo "no window"; exit 1; }
title="$(xdotool getwindowname "$window")"
case "$title" in
    "Tapeloom    ["*some.tap"]") ;;
    *) echo "unexpected caption: $title"; exit 1 ;;
esac
import -window "$window" "$shot"
# A blank capture would have a single colour.
colours="$(convert "$shot" -format '%k' info:)"
[ "$colours" -gt 20 ] || { echo "screenshot looks blank ($colours colours)"; exit 1; }
echo "window shown: $title, $colours colours"
