#!/usr/bin/env bash
# After a plain build (the default target), an install into a fresh prefix is
# whole: exactly the files below, the programs start and the man pages are
# gzip'd pages. A file install copies that the default target does not make
# fails the install itself, halfway, as it once did.
#   bash install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 ||
  { cat "$prefix.log" >&2; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

expected="bin/prombin
bin/prombin-cli
share/applications/io.github.prombin.prombin.desktop
share/bash-completion/completions/prombin-cli
share/doc/prombin/changelog.gz
share/doc/prombin/copyright
share/icons/hicolor/128x128/apps/prombin.png
share/icons/hicolor/16x16/apps/prombin.png
share/icons/hicolor/32x32/apps/prombin.png
share/man/man1/prombin-cli.1.gz
share/man/man1/prombin.1.gz
share/metainfo/io.github.prombin.prombin.metainfo.xml
share/mime/packages/prombin.xml"
got=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$got" != "$expected" ]; then
  echo "installed files differ from the expected ones:" >&2
  diff <(echo "$expected") <(echo "$got") >&2 || true
  exit 1
fi

for page in prombin prombin-cli; do
  gzip -t "$prefix/share/man/man1/$page.1.gz"
  # The first line that is no comment (.\") is the page's title.
  head=$(gzip -dc "$prefix/share/man/man1/$page.1.gz" | sed -n '/^\.\\"/d; p; q')
  title=${page^^}
  case $head in
  ".TH ${title//-/\\-} 1 "*) ;;
  *) echo "$page.1.gz starts with '$head', not its .TH line" >&2; exit 1 ;;
  esac
done
"$prefix/bin/prombin-cli" --version >/dev/null
QT_QPA_PLATFORM=offscreen "$prefix/bin/prombin" --version >/dev/null
echo 1A2B3C4D | "$prefix/bin/prombin-cli" build -o "$prefix/one.bin"
[ "$(od -An -tx1 "$prefix/one.bin" | tr -d ' \n')" = 11aa22bb33cc44dd ] ||
  { echo "the installed prombin-cli wrote a wrong .BIN" >&2; exit 1; }
echo "installed whole: $(echo "$expected" | wc -l) files"
