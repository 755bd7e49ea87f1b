#!/bin/sh
# A rebuild never replaces a played table: builds the data files of a copy
# of the sources, plays the part of a player who changed
# build/game/highscor.sys, touches the stock table's source (as a git pull
# that changes it does) and rebuilds. The played table must be kept, and a
# deleted one seeded again from the stock table.
#   rebuild_keeps_table_test.sh SOURCE_DIR WORK_DIR CMAKE CXX TABLE_NAME
set -eu
source_dir=$1 work=$2 cmake=$3 cxx=$4 name=$5

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/src"
# The sources without build folders or history.
tar -C "$source_dir" --exclude=./.git --exclude=./build --exclude='./build-*' --exclude=node_modules -cf - . |
  tar -C "$work/src" -xf -

generator=
command -v ninja >/dev/null 2>&1 && generator="-GNinja"
"$cmake" -S "$work/src" -B "$work/b" $generator -DCMAKE_CXX_COMPILER="$cxx" \
  -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
build() {
  "$cmake" --build "$work/b" --target game_data >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "build"; }
}

build
table=$work/b/game/$name
stock=$work/b/assets/$name
cmp "$stock" "$table" || fail "the first build did not seed the table from the stock one"

printf 'Played Here\r\n 4242 \r\n' >"$table"
cp "$table" "$work/played"
sleep 1 # a newer time stamp than every output, on file systems with 1 s steps
touch "$work/src/assets/highscores.txt"
build
[ -n "$(find "$stock" -newer "$work/played")" ] || fail "the stock table was not rebuilt after its source changed"
cmp "$work/played" "$table" || fail "the rebuild replaced the played table"

rm "$table"
build
cmp "$stock" "$table" || fail "a deleted table was not seeded again"
rm -rf "$work"
echo "PASS: the played table survived the rebuild"
