#!/usr/bin/env bash
# Runs INSIDE the Debian 11 build root (scripts/package-linux.sh copies it there): builds, from
# Debian 12's source packages (the versions the project is developed with), what Debian 11 ships
# too old or only as shared objects: SDL2, SDL2_ttf, FreeType, GLEW and libxml2, as static
# archives configured for what the program uses (X11 video, no audio, no network access in the
# XML reader, no font shaping). Everything goes to /opt/orv;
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
SOURCES=(libsdl2 libsdl2-ttf freetype glew libxml2)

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

log "SDL2_ttf"
enter libsdl2-ttf
[ -x configure ] || quiet sdl2-ttf autoreconf -fi
quiet sdl2-ttf ./configure --prefix="$PREFIX" --disable-shared --enable-static \
  --disable-harfbuzz --disable-freetype-builtin --disable-harfbuzz-builtin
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
