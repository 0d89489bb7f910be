#!/usr/bin/env bash
# Builds the Linux app version of the graphics program into dist/linux/ and prints that path as
# its last line. The build runs in a Debian 11 root (cached, see scripts/debian-root.sh), so that
# the program needs no C library newer than Debian 11's (GLIBC_2.31); SDL2, SDL2_ttf, FreeType,
# GLEW and libxml2 are linked statically from Debian 12's source packages, built once in that
# root (scripts/package-linux-deps.sh); BOINC's libboinc.a from Debian 11 is linked statically,
# its application library (Debian ships that as a shared object only) is bundled with what it
# needs, found through $ORIGIN. The C++ runtime is linked statically into the program.
#
# The package (flat, as BOINC app versions are):
#   orvanta_graphics_<version>_x86_64-pc-linux-gnu   the program (logical name graphics_app)
#   libboinc_api.so.7 libboinc.so.7                  BOINC's libraries, Debian 11's 7.16.16
#   liborv_stdc++.so.6 liborv_gcc_s.so.1             the C++ runtime of those two (Debian 11's
#                                                    GCC 10), under names of their own
#   NOTICES-<version>.txt                            licences and notices of all of it
#   version.xml                                      the app version's description
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=$(pwd)

bash scripts/bootstrap-package.sh
source scripts/lib.sh
source scripts/debian-root.sh

VERSION=$(sed -n 's/^project(OrvantaGraphics VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$VERSION" ] || { echo "package: no project version in CMakeLists.txt" >&2; exit 1; }
TRIPLET=x86_64-pc-linux-gnu
PROGRAM=orvanta_graphics_${VERSION}_$TRIPLET
NOTICES=NOTICES-$VERSION.txt
JOBS=${JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}
DIST="$SOURCE/dist/linux"

BUILD_PACKAGES=(
  build-essential pkg-config dpkg-dev xz-utils autoconf automake libtool patchelf
  libx11-dev libxext-dev libxrandr-dev libxi-dev libxcursor-dev libxfixes-dev libxss-dev
  libxxf86vm-dev libxinerama-dev libxrender-dev libgl-dev libglu1-mesa-dev
  libglm-dev libpng-dev zlib1g-dev libboinc-app-dev
)

started=$(date +%s)
root=$(orv_debian_root bullseye apt "${BUILD_PACKAGES[@]}")
# One packaging at a time per root: the build trees live inside it.
exec 8>"$root.package.lock"
flock 8

# Once per root: CMake (Debian 11's is too old), then the static libraries. Each is made again
# when its recipe changes: its script, or the code of the fetching steps it takes from
# scripts/lib.sh (not their comments, nor the progress lines).
stage_key() {
  {
    cat "scripts/package-linux-$1.sh"
    declare -f orv_root_source_entries orv_source_dir orv_fetch_source
  } | sha256sum | cut -c1-16
}
# build_stage STAGE MARKER [ARG...] : runs scripts/package-linux-STAGE.sh MIRROR JOBS ARG... in the
# root, unless MARKER holds the stage's key already.
build_stage() {
  local stage=$1 marker=$2 key stage_started
  shift 2
  key=$(stage_key "$stage")
  [ "$(cat "$marker" 2>/dev/null || true)" != "$key" ] || return 0
  echo "package: building the $stage in the Debian 11 root (once; its logs in $root/build/logs/$stage/)" >&2
  stage_started=$(date +%s)
  rm -rf "$marker" "$root/build/logs/$stage"
  mkdir -p "$root/build"
  cp "scripts/package-linux-$stage.sh" scripts/lib.sh "$root/build/"
  orv_in_root "$root" bash "/build/package-linux-$stage.sh" "$(orv_debian_mirror)" "$JOBS" "$@"
  # Only what was installed is kept; the source and build trees would double the cache.
  rm -rf "${root:?}/build/$stage"
  echo "$key" >"$marker"
  echo "package: $stage built in $(($(date +%s) - stage_started)) s" >&2
}
# CMake, the longest step, goes to a folder named by its key: checkouts with another recipe
# share the root without making it again in turn.
TOOLS=/opt/orv-tools-$(stage_key tools)
build_stage tools "$root$TOOLS.built" "$TOOLS"
build_stage deps "$root/opt/orv-deps.built"

# The sources as they are in the work tree (tracked and new files), copied into the root under
# a name that carries the version: the version report names the build directory.
tree=/build/orvanta_graphics_$VERSION
rm -rf "${root:?}$tree" "$root/build/out" "$root/build/dist"
mkdir -p "$root$tree"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$root$tree"
revision=$(git rev-parse --verify HEAD 2>/dev/null || echo "not built from a git checkout")
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  revision="$revision-modified"
fi

cat >"$root/build/build.sh" <<EOF
set -euo pipefail
export PATH=$TOOLS/bin:\$PATH PKG_CONFIG_PATH=/opt/orv/lib/pkgconfig SOURCE_DATE_EPOCH=1609459200
libdir=/usr/lib/x86_64-linux-gnu
cmake -S $tree -B /build/out -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \\
  -DORV_STATIC_DEPENDENCIES=ON -DORV_SOURCE_REVISION="$revision" \\
  -DCMAKE_PREFIX_PATH=/opt/orv -DBOINC_LIBRARY=\$libdir/libboinc.a \\
  -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL -Wl,--as-needed" \\
  -DCMAKE_BUILD_RPATH='\$ORIGIN'
cmake --build /build/out --parallel $JOBS --target orvanta_graphics
mkdir -p /build/dist
cd /build/dist
strip -o $PROGRAM /build/out/src/orvanta_graphics
# BOINC's application library and its C++ runtime under names of their own: a volunteer's newer
# libstdc++.so.6, which the GL driver may need, stays the one the driver gets.
cp -L \$libdir/libboinc_api.so.7 \$libdir/libboinc.so.7 .
cp -L \$libdir/libstdc++.so.6 liborv_stdc++.so.6
cp -L /lib/x86_64-linux-gnu/libgcc_s.so.1 liborv_gcc_s.so.1
chmod 644 lib*.so.*
# One change per patchelf run: Debian 11's patchelf mixes up several changes made at once.
patchelf --set-soname liborv_gcc_s.so.1 liborv_gcc_s.so.1
patchelf --set-soname liborv_stdc++.so.6 liborv_stdc++.so.6
for lib in liborv_stdc++.so.6 libboinc_api.so.7 libboinc.so.7; do
  patchelf --replace-needed libgcc_s.so.1 liborv_gcc_s.so.1 \$lib
  patchelf --replace-needed libstdc++.so.6 liborv_stdc++.so.6 \$lib
  patchelf --set-rpath '\$ORIGIN' \$lib
done
EOF
rm -f "$root/build/program.log"
orv_step "package: building $PROGRAM in the Debian 11 root" "$root/build/program.log" \
  orv_in_root "$root" bash /build/build.sh

rm -rf "$DIST"
mkdir -p "$DIST"
cp "$root/build/dist/"* "$DIST/"
bash scripts/package-linux-notices.sh "$root" "$SOURCE" >"$DIST/$NOTICES"
touch -d @1609459200 "$DIST"/*

{
  echo "<version>"
  for file in "$PROGRAM" libboinc_api.so.7 libboinc.so.7 liborv_stdc++.so.6 liborv_gcc_s.so.1 "$NOTICES"; do
    echo "    <file>"
    echo "        <physical_name>$file</physical_name>"
    [ "$file" = "$PROGRAM" ] && echo "        <logical_name>graphics_app</logical_name>"
    echo "    </file>"
  done
  echo "</version>"
} >"$DIST/version.xml"
touch -d @1609459200 "$DIST/version.xml"

echo "package: $(ls "$DIST" | wc -l) files, $(du -sh "$DIST" | cut -f1), in $(($(date +%s) - started)) s" >&2
echo "$DIST"
