#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Our tapes on a real emulator: Debian's fuse-sdl (48K, the free OpenSE BASIC
# ROM, tape traps and loader acceleration off, so that the ROM's loading
# routine reads every pulse) runs under Xvfb; LOAD "" is typed, and the
# emulator's screen is compared with tapeloom-cli render of the tape's first
# screen block until they agree or the time is up.
#
# The comparison takes the upper 22 character rows (the lower two hold the
# ROM's report) at 1:1, each colour channel cut at a quarter of its range:
# fuse's palette and ours differ in their levels and BRIGHT is not told
# apart, but every pixel's ink or paper colour is. FLASH is drawn unflashed
# by us, so a flashing screen matches on every other half-second.
#
# Cases: a TAP from the shared corpus with a BASIC loader and a loading
# screen as it is, converted to TZX, TZX back to TAP, PZX, WAV (played
# by fuse itself) and WAV read back to TAP by us; tapes of our loader
# templates at the ROM's timings and with the fast loading routine. A TAP
# saved as CSW must be refused with the CSW writer's message (a CSW file
# keeps a recording, which a list of data blocks does not have).
#
# usage: bench/emulator_trial.sh [BUILD_DIR] [CORPUS] [SHOTS]
#   BUILD_DIR  a build with tapeloom-cli and bench/bench_loadertape (default: build)
#   CORPUS     the shared sample files (default: ../shared/testdata)
#   SHOTS      prefix of the screenshots kept: SHOTS-CASE.png is the emulator's
#              window, SHOTS-CASE-ours.png our drawing (default: /tmp/emulator-trial)
# Exits 0 when every case loads and matches.
set -u

build=${1:-build}
corpus=${2:-../shared/testdata}
shots=${3:-/tmp/emulator-trial}
mkdir -p "$(dirname "$shots")"
timeout=${EMULATOR_TRIAL_TIMEOUT:-90} # seconds of waiting per case
cli=$build/bin/tapeloom-cli
generator=$build/bench/bench_loadertape
rom=/usr/share/spectrum-roms/opense.rom
sample=$corpus/tap/rustzx_simple_tape.tap

missing=""
for tool in fuse-sdl Xvfb xdotool import convert compare; do
    command -v $tool >/dev/null || missing="$missing $tool"
done
[ -f "$rom" ] || missing="$missing $rom(opense-basic)"
[ -x "$cli" ] || missing="$missing $cli"
[ -x "$generator" ] || missing="$missing $generator"
[ -f "$sample" ] || missing="$missing $sample"
if [ -n "$missing" ]; then
    echo "missing:$missing" >&2
    echo "install: apt-get install fuse-emulator-sdl opense-basic xvfb xdotool imagemagick" >&2
    exit 2
fi

work=$(mktemp -d)
xvfb_pid="" fuse_pid=""
cleanup() {
    [ -n "$fuse_pid" ] && kill "$fuse_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display of our own.
display=""
for n in 91 92 93 94 95 96 97 98 99; do
    [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ $i -lt 50 ] && ! DISPLAY=:$n xdotool getmouselocation >/dev/null 2>&1; do
        sleep 0.1
        i=$((i + 1))
    done
    if DISPLAY=:$n xdotool getmouselocation >/dev/null 2>&1; then
        display=:$n
        break
    fi
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
[ -n "$display" ] || { echo "no X display could be started" >&2; exit 2; }
export DISPLAY=$display SDL_AUDIODRIVER=dummy
# fuse keeps its settings here: nothing of a user's own may change the run.
export HOME=$work/home
mkdir -p "$HOME"

# The tapes.
tapes=$work/tapes
mkdir "$tapes"
cp "$sample" "$tapes/original.tap"
# A conversion that fails leaves no tape: its case reports the message.
convert_tape() {
    "$cli" convert "$1" "$2" >/dev/null 2>"$2.failed" && rm -f "$2.failed"
}
convert_tape "$tapes/original.tap" "$tapes/tzx.tzx"
convert_tape "$tapes/tzx.tzx" "$tapes/tzx-tap.tap"
convert_tape "$tapes/original.tap" "$tapes/pzx.pzx"
# A CSW file holds a recording: a list of data blocks has none to save, and
# the writer must say so rather than write something no loader reads.
if "$cli" convert "$tapes/original.tap" "$tapes/csw.csw" >/dev/null 2>"$work/csw.err" ||
   ! grep -q "Missing set signal level datablock!" "$work/csw.err"; then
    echo "csw              FAILED: TAP to CSW did not stop with the CSW writer's message"
    csw_refusal_failed=1
else
    echo "csw              not written, as it must not be: $(cat "$work/csw.err")"
    csw_refusal_failed=0
fi
convert_tape "$tapes/original.tap" "$tapes/wav.wav"
convert_tape "$tapes/wav.wav" "$tapes/wav-tap.tap"
"$generator" standard "$tapes/loader.tzx"
"$generator" turbo "$tapes/turbo.tzx"
screen_row=$("$cli" list "$tapes/original.tap" |
             awk -F '\t' 'NR > 1 && $2 ~ /^ *Screen data$/ { print NR - 2; exit }')
"$cli" export "$tapes/original.tap" "$screen_row" "$tapes/screen.scr"
"$generator" turbo "$tapes/turbo-screen.tzx" "$tapes/screen.scr"
# The check must be able to fail: one byte of the picture inverted in the
# tape's last record, the screen (the ROM then reports a loading error, but
# the byte is on the screen). The byte is the first drawn one in the upper
# two thirds, where ink and paper differ.
cp "$tapes/original.tap" "$tapes/damaged.tap"
screen_start=$(($(stat -c %s "$tapes/damaged.tap") - 6913))
first_drawn=$(od -An -v -tu1 -w1 -j "$screen_start" -N 4096 "$tapes/damaged.tap" |
              awk '$1 != 0 { print NR - 1; exit }')
offset=$((screen_start + first_drawn))
byte=$(od -An -tu1 -j "$offset" -N1 "$tapes/damaged.tap" | tr -d ' ')
printf "$(printf '\\%03o' $((byte ^ 255)))" |
    dd of="$tapes/damaged.tap" bs=1 seek="$offset" conv=notrunc 2>/dev/null

# The upper 22 character rows with each channel cut at a quarter.
cut_colours() { # IN X Y OUT
    convert "$1" -crop "256x176+$2+$3" +repage -channel RGB -threshold 25% +channel "$4"
}

press() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
    sleep 0.15
}

# run_case: 0 when the emulator shows our drawing of the tape's first
# screen in time.
run_case() { # NAME TAPE [DRAWN]: DRAWN's screen is the one expected (default: TAPE's)
    name=$1 tape=$2 drawn=${3:-$2}
    differing=""
    if [ -f "$tape.failed" ]; then
        printf '%-16s NOT CONVERTED: %s\n' "$name" "$(head -n 1 "$tape.failed")"
        return 1
    fi
    row=$("$cli" list "$drawn" |
          awk -F '\t' 'NR > 1 && $2 ~ /^ *(Screen data|Standard data)$/ && $4 == 6912 { print NR - 2; exit }')
    if [ -z "$row" ] || ! "$cli" render "$drawn" "$row" "$shots-$name-ours.png" 2>/dev/null; then
        # A tape we cannot draw (audio): the original's drawing.
        "$cli" render "$tapes/original.tap" "$screen_row" "$shots-$name-ours.png"
    fi
    cut_colours "$shots-$name-ours.png" 0 0 "$work/ours.png"
    start=$(date +%s)
    fuse-sdl --machine 48 --rom-48 "$rom" --no-traps --no-accelerate-loader --no-auto-load \
             --no-sound --no-confirm-actions --no-autosave-settings --tape "$tape" \
             >"$work/fuse-$name.log" 2>&1 &
    fuse_pid=$!
    # The window, then the ROM's start-up, then the keys: the letters are
    # read as the keyword, Control is Symbol Shift (with P, a quote).
    xdotool search --sync --onlyvisible --name . >/dev/null 2>&1
    sleep 2
    xdotool mousemove 100 100
    # Each key held and let go slowly enough for the ROM's keyboard scan,
    # which takes a key pressed again only after it saw it released.
    for key in l o a d; do press "$key"; done
    xdotool keydown Control_L
    sleep 0.2
    press p
    press p
    xdotool keyup Control_L
    sleep 0.2
    press Return
    result=timeout
    while [ $(($(date +%s) - start)) -lt "$timeout" ]; do
        if ! kill -0 "$fuse_pid" 2>/dev/null; then
            result="fuse ended"
            break
        fi
        import -window root "$work/shot.png" 2>/dev/null || continue
        cut_colours "$work/shot.png" 32 24 "$work/theirs.png"
        differing=$(compare -metric AE "$work/theirs.png" "$work/ours.png" null: 2>&1)
        if [ "$differing" = 0 ]; then
            result=match
            break
        fi
        sleep 0.5
    done
    elapsed=$(($(date +%s) - start))
    convert "$work/shot.png" -crop 320x240+0+0 +repage "$shots-$name.png" 2>/dev/null
    kill "$fuse_pid" 2>/dev/null
    wait "$fuse_pid" 2>/dev/null
    fuse_pid=""
    if [ "$result" = match ]; then
        printf '%-16s loaded and matches   %4d s  %s\n' "$name" "$elapsed" "$shots-$name.png"
        return 0
    fi
    printf '%-16s FAILED (%s, %s pixels differ) %4d s  %s\n' "$name" "$result" "${differing:-?}" \
           "$elapsed" "$shots-$name.png"
    return 1
}

total_start=$(date +%s)
failed=$csw_refusal_failed
# A case that fails is tried once more: a key the emulator missed while the
# machine was busy is no fault of the tape.
for case in original.tap tzx.tzx tzx-tap.tap pzx.pzx wav.wav wav-tap.tap loader.tzx \
            turbo.tzx turbo-screen.tzx; do
    name="$(echo "$case" | tr . -)"
    run_case "$name" "$tapes/$case" || run_case "$name" "$tapes/$case" || failed=$((failed + 1))
done
# The damaged tape must not match; the good ones match within seconds.
saved_timeout=$timeout
timeout=${EMULATOR_TRIAL_DAMAGED_TIMEOUT:-20}
if run_case damaged-tap "$tapes/damaged.tap" "$tapes/original.tap" >"$work/damaged.out"; then
    echo "damaged-tap      FAILED: the changed byte went unnoticed"
    failed=$((failed + 1))
else
    echo "damaged-tap      told apart, as it must be: $(sed 's/^damaged-tap *//' "$work/damaged.out")"
fi
timeout=$saved_timeout
echo "$failed failed; $(($(date +%s) - total_start)) s in all"
[ "$failed" = 0 ]
