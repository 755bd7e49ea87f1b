#!/usr/bin/env bash
# Fails, naming the difference, unless debian/control's Build-Depends are
# the packages tools/deps lists for building the game and its package
# (groups build, sound and package), and its build-time tests' (<!nocheck>)
# are in the group test. Left out on purpose: build-essential itself, g++
# and dpkg-dev, which every Debian build has (build-essential), ninja-build (debhelper drives make),
# and debhelper, which debhelper-compat names.
set -euo pipefail
cd "$(dirname "$0")/.."

# One package a line: "name" or "name <!nocheck>".
build_depends() {
  awk '
    /^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, "") }
    on && /^[A-Za-z-]+:/ && !/^Build-Depends:/ { on = 0 }
    on { print }
  ' debian/control | tr ',' '\n' | sed -e 's/([^)]*)//g' -e 's/  */ /g' -e 's/^ //' -e 's/ $//' |
    grep -v '^$'
}

wanted=$(tools/deps list build sound package | tr ' ' '\n' |
  grep -vx -e build-essential -e g++ -e dpkg-dev -e ninja-build -e debhelper | sort)
have=$(build_depends | grep -v '<!nocheck>' | grep -vx debhelper-compat | sort)
tests=$(build_depends | sed -n 's/ <!nocheck>$//p' | sort)
test_group=$(tools/deps list test | tr ' ' '\n' | sort)

status=0
if [ "$wanted" != "$have" ]; then
  echo "debian/control's Build-Depends differ from tools/deps (build, sound, package):" >&2
  diff <(echo "$wanted") <(echo "$have") >&2 || true
  status=1
fi
for p in $tests; do
  if ! echo "$test_group" | grep -qx "$p"; then
    echo "debian/control's test dependency $p is not in tools/deps' group test" >&2
    status=1
  fi
done
exit $status
