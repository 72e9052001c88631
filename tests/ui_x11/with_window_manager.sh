#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on the X display this test runs under with a window manager
# (openbox) managing it, as on a desktop: windows get frames, placement and
# maximising come from the manager. The manager is stopped afterwards.
# Without openbox the test is skipped (exit 77), except under CI=true.
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display"; exit 1; }
if ! command -v openbox >/dev/null; then
    echo "openbox is not installed"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
config="$(mktemp -d)"
# The manager's own settings (none: its defaults), not the user's.
XDG_CONFIG_HOME="$config" openbox --sm-disable >"$config/openbox.log" 2>&1 &
manager=$!
trap 'kill $manager 2>/dev/null || true; wait $manager 2>/dev/null || true; rm -rf "$config"' EXIT
# The manager is up once it names itself on the root window.
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 $manager 2>/dev/null || { cat "$config/openbox.log"; echo "openbox ended"; exit 1; }
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    { cat "$config/openbox.log"; echo "openbox did not start"; exit 1; }
# The program's own settings too (Qt keeps its file dialog's columns there).
mkdir -p "$config/program"
XDG_CONFIG_HOME="$config/program" "$@"
