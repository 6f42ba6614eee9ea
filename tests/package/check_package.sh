#!/usr/bin/env bash
# Checks a built Debian package as a player's machine would see it:
#   tests/package/check_package.sh PACKAGE.deb BUILD_GAME_FOLDER
# Debian's own checks (lintian, desktop-file-validate, appstreamcli, man), then the unpacked game
# started headless from an unrelated folder: it must show the main menu over the title picture,
# the same picture as the build's own game shows, and leave that folder as it was.
set -euo pipefail
package=$(realpath "$1")
build_game=$(realpath "$2")
passed=0
failed=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

check() {
    local name=$1
    shift
    if "$@" > "$scratch/output" 2>&1; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
        sed 's/^/    /' "$scratch/output"
    fi
}

# Errors fail; warnings and notes are printed for the record.
lintian_clean() {
    lintian --info --display-info --fail-on error "$package"
}

no_man_warnings() {
    local page=$1 warnings
    man -l "$page" > /dev/null
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
    [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

root="$scratch/root"
dpkg-deb -x "$package" "$root"

menu_shown() {
    local folder="$scratch/elsewhere" status=0
    mkdir -p "$folder"
    : > "$folder/froze.bmp"  # not the game's: it must stay
    (cd "$folder" && "$root/usr/games/froze" --headless --keys "1 space text shot:menu.png" > screen.txt) || status=$?
    [ "$status" -eq 0 ] || { echo "status $status"; return 1; }
    grep -q "Enter to Select" "$folder/screen.txt" && grep -q "1)Begin Game" "$folder/screen.txt" \
        || { cat "$folder/screen.txt"; return 1; }
    (cd "$build_game" && ./froze --headless --keys "1 space shot:$scratch/expected.png" > /dev/null)
    cmp "$folder/menu.png" "$scratch/expected.png" || { echo "the screen differs from the build's game"; return 1; }
    [ -f "$folder/froze.bmp" ] && [ ! -s "$folder/froze.bmp" ] || { echo "the working directory's file was touched"; return 1; }
    [ "$(ls "$folder" | sort | tr '\n' ' ')" = "froze.bmp menu.png screen.txt " ] \
        || { ls -la "$folder"; return 1; }
}

# The dependencies come from the executables (shlibdeps), not from a list kept by hand.
depends_on_libraries() {
    local depends
    depends=$(dpkg-deb -f "$package" Depends)
    echo "Depends: $depends"
    for library in libc6 libsdl2-2.0-0 libadplug-2.3.3-0 libpng16-16; do
        [[ "$depends" == *"$library "* ]] || return 1
    done
}

# The menu entry starts the packaged executable.
entry_runs_packaged_game() {
    local command
    command=$(sed -n 's/^Exec=//p' "$root"/usr/share/applications/*.desktop)
    echo "Exec=$command"
    [ "$command" = /usr/games/froze ] && [ -x "$root$command" ]
}

check "lintian reports no errors" lintian_clean
check "dependencies computed from the executables" depends_on_libraries
check "menu entry starts the packaged game" entry_runs_packaged_game
check "desktop entry is valid" desktop-file-validate "$root"/usr/share/applications/*.desktop
check "AppStream metainfo is valid" appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
check "AppStream finds the entry, metainfo and icon together" appstreamcli validate-tree --no-net "$root"
check "froze.6 renders" no_man_warnings "$root/usr/share/man/man6/froze.6.gz"
check "qvx.1 renders" no_man_warnings "$root/usr/share/man/man1/qvx.1.gz"
check "unpacked game shows the main menu over the title picture from another folder" menu_shown
check "icons at the theme's sizes" test "$(ls "$root"/usr/share/icons/hicolor | sort -n | tr '\n' ' ')" = \
    "16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 "

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
