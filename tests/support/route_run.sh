#!/bin/sh
# Runs the game headless along a closed-loop route and checks its report.
#   route_run.sh CRUMPLE ROUTE.json OUTDIR CHECK...
# Every run must finish its route, tip nothing over and have nothing come apart without a hit. CHECKs:
#   has:TEXT     the report contains TEXT (a fixed string, e.g. '"car": "StreetBike"')
#   unhit:NAME   the vehicle NAME took no collision
set -u
crumple="$1"; route="$2"; out="$3"; shift 3
rm -rf "$out" && mkdir -p "$out" || exit 1
if ! "$crumple" --headless --scene Sandbox --route "$route" --report "$out/report.json" --data-dir "$out/data" \
     > "$out/out.txt" 2>&1; then
  cat "$out/out.txt"; echo "route_run: the game failed"; exit 1
fi
report="$out/report.json"
fail=0
need() { grep -qF -- "$1" "$report" || { echo "route_run: the report lacks $1"; fail=1; }; }
need '"finished": true'
need '"tippedOver": false'
need '"apartWithoutHit": []'
for check in "$@"; do
  case "$check" in
    has:*) need "${check#has:}" ;;
    unhit:*)
      name="${check#unhit:}"
      grep -A1 -F "\"$name\": {" "$report" | grep -qF '"collisions": 0' || { echo "route_run: $name was hit"; fail=1; } ;;
    *) echo "route_run: unknown check $check"; fail=1 ;;
  esac
done
[ $fail -eq 0 ] && echo "route_run: $(basename "$route") passed"
exit $fail
