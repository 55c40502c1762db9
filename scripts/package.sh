#!/usr/bin/env bash
# Builds the Debian package of Kivra with CPack into build/package/ and checks
# it and its desktop files with lintian, desktop-file-validate and
# appstreamcli.
# Usage: scripts/package.sh   (then: sudo apt-get install ./build/package/kivra_*.deb)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" package
# RelWithDebInfo like the other builds, so a compiler cache is shared; CPack
# strips the installed programs.
build="$top/build/package-build"
out="$top/build/package"

# Debian's hardening flags (fortified functions, stack protector, full RELRO
# with immediate binding), as a Debian build would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
      -DKIVRA_TESTS=OFF -DKIVRA_BENCH=OFF -DKIVRA_FUZZ=OFF -DKIVRA_SANITIZE=OFF
      "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
      "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
command -v ccache >/dev/null && opts+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -G "Unix Makefiles" "${opts[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"

rm -rf "$out"; mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/kivra_*.deb)
echo "== $deb"
dpkg-deb --field "$deb"

echo "== desktop-file-validate"
desktop-file-validate "$top/packaging/org.kivra.Kivra.desktop" && echo "no findings"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$top/packaging/org.kivra.Kivra.metainfo.xml"
echo "== lintian"
# Errors fail the build; warnings and notes are shown.
lintian --fail-on error --info "$deb" && echo "lintian: no errors"
