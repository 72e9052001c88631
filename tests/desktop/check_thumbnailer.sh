#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and uses its thumbnailer entry as a
# file manager's thumbnail service does: the entry under share/thumbnailers
# must parse, name a program that is there, and list exactly the MIME types
# of the installed MIME package; its Exec line, with %s %i %o filled in, must
# turn a TAP, a TZX, a Z80, a DSK and an SCR into PNG pictures of each asked
# size whose pixels are tapeloom-cli render's of the first screen, scaled by
# ImageMagick (block averages down, whole pixels up); a file without a
# picture must give none and fail.
#   check_thumbnailer.sh BUILD_DIR SHARED_TESTDATA
set -eu
build=$1 corpus=$2
fail() { echo "FAIL: $*"; exit 1; }
for tool in identify convert compare; do
    if ! command -v "$tool" >/dev/null; then
        [ "${CI:-}" = true ] && fail "$tool is missing: install imagemagick"
        echo "$tool is missing: install imagemagick"; exit 77
    fi
done
for sample in tap/rustzx_simple_tape.tap tap/gospeccy_hello.tap tzx/zesarux_piano_con_pantalla.tzx \
              z80/synth_v2_128k.z80 scr/rustzx_rustzx.scr; do
    if [ ! -f "$corpus/$sample" ]; then
        [ "${CI:-}" = true ] && fail "missing sample $corpus/$sample"
        echo "missing sample $corpus/$sample"; exit 77
    fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/thumbnailers/tapeloom.thumbnailer
package=$prefix/share/mime/packages/org.loomworks.Tapeloom.xml
[ -f "$entry" ] || fail "no $entry"

# The key file: one [Thumbnailer Entry] group, then Key=Value lines
# (comments and blank lines allowed), each key once.
awk '
    /^[ \t]*(#|$)/ { next }
    !group { if ($0 != "[Thumbnailer Entry]") { print "first group is not [Thumbnailer Entry]: " $0; bad = 1 }
             group = 1; next }
    /^\[/ { print "a second group: " $0; bad = 1; next }
    !/^[A-Za-z0-9-]+(\[[^]]+\])?[ \t]*=/ { print "not a key=value line: " $0; bad = 1; next }
    { key = $0; sub(/[ \t]*=.*/, "", key); if (seen[key]++) { print "key twice: " key; bad = 1 } }
    END { if (!group) { print "empty entry" }; exit (bad || !group) }
' "$entry" || fail "$entry does not parse"
value() { sed -n "s/^$1[ \t]*=[ \t]*//p" "$entry"; }
tryexec=$(value TryExec) exec_line=$(value Exec) mimetypes=$(value MimeType)
[ -n "$tryexec" ] || fail "no TryExec"
[ -n "$exec_line" ] || fail "no Exec"
case "$exec_line" in *%i*%o*|*%o*%i*) ;; *) fail "Exec takes no %i and %o: $exec_line" ;; esac

# A file manager finds the programs on its PATH: the prefix's bin first.
PATH=$prefix/bin:$PATH
export PATH
command -v "$tryexec" >/dev/null || fail "TryExec $tryexec is not installed"
[ "$(command -v "$tryexec")" = "$prefix/bin/$tryexec" ] || fail "TryExec $tryexec is not the installed one"

# MimeType lists exactly the types of the installed MIME package, each once.
echo "$mimetypes" | tr ';' '\n' | sed '/^$/d' | sort > "$prefix/entry-types"
grep -o '<mime-type type="[^"]*"' "$package" | sed 's/.*type="//; s/"$//' | sort > "$prefix/package-types"
[ -s "$prefix/package-types" ] || fail "no types in $package"
[ "$(sort -u "$prefix/entry-types" | wc -l)" = "$(wc -l < "$prefix/entry-types")" ] || fail "a MIME type twice"
diff "$prefix/package-types" "$prefix/entry-types" || fail "MimeType differs from the installed MIME package"

# Runs the Exec line as the thumbnail services expand it: split at blanks,
# %s %i %o %% replaced, each file one argument whatever its name holds.
run_entry() { # SIZE INPUT OUTPUT
    set -f
    # shellcheck disable=SC2086
    set -- "$1" "$2" "$3" $exec_line
    set +f
    size=$1 input=$2 output=$3
    shift 3
    for word in "$@"; do
        case "$word" in
            %s) word=$size ;; %i) word=$input ;; %o) word=$output ;; %%) word=% ;;
        esac
        set -- "$@" "$word"
        shift
    done
    "$@"
}

files=$prefix/files
mkdir "$files"
cp "$corpus/tap/rustzx_simple_tape.tap" "$files/loading screen.tap"
cp "$corpus/tzx/zesarux_piano_con_pantalla.tzx" "$files/piano.tzx"
cp "$corpus/z80/synth_v2_128k.z80" "$files/snapshot.z80"
cp "$corpus/scr/rustzx_rustzx.scr" "$files/picture.scr"
tapeloom-cli convert "$corpus/tap/rustzx_simple_tape.tap" "$files/disk.dsk" >/dev/null
checked=0
for input in "$files/loading screen.tap" "$files/piano.tzx" "$files/snapshot.z80" "$files/disk.dsk" \
             "$files/picture.scr"; do
    # The first screen: the first row of a screen's length, or a 48K
    # memory's (a snapshot's, with its screen first), in the block list.
    row=$(tapeloom-cli list "$input" |
          awk -F '\t' 'NR > 1 && $2 ~ /^ *(Screen data|Standard data)$/ && ($4 == 6912 || $4 == 49152) {
                            print NR - 2; exit }')
    [ -n "$row" ] || fail "no screen row in $input"
    tapeloom-cli render "$input" "$row" "$files/render.png"
    [ "$(identify -format %wx%h "$files/render.png")" = 256x192 ] || fail "render of $input is not 256x192"
    for size in 128 256 512 1024; do
        width=$size height=$((size * 3 / 4))
        output="$files/thumbnail $size.png"
        rm -f "$output"
        run_entry "$size" "$input" "$output" || fail "Exec failed on $input at $size"
        [ "$(identify -format %m "$output")" = PNG ] || fail "$output is no PNG"
        [ "$(identify -format %wx%h "$output")" = "${width}x$height" ] ||
            fail "$input at $size: $(identify -format %wx%h "$output"), not ${width}x$height"
        convert "$files/render.png" -scale "${width}x$height!" "$files/expected.png"
        # Averages may round either way: one step in 255 is allowed.
        differing=$(compare -metric AE -fuzz 0.5% "$output" "$files/expected.png" null: 2>&1) ||
            fail "$input at $size: $differing pixels differ from render's"
        [ "$differing" = 0 ] || fail "$input at $size: $differing pixels differ from render's"
        checked=$((checked + 1))
    done
done
[ "$checked" = 20 ] || fail "only $checked thumbnails compared"

# No picture: no thumbnail, and a failure the service sees.
cp "$corpus/tap/gospeccy_hello.tap" "$files/program.tap"
if run_entry 256 "$files/program.tap" "$files/none.png" 2>/dev/null; then fail "a thumbnail of a tape without a picture"; fi
[ ! -e "$files/none.png" ] || fail "an output for a tape without a picture"
# The load budget holds for it as for every load.
if TAPELOOM_LOAD_BUDGET=1 run_entry 256 "$files/piano.tzx" "$files/none.png" 2>"$files/budget.err"; then
    fail "a thumbnail beyond the load budget"
fi
grep -q "of memory to open" "$files/budget.err" || fail "no budget message: $(cat "$files/budget.err")"
[ ! -e "$files/none.png" ] || fail "an output beyond the load budget"
echo "thumbnailer entry checked: $checked thumbnails"
