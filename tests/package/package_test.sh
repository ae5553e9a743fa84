#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a temporary
# root and checks what an administrator installs: the files, the menu entry and
# AppStream data validators, lintian, and the installed binary's --version and
# --help against the README's command line.
# Usage: package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION PRIVATE_LIBDIR
set -uo pipefail
cpack=$1 build=$2 source=$3 version=$4 libdir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack did not build the package"; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { fail "expected one package, found ${#debs[@]}"; exit 1; }
deb=${debs[0]}
[ "$(basename "$deb")" = "velmora-tedarik_${version}_amd64.deb" ] || fail "package file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora-tedarik ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), project $version"
depends=$(field Depends)
for d in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql libcurl4 fonts-liberation qt6-translations-l10n qt6-qpa-plugins; do
  grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
done
grep -qE -- '-dev( |,|$)' <<<"$depends" && fail "Depends names a build package: $depends"

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x"
for f in usr/bin/velmora-tedarik \
         usr/share/applications/com.velmora.tedarik.desktop \
         usr/share/metainfo/com.velmora.tedarik.metainfo.xml \
         usr/share/man/man1/velmora-tedarik.1.gz \
         usr/share/doc/velmora-tedarik/copyright \
         usr/share/doc/velmora-tedarik/README.md \
         usr/share/doc/velmora-tedarik/changelog.gz; do
  [ -s "$root/$f" ] || fail "missing $f"
done
for s in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${s}x${s}/apps/com.velmora.tedarik.png"
  if [ -s "$icon" ]; then
    file "$icon" | grep -q "PNG image data, $s x $s" || fail "icon $s: $(file -b "$icon")"
  else
    fail "missing icon ${s}x${s}"
  fi
done
[ -z "$(find "$root" -name '*.la' -o -name '*.a' -o -name '*.h')" ] || fail "development files in the package"

desktop-file-validate "$root/usr/share/applications/com.velmora.tedarik.desktop" || fail "desktop-file-validate"
grep -q '^Categories=.*Office;.*Finance;' "$root/usr/share/applications/com.velmora.tedarik.desktop" \
  || fail "desktop categories"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.velmora.tedarik.metainfo.xml" >"$work/as.log" 2>&1 \
  || { cat "$work/as.log"; fail "appstreamcli validate"; }
grep -q "release version=\"$version\"" "$root/usr/share/metainfo/com.velmora.tedarik.metainfo.xml" \
  || fail "metainfo release is not $version"

# lintian with every tag shown, the pedantic ones and the hardening ones
# (information level) included: the package draws none.
lintian --pedantic --display-info "$deb" >"$work/lintian.log" 2>/dev/null
grep -E '^[EWIPX]:' "$work/lintian.log" && fail "lintian tags (pedantic, hardening included)"

# The report windows' library, in the private folder the program looks in; every
# symbol it needs comes from the installed program or from a library it names.
reports_lib="$root/usr/$libdir/velmora-tedarik-reports.so"
# The program looks for it there, relative to its own folder.
strings -e l "$root/usr/bin/velmora-tedarik" | grep -F "../$libdir/" >/dev/null || fail "the program does not look in usr/$libdir"
if [ -s "$reports_lib" ]; then
  nm -D --defined-only "$root/usr/bin/velmora-tedarik" | awk '{print $3}' >"$work/defined"
  for lib in $(ldd "$reports_lib" | awk '/=> \//{print $3}'); do
    nm -D --defined-only "$lib" | awk '{print $3}' >>"$work/defined"
  done
  sed 's/@.*//' "$work/defined" | sort -u >"$work/defined.sorted"
  nm -D --undefined-only "$reports_lib" | grep -v ' w ' | awk '{print $2}' | sed 's/@.*//' | sort -u \
    | comm -23 - "$work/defined.sorted" >"$work/unresolved"
  [ -s "$work/unresolved" ] && fail "report library needs symbols nobody defines: $(head -5 "$work/unresolved" | tr '\n' ' ')"
  # The program exports only what the library takes from it (its dynamic list),
  # not every symbol it has: none of the program's own (vt) symbols beyond it.
  # (Template statics of Qt's that the compiler makes unique stay exported.)
  nm -D "$reports_lib" | awk '$(NF-1) ~ /^[UWVu]$/ {print $NF}' | sed 's/@.*//' | sort -u >"$work/taken"
  nm -D --defined-only "$root/usr/bin/velmora-tedarik" | awk '{print $3}' | sed 's/@.*//' \
    | grep -E '^(_ZN2vt|_ZNK2vt|_ZT[VIS]N2vt|_ZZN2vt|vt_)' \
    | sort -u | comm -23 - "$work/taken" >"$work/extra"
  [ "$(nm -D --defined-only "$root/usr/bin/velmora-tedarik" | grep -cE ' (_ZN2vt|_ZNK2vt|_ZT[VIS]N2vt)')" -gt 0 ] \
    || fail "the program exports none of what the report library takes"
  [ -s "$work/extra" ] && fail "the program exports symbols the report library does not take: $(wc -l <"$work/extra") ($(head -3 "$work/extra" | tr '\n' ' '))"
else
  fail "missing usr/$libdir/velmora-tedarik-reports.so"
fi

bin="$root/usr/bin/velmora-tedarik"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --version 2>&1) || fail "--version exits $?"
[ "$out" = "velmora-tedarik $version" ] || fail "--version printed: $out"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --help 2>&1) || fail "--help exits $?"
# Every option of the README's command line is listed by --help, and the other way round.
readme_opts=$(sed -n '/^## Command line/,/^## /p' "$source/README.md" | grep -oE '^\| `--[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u)
help_opts=$(grep -oE -- '--[a-z-]+' <<<"$help" | sort -u)
[ -n "$readme_opts" ] || fail "no options found in the README"
[ "$readme_opts" = "$help_opts" ] || fail "README options [$(echo $readme_opts)] vs --help [$(echo $help_opts)]"
man_opts=$(zcat "$root/usr/share/man/man1/velmora-tedarik.1.gz" | grep -oE '\\-\\-[a-z]+(\\-[a-z]+)*' | sed 's/\\//g' | sort -u)
[ "$readme_opts" = "$man_opts" ] || fail "README options [$(echo $readme_opts)] vs manual page [$(echo $man_opts)]"

[ $failures -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
