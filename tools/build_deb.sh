#!/usr/bin/env bash
# Builds the Debian source and binary packages with dpkg-buildpackage, as a
# maintainer would, into a folder of their own:
#
#   tools/build_deb.sh OUT     writes OUT/zarnovelle_VERSION.dsc, the orig and
#                              debian tarballs, OUT/zarnovelle_VERSION_ARCH.deb
#                              (and its -dbgsym), .buildinfo and .changes
#
# The source tree is copied to OUT/zarnovelle-UPSTREAM/ first (the files git
# knows, or the whole tree less the build folders where there is no git), and
# the orig tarball is that tree less debian/, made the same way every time
# for the same SOURCE_DATE_EPOCH (default: the date of debian/changelog's
# newest entry). DEB_BUILD_OPTIONS is passed on (nocheck leaves the tests
# out); the build takes CMAKE_BUILD_PARALLEL_LEVEL jobs, else one per core.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/build_deb.sh OUT" >&2; exit 2; }
cd "$(dirname "$0")/.."
out=$1
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -S Timestamp)}

rm -rf "$out"
tree=$out/zarnovelle-$upstream
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new files, as they are in the work tree now.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do
      if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
    done |
    tar --null -T - -cf - | tar -C "$tree" -xf -
else
  tar --exclude=./build --exclude='./build-*' --exclude=./.cache --exclude=node_modules -cf - . |
    tar -C "$tree" -xf -
fi

# The same bytes for the same files: names sorted, times clamped, no owner.
tar -C "$out" --exclude="zarnovelle-$upstream/debian" --sort=name --format=pax \
  --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
  --mtime="@$SOURCE_DATE_EPOCH" --clamp-mtime --owner=0 --group=0 --numeric-owner \
  -cf - "zarnovelle-$upstream" | xz -6 -T1 >"$out/zarnovelle_$upstream.orig.tar.xz"

cd "$tree"
dpkg-buildpackage -us -uc -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
