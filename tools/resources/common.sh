# Shared by the regeneration scripts (sourced, not run): fetches the files of a pinned Debian
# package without installing it, and checks that a source file is the one the assets were
# made from.

# The resources folder of this checkout.
ORV_RESOURCES_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../resources" && pwd)"

# A temporary folder removed when the calling script ends.
orv_work_dir() {
  ORV_WORK_DIR="$(mktemp -d -t orv-resources.XXXXXX)"
  trap 'rm -rf "$ORV_WORK_DIR"' EXIT
}

# orv_extract_package PACKAGE VERSION: unpacks the package into $ORV_WORK_DIR/root.
orv_extract_package() {
  local package=$1 version=$2
  if [ -z "$(apt-cache policy "$package" 2>/dev/null | grep -F " $version ")" ]; then
    echo "updating the package lists to find $package $version" >&2
    if [ "$(id -u)" -eq 0 ]; then apt-get update -q >/dev/null; else sudo apt-get update -q >/dev/null; fi
  fi
  (cd "$ORV_WORK_DIR" && apt-get download -q "$package=$version" >/dev/null 2>&1) || {
    echo "cannot download the Debian package $package $version" >&2
    exit 1
  }
  mkdir -p "$ORV_WORK_DIR/root"
  dpkg -x "$ORV_WORK_DIR/${package}_"*.deb "$ORV_WORK_DIR/root"
}

# orv_check_sha256 FILE SUM: warns when the source differs from the one the assets came from.
orv_check_sha256() {
  local actual
  actual="$(sha256sum "$1" | cut -d' ' -f1)"
  if [ "$actual" != "$2" ]; then
    echo "warning: $1 differs from the file the committed asset was made from" >&2
  fi
}

# ImageMagick's converter from Debian's imagemagick package (scripts/bootstrap.sh installs it).
ORV_CONVERT=${ORV_CONVERT:-/usr/bin/convert}
