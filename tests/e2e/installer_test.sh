#!/usr/bin/env bash
# The Windows installer (make dist) as a user runs it, in a prefix of its
# own: `msiexec /i ... /qn` installs for the user alone under the local
# programs folder, with the Start menu entries, the file types and (asked
# for with ADDLOCAL=ALL) qiv72ctl on the user's Path beside what was there;
# it replaces an older installation in place, and an older package is then
# refused; the installed program goes
# ONLINE with the simulated unit and a .c72 opened through its file type
# reaches the unit; `msiexec /x ... /qn` removes every file, the entries,
# the file types and the Path entry, and leaves the user's own Path.
E2E_PREFIX_NAME=prefix-installer
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tests/e2e/setup_common.sh"
e2e_init installer

VERSION=$(cat "$QIV_ROOT/VERSION")
MSI=${QIV_DIST_MSI:-$QIV_ROOT/build/dist/qiv72rc-$VERSION-win64.msi}
FOLDER=${MSI%.msi}
[ -f "$MSI" ] && [ -d "$FOLDER" ] || fail "no $MSI and its folder (make dist)"
command -v wixl >/dev/null && command -v msibuild >/dev/null || fail "no wixl or msibuild (make deps)"
# What Windows reads before it asks for an administrator: the package says
# it needs no elevation (word count 10: compressed, no elevation) and
# installs per user.
msiinfo suminfo "$MSI" | grep -qx 'Source: 10 (a)' || fail "the package asks for elevation: $(msiinfo suminfo "$MSI")"
[ "$(msiinfo export "$MSI" Property | grep -E '^(ALLUSERS|MSIINSTALLPERUSER)' | tr -d '\r' | sort | tr '\t\n' '= ')" = \
    'ALLUSERS=2 MSIINSTALLPERUSER=1 ' ] || fail "the package does not install per user"
INSTALLED=$(dirname "$APPDATA_DIR")/Local/Programs/QIV-72\ Remote\ Control
MENU=$APPDATA_DIR/Microsoft/Windows/Start\ Menu/Programs/QIV-72\ Remote\ Control

wine_ok() { "$WINE" "$@" 8>&- 2>>"$E2E_WORK/wine.err" | tr -d '\r'; }
products() { wine_ok uninstaller --list | grep 'QIV-72 Remote Control' || true; }
user_path() { wine_ok reg query 'HKCU\Environment' /v Path | sed -n 's/^ *Path *REG_[A-Z_]* *//p'; }
msiexec_ok() { "$WINE" msiexec "$@" /qn 8>&- >>"$E2E_WORK/msiexec.out" 2>&1 || fail "msiexec $* failed ($?)"; }

# From a clean start: what an earlier run left installed goes first.
for code in $(products | cut -d '|' -f 1); do
    "$WINE" msiexec /x "$code" /qn 8>&- >/dev/null 2>&1
done
rm -rf "$INSTALLED" "$MENU"
wine_ok reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools' /f >/dev/null

# An older release installed first, then this one over it.
OLDER=$E2E_WORK/older.msi
bash "$QIV_ROOT/tools/dist/make_msi.sh" 0.1.0 "$FOLDER" "$OLDER" >"$E2E_WORK/wixl.out" 2>&1 ||
    fail "wixl could not build the older package: $(tail -n 3 "$E2E_WORK/wixl.out")"
msiexec_ok /i "$(win_path "$OLDER")"
OLD_PRODUCT=$(products)
[ "$(wc -l <<<"$OLD_PRODUCT")" -eq 1 ] && [ -n "$OLD_PRODUCT" ] || fail "after the older install: '$OLD_PRODUCT'"
msiexec_ok /i "$(win_path "$MSI")" ADDLOCAL=ALL
PRODUCT=$(products)
[ "$(wc -l <<<"$PRODUCT")" -eq 1 ] && [ "$PRODUCT" != "$OLD_PRODUCT" ] ||
    fail "not one new installation in place of the older one: '$PRODUCT' (older: '$OLD_PRODUCT')"
CODE=${PRODUCT%%|*}
wine_ok reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$CODE" /v DisplayVersion |
    grep -q "REG_SZ *$VERSION\$" || fail "the uninstall entry is not release $VERSION"
"$WINE" msiexec /i "$(win_path "$OLDER")" /qn 8>&- >>"$E2E_WORK/msiexec.out" 2>&1 && fail "the older package installed over $VERSION"
[ "$(products)" = "$PRODUCT" ] || fail "the refused older package changed the installation: $(products)"
say "release $VERSION replaced the older installation in place, and the older package is refused now: $PRODUCT"

for f in qiv72rc.exe qiv72ctl.exe README.txt CHANGES.txt LICENSE.txt Examples/example-dual-mono.c72 \
    Examples/example-stereo.s72 Examples/example-analyser.a72; do
    cmp -s "$INSTALLED/$f" "$FOLDER/${f/Examples/examples}" || fail "installed $f differs from the download's"
done
for l in "QIV-72 Remote Control.lnk" "QIV-72 Remote Control Help.lnk"; do
    [ -s "$MENU/$l" ] || fail "no Start menu entry $l: $(ls "$MENU" 2>&1)"
done
tr -d '\0' <"$MENU/QIV-72 Remote Control Help.lnk" | grep -q '/help' || fail "the help entry does not start the help"
[ "$(user_path)" = "C:\\tools;$(wine_ok winepath -w "$INSTALLED")\\" ] || fail "the user's Path: $(user_path)"
[ "$(wine_ok cmd /c qiv72ctl --version)" = "qiv72ctl $VERSION" ] || fail "qiv72ctl is not on the Path"
say "installed: the files, two Start menu entries, qiv72ctl on the Path after C:\\tools"

# The installed program, and a setup file opened through its file type.
PROGRAM_EXE=$INSTALLED/qiv72rc.exe
e2e_sim 2 --function dual-mono
e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=40,840,40,320"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72" $E2E_START_MS
EXAMPLE=$E2E_WORK/desk.c72
sed 's/^Comment=.*/Comment=desk\r/' "$INSTALLED/Examples/example-dual-mono.c72" >"$EXAMPLE"
wine_ok start /unix "$EXAMPLE" || fail "start $EXAMPLE failed"
drive_ok wait-title "Dual Mono Remote Control - ONLINE : desk.c72" $E2E_WAIT_MS
expect_unit_equals "$EXAMPLE" 48 $E2E_WAIT_S
drive_ok window-count QIVRCClass
[ "$DRIVEN" = 1 ] || fail "$DRIVEN main windows after the double-click"
say "the installed program went ONLINE and loaded desk.c72 opened through its file type"
drive_ok exit-time $E2E_WAIT_MS

msiexec_ok /x "$(win_path "$MSI")"
[ ! -e "$INSTALLED" ] || fail "left after removal: $(find "$INSTALLED" | head -n 5)"
[ ! -e "$MENU" ] || fail "Start menu entries left: $(ls "$MENU")"
[ -z "$(products)" ] || fail "the uninstall entry is left: $(products)"
# Wine's installer leaves the separator it put before the folder; harmless.
PATH_LEFT=$(user_path)
[ "${PATH_LEFT%;}" = 'C:\tools' ] || fail "the user's Path after removal: $PATH_LEFT"
wine_ok cmd /c assoc .c72 | grep -q QIV72 && fail "the .c72 file type is left"
say "msiexec /x removed every file, the entries, the file types and the Path entry"
say "PASS"
