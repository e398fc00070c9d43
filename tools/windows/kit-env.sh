# Where the Windows Qt kit lives: outside the clone, one per machine, so that
# every clone and CI run on the machine reuses it. The recipe number is part
# of the path: a changed recipe builds a new kit beside the old one.
PESADES_KIT_RECIPE=2
PESADES_CACHE=${PESADES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pesades}
PESADES_KIT=${PESADES_KIT:-$PESADES_CACHE/qt-6.4.2-mingw64-r$PESADES_KIT_RECIPE}
