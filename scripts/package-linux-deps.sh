#!/usr/bin/env bash
# Runs INSIDE the Debian 11 build root (scripts/package-linux.sh copies it there): builds, from
# Debian 12's source packages (the versions the project is developed with), what Debian 11 ships
# too old or only as shared objects: SDL2, SDL2_ttf, FreeType, HarfBuzz, GLEW and libxml2, as
# static archives configured for what the program uses (X11 video, no audio, no network access in
# the XML reader, text shaping with HarfBuzz on FreeType). Everything goes to /opt/orv;
# Debian's copyright file of each source package goes to /opt/orv/notices for the package's
# NOTICES, and the source package versions to /opt/orv/notices/VERSIONS.
#
# Usage: package-linux-deps.sh MIRROR JOBS
set -euo pipefail
MIRROR=$1
JOBS=$2
SOURCE_RELEASE=bookworm
PREFIX=/opt/orv
WORK=/build/deps
SOURCES=(libsdl2 libsdl2-ttf freetype harfbuzz glew libxml2)

export DEBIAN_FRONTEND=noninteractive
# Beside this script: the fetching and the long-step helpers (scripts/lib.sh).
source "$(dirname "$0")/lib.sh"
LOGS=/build/logs/deps
orv_root_source_entries "$MIRROR" "$SOURCE_RELEASE" "$LOGS"

rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK" "$PREFIX/notices"
cd "$WORK"
for source in "${SOURCES[@]}"; do orv_fetch_source "$WORK" "$LOGS/$source.fetch.log" "$source" >/dev/null; done
# Enters the source folder of a source package (fails the script when there is none).
enter() {
  local dir
  dir=$(orv_source_dir "$WORK" "$1")
  cd "$dir"
}
for source in "${SOURCES[@]}"; do
  enter "$source"
  dir=$(pwd)
  version=$(cd "$dir" && dpkg-parsechangelog -S Version)
  echo "$source $version" >>"$PREFIX/notices/VERSIONS"
  cp "$dir/debian/copyright" "$PREFIX/notices/$source.copyright"
done
# Builds the source trees without their build paths and with fixed dates, so that two builds
# give the same bytes.
export SOURCE_DATE_EPOCH=1609459200
export CFLAGS="-O2 -fPIC -ffile-prefix-map=$WORK=."
export CXXFLAGS="$CFLAGS"
export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"

log() { echo "deps: $*" >&2; }
# Runs the rest of the line with its output in $LOGS/<name>.log, its progress on screen under
# the command's name (and its first argument unless that is an option: "make install").
quiet() {
  local what=$2
  [[ ${3:-} == "" || $3 == -* || $3 == *=* ]] || what="$2 $3"
  orv_step "deps: $1: $what" "$LOGS/$1.log" "${@:2}"
}

log "FreeType"
enter freetype
[ -x configure ] || quiet freetype sh autogen.sh
quiet freetype ./configure --prefix="$PREFIX" --disable-shared --enable-static \
  --without-zlib --without-bzip2 --without-png --without-harfbuzz --without-brotli
quiet freetype make -j"$JOBS"
quiet freetype make install

log "SDL2"
enter libsdl2
# X11 video with the X libraries loaded when needed (all of them are the volunteer's own);
# nothing the program does not start (audio, joysticks, haptics, sensors).
quiet sdl2 ./configure --prefix="$PREFIX" --disable-shared --enable-static \
  --disable-audio --disable-joystick --disable-haptic --disable-hidapi --disable-sensor \
  --disable-video-wayland --disable-video-kmsdrm --disable-video-vulkan --disable-video-opengles \
  --disable-video-opengles1 --disable-video-opengles2 --disable-libudev --disable-dbus --disable-ime \
  --disable-ibus --disable-fcitx --disable-pipewire --disable-pulseaudio --disable-alsa --disable-jack \
  --disable-sndio --disable-esd --disable-arts --disable-nas --disable-libsamplerate \
  --enable-video-x11 --enable-x11-shared --enable-video-opengl --disable-rpath
quiet sdl2 make -j"$JOBS"
quiet sdl2 make install

log "HarfBuzz"
enter harfbuzz
# The library is its one amalgamated source file, compiled on the FreeType above with POSIX
# threads (no C++ runtime needed), no exceptions or RTTI, as SDL2_ttf's own bundled build does.
quiet harfbuzz g++ $CXXFLAGS -DNDEBUG -DHAVE_FREETYPE=1 -DHAVE_PTHREAD=1 -fno-rtti -fno-exceptions \
  -fno-threadsafe-statics -I"$PREFIX/include/freetype2" -c src/harfbuzz.cc -o "$WORK/harfbuzz.o"
quiet harfbuzz ar rcsD "$PREFIX/lib/libharfbuzz.a" "$WORK/harfbuzz.o"
install -d "$PREFIX/include/harfbuzz"
install -m 644 src/hb.h src/hb-*.h "$PREFIX/include/harfbuzz/"
hb_version=$(sed -n 's/^#define HB_VERSION_STRING "\(.*\)"/\1/p' src/hb-version.h)
# Everything the static archive needs on the link line itself: SDL2_ttf's configure links a test
# program against these flags alone.
cat >"$PREFIX/lib/pkgconfig/harfbuzz.pc" <<EOF
prefix=$PREFIX
Name: harfbuzz
Description: HarfBuzz text shaping library (static, on FreeType)
Version: $hb_version
Libs: -L\${prefix}/lib -lharfbuzz -lfreetype -lm -lpthread
Cflags: -I\${prefix}/include/harfbuzz
EOF

log "SDL2_ttf"
enter libsdl2-ttf
[ -x configure ] || quiet sdl2-ttf autoreconf -fi
quiet sdl2-ttf ./configure --prefix="$PREFIX" --disable-shared --enable-static \
  --enable-harfbuzz --disable-freetype-builtin --disable-harfbuzz-builtin
quiet sdl2-ttf make -j"$JOBS"
quiet sdl2-ttf make install

log "GLEW"
enter glew
quiet glew make -j"$JOBS" SYSTEM=linux GLEW_PREFIX="$PREFIX" GLEW_DEST="$PREFIX" LIBDIR="$PREFIX/lib" \
  POPT="-O2 -fPIC -ffile-prefix-map=$WORK=." glew.lib.static glew.pc
install -d "$PREFIX/include/GL" "$PREFIX/lib/pkgconfig"
install -m 644 include/GL/glew.h include/GL/glxew.h include/GL/wglew.h "$PREFIX/include/GL/"
install -m 644 lib/libGLEW.a "$PREFIX/lib/"
# The program calls nothing of GLU: its link line gets no GLU from GLEW's.
sed '/^Requires:/d' glew.pc >"$PREFIX/lib/pkgconfig/glew.pc"

log "libxml2"
enter libxml2
# Debian's patches touch the build files: regenerate them with this root's autotools.
quiet libxml2 autoreconf -fi
# The reader never fetches anything: no HTTP or FTP client compiled in.
quiet libxml2 ./configure --prefix="$PREFIX" --disable-shared --enable-static \
  --without-python --without-icu --without-lzma --without-zlib --without-http --without-ftp \
  --without-readline --without-history --without-modules
quiet libxml2 make -j"$JOBS"
quiet libxml2 make install

# libtool's archives would hand the build paths of the dependencies to the program's link.
find "$PREFIX/lib" -name '*.la' -delete
log "done: $(tr '\n' ' ' <"$PREFIX/notices/VERSIONS")"
