#!/usr/bin/env bash
# Builds the Debian package with CPack from the binaries of this build, checks it
# (scripts/check-package), unpacks it with dpkg -x into a temporary root and runs it from there:
# rostavo-cli --help, init --demo and autoschedule, then the menu entry's command on a virtual X
# server until the main window shows, with a fresh home folder, so the first start makes the demo
# café. Every check prints ok or FAIL; the test fails when any check failed.
# Usage: tst_package.sh CPACK CPACK_CONFIG SOURCE_DIR
#        tst_package.sh --window ROOT HOME   (run under xvfb-run by the test itself)
set -uo pipefail

failures=0
ok() { echo "ok   $*"; }
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then ok "$what"; else fail "$what"; fi
}

# The window part: start the menu entry's command from the unpacked root and wait for a viewable
# top-level window titled "Rostavo" whose class is the entry's StartupWMClass.
if [ "${1:-}" = "--window" ]; then
    root=$2
    home=$3
    desktop=$(ls "$root"/usr/share/applications/*.desktop)
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    # The entry names the installed launcher; here it lies under the unpacked root.
    command=$root$exec_line
    HOME=$home "$command" >"$home/program.log" 2>&1 &
    pid=$!
    found=
    for _ in $(seq 1 120); do
        window=$(xwininfo -root -tree 2>/dev/null | grep -E "^ +0x[0-9a-f]+ \"Rostavo\": \(\"[^\"]*\" \"$wm_class\"\)" | awk '{print $1}' | head -1)
        if [ -n "$window" ] && xwininfo -id "$window" | grep -q "Map State: IsViewable"; then
            found=$window
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    if [ -n "$found" ]; then
        echo "The main window $found shows, class \"$wm_class\"."
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        exit 0
    fi
    echo "No main window titled \"Rostavo\" with class \"$wm_class\" showed. Windows:"
    xwininfo -root -tree | grep -E '^ +0x' | grep -v '(has no name)' | head -20
    echo "Program output:"
    cat "$home/program.log"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
fi

cpack=$1
config=$2
source_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package.
if ! "$cpack" --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack builds the package"
    exit 1
fi
deb=$(ls "$work"/out/rostavo_*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
    cat "$work/cpack.log"
    fail "cpack leaves rostavo_*.deb"
    exit 1
fi
ok "cpack builds $(basename "$deb")"
check "desktop-file-validate, appstreamcli validate and lintian pass" \
    "$source_dir/scripts/check-package" "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Worked out from the linked libraries, plus the SQL driver plugin named by hand.
for p in libqt6core6 libqt6widgets6 libqt6sql6 libquazip1-qt6-1 libsodium23 libsqlite3-0 libqt6sql6-sqlite; do
    check "the package depends on $p" grep -qE "(^|, )$p( |,|$)" <<<"$depends"
done

# What server mode needs is recommended, not required.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
for p in libqt6sql6-psql postgresql-client; do
    check "the package recommends $p" grep -qE "(^|, )$p( |,|$)" <<<"$recommends"
done
check "the description mentions server mode" \
    grep -q "PostgreSQL server" <(dpkg-deb -f "$deb" Description)

root=$work/root
dpkg -x "$deb" "$root"
for f in usr/bin/rostavo usr/bin/rostavo-cli usr/lib/rostavo/rostavo-start usr/lib/rostavo/first-run; do
    check "$f is an executable file" test -f "$root/$f" -a -x "$root/$f"
done
for f in usr/share/rostavo/de.lng "usr/share/rostavo/Reports/Weekly Timesheet.rtpl" \
    usr/share/applications/example.orvanta.rostavo.desktop \
    usr/share/metainfo/example.orvanta.rostavo.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/rostavo.svg \
    usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/rostavo.png \
    usr/share/man/man1/rostavo.1.gz usr/share/man/man1/rostavo-cli.1.gz \
    usr/share/doc/rostavo/copyright usr/share/doc/rostavo/changelog.gz; do
    check "$f is in the package" test -s "$root/$f"
done
for size in 16 48 256; do
    check "the ${size}x$size icon is a PNG of that size" \
        grep -q "PNG image data, $size x $size" <(file "$root/usr/share/icons/hicolor/${size}x$size/apps/rostavo.png")
done
check "the AppStream description mentions server mode" \
    grep -q "PostgreSQL server" "$root/usr/share/metainfo/example.orvanta.rostavo.metainfo.xml"
# The program's lookup of its shipped files: <prefix>/share/rostavo/ beside <prefix>/bin/.
check "the translations lie where the installed program looks (../share/rostavo/)" \
    test -f "$root/usr/bin/../share/rostavo/de.lng"
check "the desktop entry starts the installed launcher" \
    grep -qx "Exec=/usr/lib/rostavo/rostavo-start" "$root/usr/share/applications/example.orvanta.rostavo.desktop"
manual=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/rostavo-cli.1.gz" 2>/dev/null)
for command in $("$root/usr/bin/rostavo-cli" --help | awk '/^  [a-z]/ {print $1}'); do
    check "man rostavo-cli documents $command" grep -qE "^ +$command( |$)" <<<"$manual"
done
for file in "[Database]" Rostavo.pgdump; do
    check "man rostavo-cli names $file among its files" grep -qF "$file" <<<"$manual"
done
for page in rostavo rostavo-cli; do
    check "man $page renders with its NAME and SYNOPSIS" \
        bash -c "MANWIDTH=80 man --warnings -l '$root/usr/share/man/man1/$page.1.gz' 2>&1 | grep -q '^SYNOPSIS' && ! MANWIDTH=80 man --warnings -l '$root/usr/share/man/man1/$page.1.gz' 2>&1 >/dev/null | grep -q ."
done

# The headless commands, from the unpacked root.
cli=$root/usr/bin/rostavo-cli
out=$("$cli" --help 2>&1)
rc=$?
check "rostavo-cli --help lists the commands" test $rc -eq 0 -a -n "$(grep -F 'Commands:' <<<"$out")"
out=$("$cli" init "$work/demo" --demo 2>&1)
rc=$?
echo "$out"
check "rostavo-cli init --demo makes the demo café" test $rc -eq 0 -a -f "$work/demo/Rostavo.db"
out=$("$cli" autoschedule "$work/demo" 2>&1)
rc=$?
echo "$out"
check "rostavo-cli autoschedule runs on it" test $rc -eq 0
# A PDF report: rostavo-cli hands it to the installed program beside it, which finds the shipped
# templates under share/rostavo/Reports.
out=$("$cli" report "$work/demo" "Staff Phone List" --from 2024-01-01 --to 2024-01-07 "$work/phones.pdf" 2>&1)
rc=$?
echo "$out"
check "rostavo-cli report writes a PDF through the installed program" \
    test $rc -eq 0 -a -s "$work/phones.pdf"

# The program through its menu entry, with a home folder of its own that turns the tip of the day
# off: the first start makes the demo café in the default data folder and opens on it.
home=$work/home
mkdir -p "$home/.local/share/Orvanta"
printf '[Defaults]\nShowTips=0\n' >"$home/.local/share/Orvanta/Rostavo.Ini"
env -u XDG_DATA_HOME -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" --window "$root" "$home"
rc=$?
check "the menu entry starts the program and its main window shows" test $rc -eq 0
check "the first start made the demo café in the default data folder" \
    test -f "$home/.local/share/Orvanta/Rostavo/Rostavo.db"

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed."
    exit 1
fi
echo "All checks passed."
