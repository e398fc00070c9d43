#!/bin/sh
# Installs a build into a scratch prefix, checks the layout and the desktop
# entry, then starts the installed launcher as a user with a fresh home on a
# private X display.
# Usage: check-install.sh CMAKE BUILD_DIR ASSETS_DIR APP_ID
set -eu
cmake=$1 build=$2 assets=$3 id=$4

work=$(mktemp -d)
xvfb=''
cleanup() {
    for pidfile in "$work"/*.pid; do
        if [ -f "$pidfile" ]; then
            kill -KILL "$(cat "$pidfile")" 2>/dev/null || true
        fi
    done
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    # The launch subshells write their status as they end: let them first.
    wait
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    for log in "$work"/*.log; do
        [ -f "$log" ] && printf -- '--- %s\n%s\n' "${log##*/}" "$(cat "$log")" >&2
    done
    exit 1
}

# Waits up to $2 seconds for the command in the remaining arguments to succeed.
within() {
    tenths=$(($1 * 10))
    shift
    until "$@"; do
        [ "$tenths" -gt 0 ] || return 1
        tenths=$((tenths - 1))
        sleep 0.1
    done
}

png_size() {
    # shellcheck disable=SC2046 # the eight bytes, one argument each
    set -- $(od -An -tu1 -j16 -N8 "$1")
    echo "$(($1 << 24 | $2 << 16 | $3 << 8 | $4))x$(($5 << 24 | $6 << 16 | $7 << 8 | $8))"
}

# --- the installed layout ---
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install"
program_dir=$prefix/lib/pesades
[ -x "$program_dir/pesades" ] || fail "no executable in $program_dir"
[ -x "$prefix/bin/pesades" ] || fail "no launcher in $prefix/bin"
for file in "$assets"/LANGUAGE_ESP.dat "$assets"/LANGUAGE_ENG.dat "$assets"/*.png; do
    cmp -s "$file" "$program_dir/${file##*/}" || fail "${file##*/} not installed beside the executable"
done
cmp -s "$assets/../LICENSE" "$prefix/share/doc/pesades/copyright" || fail "LICENSE not installed as the copyright file"
for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
    [ -f "$icon" ] || fail "no icon $icon"
    [ "$(png_size "$icon")" = "${size}x$size" ] || fail "$icon is $(png_size "$icon")"
done

entry=$prefix/share/applications/$id.desktop
[ -f "$entry" ] || fail "no desktop entry $entry"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qxF "Exec=$prefix/bin/pesades" "$entry" || fail "Exec does not name the launcher: $(grep ^Exec= "$entry")"
grep -qxF "Icon=$id" "$entry" || fail "Icon does not name the icon"

# --- the launcher on a private display ---
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
within 20 grep -q . "$work/display" || fail "Xvfb gave no display"
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset XDG_DATA_HOME QT_QPA_PLATFORM

# Starts the launcher as $1 (the name of its files in $work) with the given
# environment; its pid goes to $1.pid, its exit status to $1.rc.
launch() {
    name=$1
    shift
    (
        env "$@" "$prefix/bin/pesades" -name "pesades-$name" >"$work/$name.log" 2>&1 &
        echo $! >"$work/$name.pid"
        wait $! && echo 0 >"$work/$name.rc" || echo $? >"$work/$name.rc"
    ) 2>>"$work/$name.launch.log" &
    within 5 test -s "$work/$name.pid" || fail "$name: no pid"
}

# The program's first window, or nothing once it has ended without one or
# after 20 s. The window must carry the launcher's pid: it execs the program.
window_of() {
    pid=$(cat "$work/$1.pid")
    tenths=200
    while [ "$tenths" -gt 0 ] && [ ! -s "$work/$1.rc" ]; do
        xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 | grep . && return 0
        tenths=$((tenths - 1))
        sleep 0.1
    done
}

# An existing per-user folder: a settings file naming a missing port, a port
# mapping, an older build of the program and a stale language file.
home=$work/home
private=$home/.local/share/pesades
mkdir -p "$private/ports"
printf '[SERIAL]\r\nPort=99\r\nBaud=9600\r\n[LANGUAGE]\r\nLanguage=ENG\r\n' >"$private/DB_ORVETA.ini"
cp "$private/DB_ORVETA.ini" "$work/settings.orig"
ln -s /dev/null-no-such-device "$private/ports/COM5"
printf '#!/bin/sh\nexit 0\n' >"$private/pesades"
chmod +x "$private/pesades"
printf 'stale' >"$private/LANGUAGE_ESP.dat"
touch -d '2000-01-01' "$private/LANGUAGE_ESP.dat"

launch existing HOME="$home"
box=$(window_of existing)
[ -n "$box" ] || fail "existing folder: no window from the program"
for file in pesades LANGUAGE_ESP.dat LANGUAGE_ENG.dat; do
    cmp -s "$program_dir/$file" "$private/$file" || fail "existing folder: $file not refreshed"
done
cmp -s "$work/settings.orig" "$private/DB_ORVETA.ini" || fail "the user's settings were touched"
[ "$(readlink "$private/ports/COM5")" = /dev/null-no-such-device ] || fail "the user's ports/ was touched"
[ "$(xdotool getwindowname "$box")" = Error ] || fail "not the start-up error box: $(xdotool getwindowname "$box")"
xdotool search --all --pid "$(cat "$work/existing.pid")" --classname '^pesades-existing$' >/dev/null ||
    fail "the arguments did not reach the program"
# OK ends the program, with the status of a failed start.
xdotool windowfocus --sync "$box" key Return
within 10 test -s "$work/existing.rc" || fail "existing folder: OK did not end the program"
[ "$(cat "$work/existing.rc")" = 1 ] || fail "existing folder: exit status $(cat "$work/existing.rc"), not 1"

# No per-user folder yet, XDG_DATA_HOME set: the launcher makes it.
data=$work/xdg/data
launch fresh HOME="$work/home2" XDG_DATA_HOME="$data"
[ -n "$(window_of fresh)" ] || fail "fresh folder: no window from the program"
for file in pesades LANGUAGE_ESP.dat LANGUAGE_ENG.dat; do
    cmp -s "$program_dir/$file" "$data/pesades/$file" || fail "fresh folder: $file not copied"
done
[ ! -e "$work/home2/.local" ] || fail "XDG_DATA_HOME ignored"
kill "$(cat "$work/fresh.pid")"
within 10 test -s "$work/fresh.rc" || fail "fresh folder: the program did not end"
echo "install layout, desktop entry and launcher: OK"
