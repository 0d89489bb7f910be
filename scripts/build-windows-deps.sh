#!/usr/bin/env bash
# Cross-builds the program's libraries for 64-bit Windows (static, MinGW-w64 "posix" compilers)
# from Debian's source packages of the versions this project uses, into a prefix cached outside
# the checkout:
#   ${ORV_CACHE:-$HOME/.cache/orvanta}/windows/deps-<key>/   (include/, lib/, licences/)
# where <key> is made of the source versions. A prefix that is complete (has its stamp file) is
# reused as it is. Prints the prefix's path as the last line.
#
# The sources come through `apt-get source` with an apt configuration of this script's own
# (source list, lists, cache), pinned to bookworm and its updates (the security archive's source
# files answer 404 here); the machine's own package sources stay as they are. The mirror is the
# one the machine's own Debian entries use.
set -euo pipefail
cd "$(dirname "$0")/.."
# The fetching steps and the progress lines (a long step's output goes to a log named on screen).
source scripts/lib.sh

CACHE_ROOT=${ORV_CACHE:-$HOME/.cache/orvanta}/windows
JOBS=${JOBS:-8}
HOST=x86_64-w64-mingw32
APT_LOCK=/tmp/orv-apt.lock
mkdir -p "$CACHE_ROOT"

# --- a private apt configuration that knows bookworm's source packages -----------------------
APT_DIR="$CACHE_ROOT/apt"
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$APT_DIR/etc/preferences.d"
touch "$APT_DIR/etc/preferences"

# The machine's own mirror URIs, from its deb entries.
mirror_uris() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  # One-line entries: "deb [options] URI suite ..."; deb822 entries: "URIs: URI".
  sed -n -e 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]].*/\2/p' \
         -e 's/^URIs:[[:space:]]*\(.*\)/\1/p' "${files[@]}" | tr ' ' '\n' | grep -E '/debian/?$' | sort -u || true
}
debian_uri=$(mirror_uris | head -1)
debian_uri=${debian_uri%/}
if [ -z "$debian_uri" ]; then
  echo "build-windows-deps: no Debian mirror among the machine's package sources" >&2
  exit 1
fi
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
{
  echo "deb-src [signed-by=$keyring] $debian_uri bookworm main"
  echo "deb-src [signed-by=$keyring] $debian_uri bookworm-updates main"
} > "$APT_DIR/sources.list"

APT_OPTIONS=(
  -o "Dir::Etc::SourceList=$APT_DIR/sources.list"
  -o "Dir::Etc::SourceParts=$APT_DIR/etc/sources.list.d"
  -o "Dir::Etc::Preferences=$APT_DIR/etc/preferences"
  -o "Dir::Etc::PreferencesParts=$APT_DIR/etc/preferences.d"
  -o "Dir::State::Lists=$APT_DIR/lists"
  -o "Dir::Cache=$APT_DIR/cache"
  -o "APT::Sandbox::User=root"
  -o "Acquire::Languages=none"
)
mkdir -p "$APT_DIR/etc/sources.list.d"
private_apt() { flock "$APT_LOCK" apt-get -q "${APT_OPTIONS[@]}" "$@"; }

# Refreshed at most once a day: the lists are what pins the versions to bookworm.
if [ -z "$(find "$APT_DIR/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null | head -1)" ]; then
  orv_step "build-windows-deps: reading bookworm's source lists" "$APT_DIR/update.log" private_apt update
fi

# The source package and version for each library: the version of the installed development
# package when there is one (the Linux build uses it), otherwise bookworm's newest.
declare -A SOURCE VERSION
source_of() {  # name binary-package source-package
  local name=$1 binary=$2 source=$3 version=""
  if dpkg-query -W -f='${Status}' "$binary" 2>/dev/null | grep -q "install ok installed"; then
    version=$(dpkg-query -W -f='${source:Version}' "$binary")
  fi
  local listed
  listed=$(apt-cache "${APT_OPTIONS[@]}" showsrc "$source" 2>/dev/null | sed -n 's/^Version: //p' | sort -uV)
  if [ -z "$version" ] || ! grep -qxF -- "$version" <<<"$listed"; then
    version=$(tail -1 <<<"$listed")
  fi
  if [ -z "$version" ]; then
    echo "build-windows-deps: no source package $source in bookworm" >&2
    exit 1
  fi
  SOURCE[$name]=$source
  VERSION[$name]=$version
}
source_of zlib zlib1g-dev zlib
source_of freetype libfreetype-dev freetype
source_of sdl2 libsdl2-dev libsdl2
source_of harfbuzz libharfbuzz-dev harfbuzz
source_of sdl2_ttf libsdl2-ttf-dev libsdl2-ttf
source_of glew libglew-dev glew
source_of libxml2 libxml2-dev libxml2
NAMES=(zlib freetype sdl2 harfbuzz sdl2_ttf glew libxml2)

# The build recipe is part of the key as well: a changed recipe makes a new prefix.
recipe_hash=$({ cat "$0" cmake/x86_64-w64-mingw32.cmake; declare -f orv_source_dir orv_fetch_source; } | sha256sum | cut -c1-12)
key=""
for name in "${NAMES[@]}"; do key+="${name}-${VERSION[$name]//[:~+]/_}_"; done
PREFIX="$CACHE_ROOT/deps-${key}${recipe_hash}"
if [ -f "$PREFIX/.complete" ]; then
  echo "build-windows-deps: cached: $PREFIX" >&2
  echo "$PREFIX"
  exit 0
fi

command -v "$HOST-g++-posix" >/dev/null || { echo "build-windows-deps: $HOST-g++-posix missing (scripts/bootstrap-windows.sh)" >&2; exit 1; }
WORK="$PREFIX.work"
LOGS="$CACHE_ROOT/logs-$(basename "$PREFIX" | sha256sum | cut -c1-12)"
rm -rf "$PREFIX" "$WORK" "$LOGS"
echo "build-windows-deps: building ${NAMES[*]} into $PREFIX" >&2
mkdir -p "$WORK" "$PREFIX/licences"
TOOLCHAIN="$PWD/cmake/x86_64-w64-mingw32.cmake"
start=$(date +%s)

fetch() {  # name -> prints the unpacked source folder
  local name=$1 unpacked
  unpacked=$(orv_fetch_source "$WORK/src-$name" "$LOGS/$name.fetch.log" "${SOURCE[$name]}=${VERSION[$name]}" \
    private_apt) || exit 1
  # Debian's own copyright file names every licence of the source package.
  cp "$unpacked/debian/copyright" "$PREFIX/licences/${SOURCE[$name]}.copyright"
  echo "$unpacked"
}

cmake_build() {  # source-dir name [cmake options...]
  local src=$1 name=$2
  shift 2
  orv_step "build-windows-deps: $name: configure" "$LOGS/$name.log" \
    cmake -S "$src" -B "$WORK/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  orv_step "build-windows-deps: $name: build" "$LOGS/$name.log" cmake --build "$WORK/build-$name" --parallel "$JOBS"
  orv_step "build-windows-deps: $name: install" "$LOGS/$name.log" cmake --install "$WORK/build-$name"
}

# zlib: Debian's source has no Windows makefile; the library is its top-level C files.
zlib_archive() {  # source-dir
  local file
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
              trees uncompr zutil; do
    "$HOST-gcc-posix" -O2 -c "$1/$file.c" -o "$WORK/zlib/$file.o" || return 1
  done
  "$HOST-ar" rcs "$1/libz.a" "$WORK"/zlib/*.o
}
src=$(fetch zlib)
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$WORK/zlib"
orv_step "build-windows-deps: zlib: build" "$LOGS/zlib.log" zlib_archive "$src"
cp "$src/zlib.h" "$src/zconf.h" "$PREFIX/include/"
cp "$src/libz.a" "$PREFIX/lib/"

# FreeType: TrueType rendering only needs zlib (compressed fonts); nothing else.
src=$(fetch freetype)
cmake_build "$src" freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_INCLUDE_DIR="$PREFIX/include" \
  -DZLIB_LIBRARY="$PREFIX/lib/libz.a"

# SDL2: static, no test programs.
src=$(fetch sdl2)
cmake_build "$src" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF

# HarfBuzz: its one amalgamated source file on the FreeType above, Windows' own threads, no
# exceptions or RTTI (as SDL2_ttf's bundled build makes it).
# It is the longest step of all (minutes on a loaded machine), with warnings of its own: logged.
src=$(fetch harfbuzz)
orv_step "build-windows-deps: harfbuzz: build" "$LOGS/harfbuzz.log" \
  "$HOST-g++-posix" -O2 -DNDEBUG -DHAVE_FREETYPE=1 -fno-rtti -fno-exceptions -fno-threadsafe-statics \
  -I"$PREFIX/include/freetype2" -c "$src/src/harfbuzz.cc" -o "$WORK/harfbuzz.o"
orv_step "build-windows-deps: harfbuzz: archive" "$LOGS/harfbuzz.log" \
  "$HOST-ar" rcs "$PREFIX/lib/libharfbuzz.a" "$WORK/harfbuzz.o"
mkdir -p "$PREFIX/include/harfbuzz" "$PREFIX/lib/cmake/harfbuzz"
cp "$src"/src/hb.h "$src"/src/hb-*.h "$PREFIX/include/harfbuzz/"
# SDL2_ttf's package configuration asks for HarfBuzz's: the archive, FreeType after it.
cat > "$PREFIX/lib/cmake/harfbuzz/harfbuzz-config.cmake" <<'EOF'
get_filename_component(_hb_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET harfbuzz::harfbuzz)
  add_library(harfbuzz::harfbuzz STATIC IMPORTED)
  set_target_properties(harfbuzz::harfbuzz PROPERTIES
    IMPORTED_LOCATION "${_hb_prefix}/lib/libharfbuzz.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_hb_prefix}/include/harfbuzz"
    INTERFACE_LINK_LIBRARIES "${_hb_prefix}/lib/libfreetype.a;${_hb_prefix}/lib/libz.a")
endif()
set(harfbuzz_FOUND TRUE)
EOF

# SDL2_ttf on the FreeType and HarfBuzz above: names in every script are shaped.
src=$(fetch sdl2_ttf)
cmake_build "$src" sdl2_ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
  -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" \
  -Dharfbuzz_INCLUDE_PATH="$PREFIX/include/harfbuzz" -Dharfbuzz_LIBRARY="$PREFIX/lib/libharfbuzz.a"

# GLEW: the one generated source file, compiled as a static archive.
src=$(fetch glew)
orv_step "build-windows-deps: glew: build" "$LOGS/glew.log" \
  "$HOST-gcc-posix" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$src/include" -c "$src/src/glew.c" -o "$WORK/glew.o"
orv_step "build-windows-deps: glew: archive" "$LOGS/glew.log" "$HOST-ar" rcs "$PREFIX/lib/libglew32.a" "$WORK/glew.o"
mkdir -p "$PREFIX/include/GL"
cp "$src"/include/GL/*.h "$PREFIX/include/GL/"

# libxml2: the parser, XPath and tree API with zlib; no iconv, network, Python or programs.
src=$(fetch libxml2)
cmake_build "$src" libxml2 -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_PYTHON=OFF \
  -DLIBXML2_WITH_ZLIB=ON -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_HTTP=OFF \
  -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_ICU=OFF \
  -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a"

{
  for name in "${NAMES[@]}"; do echo "${SOURCE[$name]} ${VERSION[$name]}"; done
} > "$PREFIX/versions.txt"
rm -rf "$WORK"
touch "$PREFIX/.complete"
echo "build-windows-deps: built in $(( $(date +%s) - start )) s: $PREFIX" >&2
echo "$PREFIX"
