#!/bin/bash
# Every image, listing, message and exit code prombin-cli gives for the inputs
# of tools/logic_inputs.py (logic, equations, simulate, microcode listings), one
# folder an input, so that a change meant to keep behaviour is checked by
# diff -r of a dump before it and one after:
#   bash tools/logic_dump.sh CLI INDIR OUTDIR
cli=$(realpath "$1"); in=$(realpath "$2"); out=$3
[ -e "$out" ] && { echo "$out exists: give a new folder" >&2; exit 2; }
mkdir -p "$out"; out=$(realpath "$out")
one() {
  cli=$1; in=$2; out=$3; f=$4
  b=${f%.*}; d="$out/$f.d"; mkdir -p "$d"; cd "$in"
  run() { tag=$1; shift; "$@" >"$d/$tag.out" 2>"$d/$tag.err"; echo $? >"$d/$tag.rc"; }
  case $f in
    *.vec) prev=$(ls | grep -E '\.(desc)$' | awk -v v="$b" '$0 < v' | tail -1)
           [ "${b#rnd}" != "$b" ] && prev=$b.desc
           [ -n "$prev" ] && run sim "$cli" simulate "$prev" "$f"
           [ -n "$prev" ] && run simd "$cli" simulate "$prev" "$f" --device 82S129 ;;
    *) run logic "$cli" logic "$f" -o "$d/img.bin" --info
       run logicf "$cli" logic "$f" --fill A5 -o "$d/imgf.bin" --info
       run listf "$cli" logic "$f" --fill A5 --listing -o -
       run logicd "$cli" logic "$f" --device 82S129 -o "$d/imgd.bin"
       run hex "$cli" logic "$f" -f ihex -o -
       run list "$cli" logic "$f" --listing -o -
       run eqn "$cli" equations "$f" --from logic
       run eqnc "$cli" equations "$f" --from logic --style cupl
       run eqnp "$cli" equations "$f" --from logic -f pla
       [ -f "$d/imgf.bin" ] && run eqni "$cli" equations "$d/imgf.bin" --names "$f" ;;
  esac
  sed -i "s#$out#OUT#g" "$d"/*.out "$d"/*.err 2>/dev/null
}
export -f one
ls "$in" | xargs -P 6 -I{} bash -c 'one "$@"' _ "$cli" "$in" "$out" {}
