#!/usr/bin/env bash
# The man page tells what prombin-cli's help tells: every option and argument
# the help lists, the general ones anywhere in the page and each command's in
# the page's subsection of that command's name (so a command added later needs
# its own), two examples per command and every exit code. Likewise prombin's
# options in its page.
#   bash man_test.sh PROMBIN_CLI MAN_PAGE PROMBIN PROMBIN_MAN_PAGE
set -euo pipefail
cli=$1
page=$2
text=$(mktemp)
trap 'rm -f "$text" "$text.err"' EXIT
# As man shows it, without highlighting, on lines long enough not to break options.
render() {
  groff -k -man -Tutf8 -rLL=250n -P-cbou -ww "$1" 2>"$text.err"
  [ ! -s "$text.err" ] || { echo "groff warns about $1:" >&2; cat "$text.err" >&2; return 1; }
}
render "$page" >"$text"
failures=()

# prombin: each option of its help anywhere in its page.
window_text=$(render "$4")
for name in $(LC_ALL=C LANG=C LANGUAGE= "$3" --help | grep -oE '^  -[^ ]+(, -[^ ]+)*' | tr -d ',' | tr ' ' '\n'); do
  grep -qE -- "(^|[^-[:alnum:]])$name([^-[:alnum:]]|\$)" <<<"$window_text" || failures+=("prombin: $name")
done

# The lines of one heading's block of help: "Opções:" to the next empty line.
block() { sed -n "/^$1:\$/,/^\$/p"; }
# Option names (-t,--target 4|8 gives -t and --target) and argument names.
names() {
  local help
  help=$(cat)
  block Opções <<<"$help" | { grep -oE '^  -[^ ]+' || true; } | tr ',' '\n' | sed 's/^ *//'
  block Argumentos <<<"$help" | { grep -oE '^  [[:upper:]]+' || true; } | sed 's/^ *//'
}
has() { grep -qE -- "(^|[^-[:alnum:]])$1([^-[:alnum:]]|\$)"; }
# A command's subsection: from its heading to the next heading.
section() { awk -v head="   $1" '$0 == head { on = 1; next } on && /^(   )?[^ ]/ { exit } on' "$text"; }

help=$("$cli" --help)
general=$(names <<<"$help")
for name in $general; do has "$name" <"$text" || failures+=("$name (prombin-cli --help)"); done

commands=$(block Comandos <<<"$help" | grep -oE '^  [a-z][-a-z0-9]*' | sed 's/^ *//')
[ -n "$commands" ] || failures+=("no commands found in prombin-cli --help")
for command in $commands; do
  body=$(section "$command")
  if [ -z "$body" ]; then
    failures+=("$command: no subsection")
    continue
  fi
  for name in $(names < <("$cli" "$command" --help)); do
    if grep -qx -- "$name" <<<"$general"; then continue; fi
    has "$name" <<<"$body" || failures+=("$command: $name")
  done
  examples=$(grep -cE "^ +(.*\| )?prombin-cli $command( |\$)" <<<"$body" || true)
  [ "$examples" -ge 2 ] || failures+=("$command: $examples example(s), not 2")
done

codes=$(block "Códigos de saída" <<<"$help" | grep -oE '^  [0-9]+' | sed 's/^ *//')
[ -n "$codes" ] || failures+=("no exit codes found in prombin-cli --help")
exits=$(awk '/^CÓDIGOS DE SAÍDA$/ { on = 1; next } on && /^[^ ]/ { exit } on' "$text")
for code in $codes; do
  grep -qE "^ +$code( |\$)" <<<"$exits" || failures+=("exit code $code")
done

if [ ${#failures[@]} -gt 0 ]; then
  echo "missing from the man pages:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "man page: $(wc -w <<<"$general" | tr -d ' ') general options, $(wc -w <<<"$commands" | tr -d ' ') commands, $(wc -w <<<"$codes" | tr -d ' ') exit codes"
