#!/usr/bin/env bash
# Shared helpers of the packaging scripts (sourced, not run): Debian roots made with mmdebstrap
# from Debian's packages and kept in a cache outside the checkout, keyed by release, variant and
# package list, so that a second run finds them ready.

# The long-step helpers (progress lines, logs).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ORV_CACHE=${ORV_CACHE:-$HOME/.cache/orvanta}
ORV_LINUX_CACHE="$ORV_CACHE/linux"

# The Debian mirror: ORV_DEBIAN_MIRROR, else the one this machine's own apt sources use (so
# that the roots come from the same registry as the machine's packages).
orv_debian_mirror() {
  if [ -n "${ORV_DEBIAN_MIRROR:-}" ]; then
    echo "$ORV_DEBIAN_MIRROR"
    return
  fi
  local uri
  uri=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 2>/dev/null |
    grep -v -- '-security' | grep '/debian/\?$' | head -n 1 || true)
  if [ -z "$uri" ]; then
    uri=$(grep -hs -E '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
      /etc/apt/sources.list.d/*.list | grep -v -- '-security' | grep -o -E 'https?://[^ ]*/debian/?' |
      head -n 1 || true)
  fi
  [ -n "$uri" ] || { echo "no Debian mirror found in the apt sources; set ORV_DEBIAN_MIRROR" >&2; return 1; }
  echo "${uri%/}"
}

# The apt source lines of a release (main, updates and security), one per line.
orv_debian_sources() {
  local release=$1 mirror
  mirror=$(orv_debian_mirror) || return 1
  echo "deb $mirror $release main"
  echo "deb $mirror $release-updates main"
  echo "deb $mirror-security $release-security main"
}

# orv_debian_root RELEASE VARIANT PACKAGE... : prints the path of a cached root of RELEASE made
# with mmdebstrap's VARIANT holding PACKAGE...; makes it first when it is not cached yet.
# The root is made beside its final place and renamed when complete, so that a run that was
# stopped half-way leaves nothing that looks ready.
orv_debian_root() {
  local release=$1 variant=$2
  shift 2
  local key dir log started
  key=$(printf '%s\n' "$release" "$variant" "$(printf '%s\n' "$@" | LC_ALL=C sort -u)" |
    sha256sum | cut -c1-12)
  dir="$ORV_LINUX_CACHE/roots/$release-$variant-$key"
  mkdir -p "$ORV_LINUX_CACHE/roots"
  (
    flock 9
    if [ -f "$dir/.orv-complete" ]; then
      exit 0
    fi
    rm -rf "$dir.tmp"
    log="$dir.log"
    rm -f "$log"
    started=$(date +%s)
    echo "making the $release root ($variant: $*) in $dir" >&2
    local include
    include=$(IFS=,; echo "$*")
    orv_debian_sources "$release" >"$dir.sources" || exit 1
    if ! orv_step "mmdebstrap $release ($variant)" "$log" \
      mmdebstrap --variant="$variant" --include="$include" --aptopt='Acquire::Retries "3"' \
        --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*/changelog*' \
        "$release" "$dir.tmp" - <"$dir.sources"; then
      rm -rf "$dir.tmp"
      exit 1
    fi
    rm -f "$dir.sources"
    touch "$dir.tmp/.orv-complete"
    mv "$dir.tmp" "$dir"
    echo "made the $release root in $(($(date +%s) - started)) s ($(du -sm "$dir" | cut -f1) MiB)" >&2
  ) 9>"$dir.lock" || return 1
  echo "$dir"
}

# orv_in_root ROOT [NAME=VALUE...] COMMAND [ARG...] : runs COMMAND in ROOT (chroot, as root) with
# /dev and /proc mounted and a clean environment holding only the NAME=VALUE pairs given.
# ORV_ROOT_BINDS="HOST_DIR:ROOT_DIR ..." bind-mounts more directories. The mounts live in a
# mount namespace of their own and vanish with it.
orv_in_root() {
  local root=$1
  shift
  unshare --mount --fork --kill-child -- /bin/sh -c '
    set -e
    root=$1
    shift
    mount --make-rprivate /
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    for pair in $ORV_ROOT_BINDS; do
      mkdir -p "$root/${pair#*:}"
      mount --bind "${pair%%:*}" "$root/${pair#*:}"
    done
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
      HOME=/root LC_ALL=C.UTF-8 "$@"' orv_in_root "$root" "$@"
}
