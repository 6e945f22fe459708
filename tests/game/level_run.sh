#!/bin/sh
# One headless run of a level with a drive; checks the report's "level" record.
#   level_run.sh CRUMPLE SCENE MODE LEVEL DRIVE OUTDIR RESULT [REASON ("-" for none) [GAME ARGUMENTS...]]
set -u
crumple=$1 scene=$2 mode=$3 level=$4 drive=$5 out=$6 result=$7 reason=${8:-}
shift 7; [ $# -gt 0 ] && shift
rm -rf "$out" && mkdir -p "$out"
"$crumple" --headless --scene "$scene" --mode "$mode" --level "$level" --drive "$drive" --seconds 150 \
  --report "$out/report.json" --data-dir "$out/data" "$@" > "$out/log.txt" 2>&1
code=$?
if [ $code -ne 0 ]; then cat "$out/log.txt"; echo "exit code $code"; exit 1; fi
python3 - "$out/report.json" "$mode" "$level" "$result" "$reason" <<'PY'
import json, sys
path, mode, level, result, reason = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
rec = json.load(open(path))["summary"].get("level")
print("level record:", rec)
ok = rec is not None and rec["mode"] == mode and rec["level"] == level and rec["result"] == result
if result == "failed": ok = ok and rec.get("reason") == reason
# A fresh store unlocks one level: completing level 1 opens level 2; a later level opens nothing.
if result == "completed": ok = ok and rec["coinsPaid"] > 0 and rec["unlockedMode%d" % mode] == (2 if level == 1 else 1) and rec["coinsAfter"] == rec["coinsBefore"] + rec["coinsPaid"]
sys.exit(0 if ok else 1)
PY
