#!/bin/sh
# Takes the entry ./opt/ out of a package's data: /opt belongs to the system
# (base-files makes it), and dpkg would try to remove a directory the package
# lists once the package goes, warning that it is not empty.
#   omit-shared-dirs.sh DEB
set -eu
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ar x "$deb"
data=$(ls data.tar.*)
case $data in
  *.gz) unpack="gzip -dc" pack="gzip -9nc" ;;
  *.xz) unpack="xz -dc" pack="xz -c" ;;
  *.zst) unpack="zstd -dcq" pack="zstd -cq" ;;
  *) echo "omit-shared-dirs.sh: unknown data member $data" >&2; exit 1 ;;
esac
mkdir tree
$unpack "$data" | tar -x --same-owner --numeric-owner -p -C tree
(cd tree && find . -mindepth 1 ! -path ./opt | LC_ALL=C sort) >list
tar -c --no-recursion --format=gnu --owner=0 --group=0 --numeric-owner -C tree -T list | $pack >"$data"
ar rcD new.deb debian-binary control.tar.* "$data"
mv new.deb "$deb"
