#!/usr/bin/env bash
# Writes to standard output the NOTICES file of the Linux package: what the package holds or
# links in, from which Debian package and version, and the copyright and licence texts of each
# (Debian's copyright files and the common licence texts they refer to), since the package is
# what volunteers receive.
# Usage: package-linux-notices.sh BUILD_ROOT SOURCE_DIR
set -euo pipefail
root=$1
source=$2
version=$(sed -n 's/^project(OrvantaGraphics VERSION \([0-9][0-9.]*\).*/\1/p' "$source/CMakeLists.txt")

binary_version() { dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Version}' "$1"; }
source_version() { awk -v s="$1" '$1 == s { print $2 }' "$root/opt/orv/notices/VERSIONS"; }
rule() { printf '\n%s\n%s\n\n' "$(printf '=%.0s' {1..78})" "$1"; }

# component | how it is in the package | Debian package | its copyright file in the build root
components=(
  "SDL2|linked statically|source package libsdl2 $(source_version libsdl2) (Debian 12)|opt/orv/notices/libsdl2.copyright"
  "SDL2_ttf|linked statically|source package libsdl2-ttf $(source_version libsdl2-ttf) (Debian 12)|opt/orv/notices/libsdl2-ttf.copyright"
  "FreeType|linked statically|source package freetype $(source_version freetype) (Debian 12)|opt/orv/notices/freetype.copyright"
  "HarfBuzz|linked statically|source package harfbuzz $(source_version harfbuzz) (Debian 12)|opt/orv/notices/harfbuzz.copyright"
  "GLEW|linked statically|source package glew $(source_version glew) (Debian 12)|opt/orv/notices/glew.copyright"
  "libxml2|linked statically|source package libxml2 $(source_version libxml2) (Debian 12)|opt/orv/notices/libxml2.copyright"
  "OpenGL Mathematics (GLM)|compiled in (headers)|libglm-dev $(binary_version libglm-dev) (Debian 11)|usr/share/doc/libglm-dev/copyright"
  "BOINC libboinc|linked statically (libboinc.a); bundled as libboinc.so.7|libboinc-app-dev, libboinc7 $(binary_version libboinc7) (Debian 11)|usr/share/doc/libboinc7/copyright"
  "BOINC application library|bundled as libboinc_api.so.7|libboinc-app7 $(binary_version libboinc-app7) (Debian 11)|usr/share/doc/libboinc-app7/copyright"
  "GCC runtime libraries (libstdc++, libgcc)|linked statically; bundled as liborv_stdc++.so.6 and liborv_gcc_s.so.1|libstdc++6 $(binary_version libstdc++6), libgcc-s1 $(binary_version libgcc-s1) (Debian 11)|usr/share/doc/libstdc++6/copyright"
)

cat <<EOF
Orvanta graphics $version for x86_64-pc-linux-gnu: notices

This app version holds the Orvanta graphics program and the libraries listed below, linked into
it or bundled beside it. The program is free software under the GNU General Public License,
version 3 or later (text below); the data compiled into it keep their own licences (below).
Every library comes from Debian's packages; their sources are Debian's source packages of the
versions named here. The program also uses, from the volunteer's system, the C library, the
OpenGL library (libGL) and the X11 client libraries, which are not part of this package.

Contents:
EOF
for entry in "${components[@]}"; do
  IFS='|' read -r name how package _ <<<"$entry"
  printf '  - %s: %s; from %s\n' "$name" "$how" "$package"
done

rule "Orvanta graphics: GNU General Public License, version 3 or later"
cat "$source/LICENSE"
rule "Orvanta graphics: the data compiled into the program"
cat "$source/resources/SOURCES.md"

licences=()
# The embedded fonts' licences (their origins are in the data's table above).
for file in "$source"/resources/fonts/LICENSE-*.txt; do
  rule "Embedded font licence: $(basename "$file" .txt | sed 's/^LICENSE-//')"
  cat "$file"
  while IFS= read -r licence; do licences+=("$licence"); done < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*' "$file" | sed 's/[.]$//' | sort -u)
done
for entry in "${components[@]}"; do
  IFS='|' read -r name _ package file <<<"$entry"
  [ -f "$root/$file" ] || { echo "notices: $file is missing in the build root" >&2; exit 1; }
  rule "$name ($package): copyright and licence (Debian's copyright file)"
  cat "$root/$file"
  while IFS= read -r licence; do licences+=("$licence"); done < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*' "$root/$file" | sed 's/[.]$//' | sort -u)
done
# The common licence texts that the copyright files refer to.
for licence in $(printf '%s\n' "${licences[@]}" | sort -u); do
  [ -f "$root$licence" ] || continue
  rule "Licence text referred to above: $licence"
  cat "$root$licence"
done
