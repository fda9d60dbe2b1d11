#!/usr/bin/env bash
# Checks what a user installs, from a configured and built build folder:
# the man pages render without a groff warning; the Debian package builds
# and lintian finds no error and no warning but those explained below; the
# package holds what it should; and the programs extracted from it run in an
# 80 x 25 tmux pane through the title, the menu and Q.
# Usage: tools/check_package.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: tools/check_package.sh BUILD_DIR}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "-- man pages"
pages=("$build"/man/*.1)
[ -e "${pages[0]}" ] || fail "no man pages in $build/man"
for page in "${pages[@]}"; do
  # groff's warnings go to standard error; any of them fails the page.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  lexgrog "$page" >/dev/null || fail "$(basename "$page"): no whatis entry in its NAME section"
  echo "ok $(basename "$page")"
done

echo "-- package"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
debs=("$build"/package/kovalen_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one kovalen_*.deb in $build/package"
deb=${debs[0]}
echo "built $(basename "$deb")"

echo "-- lintian"
# Warnings kept, each for its reason:
#   initial-upload-closes-no-bugs: the first entry of a package new to
#     Debian's archive closes its "intent to package" bug; this package is
#     published by its authors, not uploaded to Debian, so there is no bug.
allowed_warnings=(initial-upload-closes-no-bugs)
lintian --display-info "$deb" >"$scratch/lintian.txt" 2>"$scratch/lintian.err" || true
grep -v "running with root privileges" "$scratch/lintian.err" >&2 || true
cat "$scratch/lintian.txt"
if grep -q '^E: ' "$scratch/lintian.txt"; then fail "lintian reports errors"; fi
while read -r tag; do
  printf '%s\n' "${allowed_warnings[@]}" | grep -qxF -- "$tag" || fail "lintian warning not explained: $tag"
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$scratch/lintian.txt")

echo "-- contents"
dpkg-deb -f "$deb" Package Version Section Depends
[ "$(dpkg-deb -f "$deb" Package)" = kovalen ] || fail "package name is not kovalen"
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "section is not hamradio"
dpkg-deb -f "$deb" Depends | grep -q 'libncursesw6' || fail "the dependencies were not computed from the programs"
dpkg-deb -x "$deb" "$scratch/root"
for path in usr/share/man/man1/kovalen.1.gz usr/share/man/man1/kovalen87.1.gz \
  usr/share/doc/kovalen/copyright usr/share/doc/kovalen/changelog.Debian.gz usr/share/doc/kovalen/README.md \
  usr/share/kovalen/examples/dipole.dat; do
  [ -e "$scratch/root/$path" ] || fail "the package lacks /$path"
done
# Every program the build installs (KOVALEN_INSTALLED_PROGRAMS of
# cmake/packaging.cmake) is in the package.
programs=$(sed -n 's/^set(KOVALEN_INSTALLED_PROGRAMS \(.*\))$/\1/p' "$root/cmake/packaging.cmake")
[ -n "$programs" ] || fail "no KOVALEN_INSTALLED_PROGRAMS in cmake/packaging.cmake"
for program in $programs; do
  [ -x "$scratch/root/usr/bin/$program" ] || fail "the package lacks /usr/bin/$program"
done
for binary in "$scratch"/root/usr/bin/*; do
  # Nothing refers back to the build or the source folder, and the
  # programs are stripped.
  if readelf -d "$binary" | grep -qE 'RPATH|RUNPATH'; then fail "$(basename "$binary") carries a run path"; fi
  if grep -qaF -e "$build" -e "$root" "$binary"; then fail "$(basename "$binary") names the build or source folder"; fi
  file -b "$binary" | grep -q ', stripped' || fail "$(basename "$binary") is not stripped"
done

# The plotting library, which kovalen-batch looks for beside its bin, and
# the 3-D library the view inlines.
[ -f "$scratch/root/usr/lib/kovalen/plugins/kovalen-plot.so" ] || fail "the package lacks /usr/lib/kovalen/plugins/kovalen-plot.so"
dpkg-deb -f "$deb" Depends | grep -q 'libcairo2' || fail "the package does not depend on libcairo2 (the plotting library)"
dpkg-deb -f "$deb" Depends | grep -q 'libjs-three' || fail "the package does not depend on libjs-three (the 3-D view)"
if grep -qaF -e "$build" -e "$root" "$scratch/root/usr/lib/kovalen/plugins/kovalen-plot.so"; then
  fail "kovalen-plot.so names the build or source folder"
fi

echo "-- the extracted programs"
for program in kovalen87 kovalen; do
  bash "$root/tests/e2e/title_menu_quit.sh" "$scratch/root/usr/bin/$program"
done
# kovalen-batch finds its plotting library where the package puts it.
"$scratch/root/usr/bin/kovalen-batch" "$scratch/root/usr/share/kovalen/examples/dipole.dat" --plot geometry \
  --out "$scratch/geometry.png" || fail "the extracted kovalen-batch draws no plot"
[ "$(head -c 4 "$scratch/geometry.png" | od -An -c | tr -d ' ')" = "211PNG" ] || fail "the extracted plot is no PNG"
"$scratch/root/usr/bin/kovalen-batch" "$scratch/root/usr/share/kovalen/examples/dipole.dat" --view \
  --out "$scratch/view.html" || fail "the extracted kovalen-batch writes no view"
echo "ok kovalen-batch plots and views from the package"
echo "Package checks passed: $(basename "$deb")"
