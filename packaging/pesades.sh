#!/bin/sh
# Starts pesades from a private copy in the user's data folder.
#
# The program keeps its settings and port mappings beside its executable, and
# an installed program folder is not the user's to write, so every user runs a
# copy of their own. Only the executable and the language files are ever
# copied; the user's DB_ORVETA.ini and ports/ are left alone.
set -eu

die() {
    printf 'pesades: %s\n' "$*" >&2
    exit 1
}

# Resolved, so that a symbolic link to the launcher finds the program too.
self=$(readlink -f -- "$0" 2>/dev/null) || self=$0
installed=$(CDPATH='' cd -- "$(dirname -- "$self")/../lib/pesades" 2>/dev/null && pwd) ||
    die "no program folder beside $self"

# A relative XDG_DATA_HOME is invalid and must be ignored.
case ${XDG_DATA_HOME:-} in
/*) private=$XDG_DATA_HOME/pesades ;;
*)
    [ -n "${HOME:-}" ] || die "HOME is not set"
    private=$HOME/.local/share/pesades
    ;;
esac
mkdir -p -- "$private" || die "cannot create $private"

# Through a temporary name and a rename: a copy that is running, or a second
# start at the same moment, never sees a half-written file.
refresh() {
    tmp=$private/.$1.$$
    if cp -p -- "$installed/$1" "$tmp" && mv -f -- "$tmp" "$private/$1"; then
        return 0
    fi
    rm -f -- "$tmp"
    die "cannot copy $1 into $private"
}

# Launchers started at the same moment (a collector's stations, each a
# service of its own) refresh one at a time: a program renamed over a copy
# that has already started loses its own folder (Linux then names its
# executable "... (deleted)"), and with it its settings and port mappings.
if command -v flock >/dev/null 2>&1; then
    exec 9>>"$private/.launcher.lock" || die "cannot create $private/.launcher.lock"
    flock 9 || die "cannot lock $private/.launcher.lock"
fi

# The executable always matches the installed one, after a downgrade too.
cmp -s "$installed/pesades" "$private/pesades" || refresh pesades
# A language file the user edited is kept until an update brings newer texts
# (copies keep the installed time stamp, so "newer" means a newer install).
for file in LANGUAGE_ESP.dat LANGUAGE_ENG.dat; do
    # shellcheck disable=SC3013 # -nt: in POSIX.1-2024 and in every sh
    if [ ! -f "$private/$file" ] || [ "$installed/$file" -nt "$private/$file" ]; then
        refresh "$file"
    fi
done

# Not inherited: the program must not hold the next launcher up.
exec 9>&-
exec "$private/pesades" "$@"
