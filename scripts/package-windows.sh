#!/usr/bin/env bash
# Builds the Windows app version into dist/windows/ and prints that directory's path as the last
# line: the statically linked GUI program orvanta_graphics_<version>_windows_x86_64.exe (needs
# no DLL beyond Windows' own), version.xml for BOINC's app-version tools and NOTICES.txt with
# the licence texts of everything linked in. The first run cross-builds the dependencies
# (cached, see scripts/build-windows-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

tree=$(bash scripts/build-windows.sh | tail -1)
deps=$(bash scripts/build-windows-deps.sh 2>/dev/null | tail -1)
# The version: CMake's project version, the one place it is set.
version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt | head -1)
[ -n "$version" ] || { echo "package-windows: no project version in CMakeLists.txt" >&2; exit 1; }

dist=dist/windows
rm -rf "$dist"
mkdir -p "$dist"
program="orvanta_graphics_${version}_windows_x86_64.exe"
x86_64-w64-mingw32-strip -o "$dist/$program" "$tree/src/orvanta_graphics.exe"

cat > "$dist/version.xml" <<XML
<version>
    <file>
        <physical_name>$program</physical_name>
        <logical_name>graphics_app</logical_name>
    </file>
    <file>
        <physical_name>NOTICES.txt</physical_name>
    </file>
</version>
XML

notice() {  # title file
  printf '\n==============================================================================\n%s\n' "$1"
  printf '==============================================================================\n\n'
  cat "$2"
}
{
  echo "Orvanta graphics $version for Windows (x86_64): licences of the program and of everything"
  echo "linked into it. Sources: the project's repository; the libraries are Debian's source"
  echo "packages of the versions below, cross-built unchanged."
  echo
  sed 's/^/  /' "$deps/versions.txt"
  notice "Orvanta graphics: GPL-3.0-or-later" LICENSE
  notice "Embedded data and images" resources/SOURCES.md
  notice "Liberation Sans (embedded font)" resources/fonts/LICENSE-LiberationSans.txt
  for file in resources/fonts/LICENSE-*.txt; do
    [ "$file" = resources/fonts/LICENSE-LiberationSans.txt ] && continue
    notice "$(basename "$file" .txt | sed 's/^LICENSE-//') (embedded fallback font)" "$file"
  done
  notice "Apache License 2.0 (the Droid Sans Fallback font's)" /usr/share/common-licenses/Apache-2.0
  for file in "$deps"/licences/*.copyright; do
    notice "$(basename "$file" .copyright) (Debian copyright file of the source package)" "$file"
  done
  notice "glm (headers; Debian package libglm-dev)" /usr/share/doc/libglm-dev/copyright
  notice "MinGW-w64 runtime and winpthreads (Debian package mingw-w64-x86-64-dev)" \
    /usr/share/doc/mingw-w64-x86-64-dev/copyright
  notice "GCC runtime libraries: libstdc++, libgcc (GCC Runtime Library Exception; Debian package gcc-mingw-w64-base)" \
    /usr/share/doc/gcc-mingw-w64-base/copyright
} > "$dist/NOTICES.txt"

ls -l "$dist" >&2
realpath "$dist"
