#!/usr/bin/env bash
# ELF check of the Linux package: reads the dynamic sections of the program and of every bundled
# library (readelf, not the build machine's loader) and fails when
#   - a needed library is neither a file of the package nor in the set a volunteer's system has
#     (the C library, libGL, the X11 client libraries);
#   - a symbol version needed from the C library is newer than GLIBC_2.31 (Debian 11), or any
#     version is needed from a system library other than the C library's (a C++ runtime, say);
#   - a file that needs bundled libraries does not look for them beside itself ($ORIGIN), looks
#     anywhere else, or a bundled library's SONAME is not its file name;
#   - a file of the package is not named in version.xml, or the program is not graphics_app.
# Prints what it read, one line per file. Usage: elf_check.sh PACKAGE_DIR
set -euo pipefail
dir=${1:?usage: elf_check.sh PACKAGE_DIR}
GLIBC_FLOOR=2.31
GLIBC_LIBS="libc.so.6 libm.so.6 libpthread.so.0 libdl.so.2 librt.so.1 ld-linux-x86-64.so.2"
SYSTEM_LIBS="$GLIBC_LIBS libGL.so.1 libX11.so.6 libX11-xcb.so.1 libxcb.so.1 libXext.so.6 libXrandr.so.2
  libXi.so.6 libXcursor.so.1 libXfixes.so.3 libXrender.so.1 libXss.so.1 libXxf86vm.so.1 libXinerama.so.1
  libXau.so.6 libXdmcp.so.6"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
contains() { [[ " $(echo $1) " == *" $2 "* ]]; }
newer_than_floor() { [ "$(printf '%s\n%s\n' "$GLIBC_FLOOR" "$1" | sort -V | tail -n 1)" != "$GLIBC_FLOOR" ]; }

cd "$dir"
programs=(orvanta_graphics_*)
[ ${#programs[@]} -eq 1 ] && [ -f "${programs[0]}" ] || { fail "not exactly one program orvanta_graphics_* in $dir"; exit 1; }
elves=()
for file in *; do
  [ -f "$file" ] || { fail "$file is not a plain file (app versions are flat)"; continue; }
  if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = "177ELF" ]; then
    elves+=("$file")
  fi
done

for file in "${elves[@]}"; do
  dynamic=$(readelf -dW "$file")
  needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | tr '\n' ' ')
  runpath=$(sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' <<<"$dynamic")
  soname=$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dynamic")
  glibc_max=""
  bundled_needed=0
  for lib in $needed; do
    if [ -f "$lib" ]; then
      bundled_needed=1
    elif ! contains "$SYSTEM_LIBS" "$lib"; then
      fail "$file needs $lib, which is neither bundled nor a library of the volunteer's system"
    fi
  done
  if [ "$file" != "${programs[0]}" ] && [ "$soname" != "$file" ]; then
    fail "$file has the SONAME '$soname', not its file name"
  fi
  if [ $bundled_needed = 1 ] && [ "$runpath" != '$ORIGIN' ]; then
    fail "$file needs bundled libraries but its search path is '$runpath', not \$ORIGIN"
  elif [ $bundled_needed = 0 ] && [ -n "$runpath" ] && [ "$runpath" != '$ORIGIN' ]; then
    fail "$file searches '$runpath'"
  fi
  # Version needs: "File: libc.so.6" heads the names needed from it.
  while read -r from version; do
    if [ -f "$from" ]; then
      continue
    elif contains "$GLIBC_LIBS" "$from"; then
      case "$version" in
        GLIBC_[0-9]*)
          number=${version#GLIBC_}
          if newer_than_floor "$number"; then
            fail "$file needs $version from $from (newer than GLIBC_$GLIBC_FLOOR)"
          fi
          if [ -z "$glibc_max" ] || [ "$(printf '%s\n%s\n' "$glibc_max" "$number" | sort -V | tail -n 1)" = "$number" ]; then
            glibc_max=$number
          fi
          ;;
        *) fail "$file needs $version from $from" ;;
      esac
    else
      fail "$file needs version $version from the system's $from"
    fi
  done < <(readelf -VW "$file" | awk '/Version needs section/ { on = 1; next } /Version (definition|symbols) section/ { on = 0 }
      on && /File:/ { for (i = 1; i <= NF; i++) if ($i == "File:") from = $(i + 1) }
      on && /Name:/ { for (i = 1; i <= NF; i++) if ($i == "Name:") print from, $(i + 1) }')
  printf '%-45s %9s bytes  needs: %s  search path: %s  newest glibc version: %s\n' "$file" "$(stat -c %s "$file")" \
    "$needed" "${runpath:-none}" "GLIBC_${glibc_max:-none}"
done

# version.xml: every file of the package but itself, the program as graphics_app.
if [ ! -f version.xml ]; then
  fail "no version.xml"
else
  for file in *; do
    [ "$file" = version.xml ] && continue
    grep -q "<physical_name>$file</physical_name>" version.xml || fail "version.xml does not list $file"
  done
  tr -d ' \n' <version.xml | grep -q "<physical_name>${programs[0]}</physical_name><logical_name>graphics_app</logical_name>" ||
    fail "version.xml does not give ${programs[0]} the logical name graphics_app"
fi

if [ $failures -gt 0 ]; then
  echo "elf check: $failures failure(s)"
  exit 1
fi
echo "elf check: ${#elves[@]} ELF files, all needs within the package or the allowed system set, none above GLIBC_$GLIBC_FLOOR"
