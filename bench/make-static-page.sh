#!/usr/bin/env bash
# Writes to stdout a plain ASCII HTML page of exactly $1 bytes (default 10240)
# with no template marker, for bench/run.sh.
set -euo pipefail
size=${1:-10240}
head='<!DOCTYPE html>
<html>
<head>
<meta charset="us-ascii">
<title>Static benchmark page</title>
</head>
<body>
<h1>Static benchmark page</h1>
'
tail='</body>
</html>
'
para='<p>This page is plain HTML that is sent exactly as it is stored on disk. It exists only to measure how fast a file of a fixed size is served over a new connection per request.</p>
'
body=""
n=0
while [ $(( ${#head} + ${#body} + ${#para} + ${#tail} )) -le "$size" ]; do
    n=$((n + 1))
    body+="${para/<p>/<p id=\"p$n\">}"
done
# Pad with an HTML comment (at least 7 bytes: "<!--", "-->") to the exact size.
pad=$(( size - ${#head} - ${#body} - ${#tail} ))
if [ "$pad" -ge 8 ]; then
    body+="<!--$(printf '%*s' $((pad - 8)) '')-->"$'\n'
    pad=0
fi
out="$head$body$tail"
printf '%s' "$out"
printf '%*s' $(( size - ${#out} )) ''
