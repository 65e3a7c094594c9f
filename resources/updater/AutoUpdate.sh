#!/bin/sh
# MedDesk updater. The program writes this file into its data folder and starts it when a newer
# version is needed. It reads the download address from [Update1] URL of Default.ini beside it
# and opens that page in the desktop's browser. It downloads nothing and runs nothing else.
dir=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd) || exit 1
ini="$dir/Default.ini"
[ -r "$ini" ] || exit 0
url=$(awk '
  { sub(/\r$/, "") }
  /^\[/ { section = $0; next }
  section == "[Update1]" && /^[ \t]*URL[ \t]*=/ {
    sub(/^[^=]*=[ \t]*/, ""); sub(/[ \t]*$/, "")
    if ($0 ~ /^".*"$/) $0 = substr($0, 2, length($0) - 2)
    print; exit
  }' "$ini")
case "$url" in
  http://* | https://*) ;;
  *) exit 0 ;;
esac
case "$url" in
  *[!A-Za-z0-9._~:/?#@!\$\&\'\(\)*+,\;=%-]*) exit 0 ;;
esac
exec xdg-open "$url"
