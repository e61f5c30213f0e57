# The tests' Wine prefix; sourced by the scripts that start Wine, not run.
#
# Wine turns Unix file names into Unicode by the locale: without one (a
# fresh machine, env -i) a UTF-8 name on disk is not the name the program
# asked for. The tests run in C.UTF-8 whatever the caller's locale is.
export LC_ALL=C.UTF-8
# Quiet, and no offer to install Mono or Gecko into the prefix.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# The fonts that Windows' dialogs and message boxes ask for, replaced by a
# Japanese one, so that Japanese shows as characters and not as boxes.
qb_wine_japanese_font() {
  local reg
  reg="$(mktemp --suffix=.reg)"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    local face
    for face in "MS UI Gothic" "MS Shell Dlg" "MS Shell Dlg 2" "MS Gothic" "MS PGothic" "Tahoma" "Segoe UI"; do
      printf '"%s"="Noto Sans CJK JP"\r\n' "$face"
    done
  } >"$reg"
  wine regedit /S "$(winepath -w "$reg")" </dev/null >/dev/null 2>&1
  local status=$?
  rm -f "$reg"
  return "$status"
}

# Makes the prefix named by WINEPREFIX once, with the Japanese font.
qb_wine_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && grep -q 'MS UI Gothic' "$WINEPREFIX/user.reg" 2>/dev/null && return 0
  echo "wine-prefix: making the Wine prefix $WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
  qb_wine_japanese_font
}
