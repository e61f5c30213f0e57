#!/usr/bin/env bash
# Connection-per-request throughput benchmark, run from the repository root:
#
#   bash bench/run.sh
#
# Measures side by side, at each concurrency in BENCH_CONC:
#   (a) quintabelle serving a static 10 KiB HTML page (no marker: sent as is),
#   (b) quintabelle serving the rendered demo page (demo/index.html),
#   (c) nginx with one worker process serving the same 10 KiB file,
# then prints requests/second, the ratios static/nginx and rendered/static,
# and the server's peak memory (VmHWM) after the load, against the targets:
#   static >= nginx (one worker), rendered >= 0.5 x static, peak memory < 4 MiB.
#
# This is a benchmark, not a test: it measures and prints. It exits non-zero
# only when it cannot set itself up (install, build, start a server).
#
# Load generator: ApacheBench (`ab`) without -k. ab speaks HTTP/1.0 and opens
# a new connection for every request, which is exactly how quintabelle talks
# (one answer per connection). On this 2-core machine ab gave the steadier and
# higher figures: against nginx, three repeated runs stayed within ~5% of each
# other at c=1 and c=8, while wrk with "Connection: close" topped out lower
# (about 11k vs 17-18k req/s at c=8) because its reconnect path, not the
# server, became the limit - which would hide differences between servers.
#
# Everything is bounded: each run stops at BENCH_SECONDS or BENCH_REQUESTS,
# whichever comes first; the load only goes to 127.0.0.1. The whole script
# takes about a minute and a half once the build is done.
#
# Tunables (environment):
#   BENCH_CONC      concurrencies to measure          (default "1 8")
#   BENCH_SECONDS   time limit of one measured run    (default 3)
#   BENCH_REQUESTS  request limit of one measured run (default 200000)
#   BENCH_RUNS      measured runs per case; median kept (default 3)
#   BENCH_WARMUP    warm-up seconds before each case  (default 1)
#   BENCH_NO_BUILD  set to 1 to reuse build-bench/ as it is
#   BENCH_NO_PIN    set to 1 not to pin servers/ab to separate CPUs

set -euo pipefail

BENCH_CONC=${BENCH_CONC:-"1 8"}
BENCH_SECONDS=${BENCH_SECONDS:-3}
BENCH_REQUESTS=${BENCH_REQUESTS:-200000}
BENCH_RUNS=${BENCH_RUNS:-3}
BENCH_WARMUP=${BENCH_WARMUP:-1}
BENCH_NO_BUILD=${BENCH_NO_BUILD:-0}
BENCH_NO_PIN=${BENCH_NO_PIN:-0}

STATIC_SIZE=10240 # bytes of the generated static page
MEM_TARGET_KB=4096

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"

log() { printf '[bench] %s\n' "$*" >&2; }
die() { printf '[bench] error: %s\n' "$*" >&2; exit 1; }

# ---------------------------------------------------------------- installs --
need_apt=()
command -v nginx >/dev/null 2>&1 || [ -x /usr/sbin/nginx ] || need_apt+=(nginx)
command -v ab >/dev/null 2>&1 || need_apt+=(apache2-utils)
command -v curl >/dev/null 2>&1 || need_apt+=(curl)
if [ "$BENCH_NO_BUILD" != 1 ]; then
    if ! command -v cmake >/dev/null 2>&1 || ! command -v g++ >/dev/null 2>&1; then
        if [ -f scripts/setup.sh ]; then
            log "build tools missing: running scripts/setup.sh"
            bash scripts/setup.sh
        fi
        command -v cmake >/dev/null 2>&1 || need_apt+=(cmake)
        command -v g++ >/dev/null 2>&1 || need_apt+=(g++)
    fi
fi
if [ ${#need_apt[@]} -gt 0 ]; then
    log "installing from Debian: ${need_apt[*]}"
    [ "$(id -u)" = 0 ] || die "need root to install: ${need_apt[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${need_apt[@]}" >/dev/null
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

# ------------------------------------------------------------------- build --
[ -f CMakeLists.txt ] || die "no CMakeLists.txt in $root"
[ -f demo/index.html ] || die "no demo/index.html in $root"
[ -f demo/Quintabelle.ini ] || die "no demo/Quintabelle.ini in $root"
if [ "$BENCH_NO_BUILD" != 1 ]; then
    log "building Release into build-bench/"
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build-bench -j2 >/dev/null
fi
SERVER=$root/build-bench/quintabelle
[ -x "$SERVER" ] || die "no server binary at $SERVER"

# ---------------------------------------------------------- temp + cleanup --
tmp=$(mktemp -d /tmp/quintabelle-bench.XXXXXX)
chmod 755 "$tmp" # nginx's worker (user nobody) reads the portal folder
server_pid=
nginx_pid=
cleanup() {
    local rc=$?
    if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$server_pid" 2>/dev/null && { log "server ignored SIGTERM for 5 s; killing"; kill -KILL "$server_pid" 2>/dev/null || true; }
    fi
    if [ -n "$nginx_pid" ] && kill -0 "$nginx_pid" 2>/dev/null; then
        kill -QUIT "$nginx_pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$nginx_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$nginx_pid" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    rm -rf "$tmp"
    exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A port that nothing listens on, below the ephemeral range ab's client
# sockets draw from.
used_ports=" "
free_port() {
    local p
    for _ in $(seq 200); do
        p=$((20000 + RANDOM % 12000))
        case $used_ports in *" $p "*) continue ;; esac
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
            used_ports+="$p "
            echo "$p"
            return 0
        fi
    done
    die "no free port found"
}

# CPU pinning: servers on the last CPU, ab on CPU 0, so the load generator
# never steals the single-threaded server's core.
ncpu=$(nproc 2>/dev/null || echo 1)
srv_pin=()
ab_pin=()
if [ "$BENCH_NO_PIN" != 1 ] && [ "$ncpu" -ge 2 ] && command -v taskset >/dev/null 2>&1; then
    srv_pin=(taskset -c $((ncpu - 1)))
    ab_pin=(taskset -c 0)
fi

# ------------------------------------------------------------------ portal --
portal=$tmp/portal
mkdir -p "$portal"
cp -a demo/. "$portal/"
rm -rf "$portal/QuintabelleData"
chmod -R a+rX "$portal"
ini=$portal/Quintabelle.ini

# The marker text that makes a page a template (never put it in static.html).
marker=$(sed -n '/^\[CUSTOMTAG\]/,/^\[/{s/\r$//;s/^QUINTABELLE=//p}' "$ini" | head -n1)

bash "$here/make-static-page.sh" "$STATIC_SIZE" >"$portal/static.html"
[ "$(wc -c <"$portal/static.html")" -eq "$STATIC_SIZE" ] || die "static page is not $STATIC_SIZE bytes"
if [ -n "$marker" ] && grep -qF -- "$marker" "$portal/static.html"; then
    die "generated static page contains the marker '$marker'"
fi

qport=$(free_port)
nport=$(free_port)

# Rewrite MY_PORTAL_DIR and HTTP_PORT, keeping the file's line endings; add
# them under [SYSTEM] when the copied file lacks them.
set_ini() { # key value
    local key=$1 val=$2
    if grep -q "^$key=" "$ini"; then
        sed -i "s#^\($key=\)[^\r]*#\1$val#" "$ini"
    elif grep -q '^\[SYSTEM\]' "$ini"; then
        sed -i "/^\[SYSTEM\]/a $key=$val" "$ini"
    else
        printf '[SYSTEM]\n%s=%s\n' "$key" "$val" | cat - "$ini" >"$ini.new" && mv "$ini.new" "$ini"
    fi
}
set_ini MY_PORTAL_DIR "$portal"
set_ini HTTP_PORT "$qport"

# ---------------------------------------------------------------- servers --
wait_http() { # url pid name log
    local url=$1 pid=$2 name=$3 logf=$4
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || { tail -n 20 "$logf" >&2 || true; die "$name exited while starting"; }
        if curl -s -o /dev/null --max-time 1 "$url"; then return 0; fi
        sleep 0.1
    done
    tail -n 20 "$logf" >&2 || true
    die "$name did not answer at $url within 10 s"
}

log "starting quintabelle on 127.0.0.1:$qport"
# stdin from /dev/null: the server must not wait for a console answer.
"${srv_pin[@]}" "$SERVER" --settings "$ini" --instance "bench-$$" --notify console --answer no \
    </dev/null >"$tmp/quintabelle.log" 2>&1 &
server_pid=$!
wait_http "http://127.0.0.1:$qport/static.html" "$server_pid" quintabelle "$tmp/quintabelle.log"

log "starting nginx (1 worker) on 127.0.0.1:$nport"
ngx=$tmp/nginx
mkdir -p "$ngx/logs" "$ngx/tmp"
sed -e "s#@PREFIX@#$ngx#g" -e "s#@PORT@#$nport#g" -e "s#@ROOT@#$portal#g" \
    "$here/nginx.conf.in" >"$ngx/nginx.conf"
"${srv_pin[@]}" "$NGINX" -p "$ngx/" -c "$ngx/nginx.conf" -e "$ngx/logs/error.log" \
    </dev/null >"$ngx/logs/stdout.log" 2>&1 &
nginx_pid=$!
wait_http "http://127.0.0.1:$nport/static.html" "$nginx_pid" nginx "$ngx/logs/error.log"

# ------------------------------------------------------------ sanity check --
# What each URL answers, before loading it: status, size, and whether the
# static page came back byte for byte (it carries no marker).
q_static=http://127.0.0.1:$qport/static.html
q_render=http://127.0.0.1:$qport/index.html
n_static=http://127.0.0.1:$nport/static.html
check_url() { # name url
    local out code size
    out=$(curl -s -o "$tmp/body" -w '%{http_code} %{size_download}' --max-time 5 "$2" || echo "000 0")
    code=${out% *}
    size=${out#* }
    printf '  %-22s HTTP %s, %s bytes' "$1" "$code" "$size"
    if [ "$1" != "quintabelle rendered" ]; then
        if cmp -s "$tmp/body" "$portal/static.html"; then printf ', identical to the file'; else printf ', DIFFERS from the file'; fi
    elif [ -n "$marker" ] && grep -qF -- "$marker" "$tmp/body"; then
        printf ' (marker still present in the answer)'
    fi
    printf '\n'
    [ "$code" = 200 ] || log "warning: $2 answered HTTP $code; figures for it measure an error answer"
}
echo "Answers before load:"
check_url "nginx static" "$n_static"
check_url "quintabelle static" "$q_static"
check_url "quintabelle rendered" "$q_render"
echo "  demo page on disk: $(wc -c <"$portal/index.html") bytes; marker: '${marker:-?}'"

# ------------------------------------------------------------------- load --
# One ab run; prints "rps complete length_failures other_failures non2xx".
# ab counts an answer whose size differs from the first one as a "Length"
# failure; a rendered page whose live blocks change triggers those, so they
# are kept apart from connect/receive/exception failures, which are real.
ab_once() { # conc seconds requests url
    local out rps complete length other non2xx
    # -t before -n: -t alone would imply -n 50000; -r: do not abort on a reset.
    out=$("${ab_pin[@]}" ab -q -r -s 5 -c "$1" -t "$2" -n "$3" "$4" 2>&1) || true
    rps=$(awk -F: '/^Requests per second/{split($2,a," "); print a[1]}' <<<"$out")
    complete=$(awk -F: '/^Complete requests/{gsub(/ /,"",$2); print $2}' <<<"$out")
    non2xx=$(awk -F: '/^Non-2xx responses/{gsub(/ /,"",$2); print $2}' <<<"$out")
    # "   (Connect: 0, Receive: 0, Length: 12, Exceptions: 0)" follows "Failed requests" when any failed.
    read -r length other < <(awk '/\(Connect: [0-9]+, Receive: [0-9]+, Length: [0-9]+, Exceptions: [0-9]+\)/{
            gsub(/[(),:]/," "); print $6, $2 + $4 + $8; found=1 } END{ if (!found) print 0, 0 }' <<<"$out")
    if [ -z "$rps" ]; then
        printf '%s\n' "$out" | tail -n 5 >&2
        echo "0 0 0 0 0"
        return
    fi
    echo "$rps ${complete:-0} ${length:-0} ${other:-0} ${non2xx:-0}"
}

median() { sort -g | awk '{v[NR]=$1} END{ if (NR==0) print 0; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2 }'; }

declare -A RPS NOTE
measure() { # key name url conc pid
    local key=$1 name=$2 url=$3 c=$4 pid=$5 i r complete length other non2xx
    local runs="" notes="" totlen=0 totother=0 tot2xx=0 totreq=0
    ab_once "$c" "$BENCH_WARMUP" 100000 "$url" >/dev/null
    for i in $(seq "$BENCH_RUNS"); do
        read -r r complete length other non2xx < <(ab_once "$c" "$BENCH_SECONDS" "$BENCH_REQUESTS" "$url")
        runs+="$r "
        totreq=$((totreq + complete)); totlen=$((totlen + length))
        totother=$((totother + other)); tot2xx=$((tot2xx + non2xx))
    done
    RPS[$key:$c]=$(tr ' ' '\n' <<<"$runs" | grep . | median)
    [ "$totother" -gt 0 ] && notes+=" FAILED(connect/receive/exception)=$totother"
    [ "$totlen" -gt 0 ] && notes+=" size-varied=$totlen"
    [ "$tot2xx" -gt 0 ] && notes+=" NON-2XX=$tot2xx"
    kill -0 "$pid" 2>/dev/null || notes+=" SERVER EXITED"
    NOTE[$key:$c]=$notes
    printf '  c=%-3s %-22s runs: %-30s median %8.0f req/s  (%s requests)%s\n' \
        "$c" "$name" "$runs" "${RPS[$key:$c]}" "$totreq" "$notes"
}

echo
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg) (other work on this ${ncpu}-CPU machine skews the figures)"
echo "Load: ab, new connection per request, ${BENCH_RUNS} x ${BENCH_SECONDS}s per case (max ${BENCH_REQUESTS} requests each), ${BENCH_WARMUP}s warm-up;"
if [ ${#srv_pin[@]} -gt 0 ]; then echo "      servers pinned to CPU $((ncpu - 1)), ab to CPU 0."; else echo "      no CPU pinning."; fi
for c in $BENCH_CONC; do
    measure nginx "nginx 1 worker" "$n_static" "$c" "$nginx_pid"
    measure static "quintabelle static" "$q_static" "$c" "$server_pid"
    measure render "quintabelle rendered" "$q_render" "$c" "$server_pid"
done

# ----------------------------------------------------------------- memory --
status_kb() { awk -v k="$2:" '$1==k{print $2}' "/proc/$1/status" 2>/dev/null || true; }
hwm=; rss=
if kill -0 "$server_pid" 2>/dev/null; then
    hwm=$(status_kb "$server_pid" VmHWM)
    rss=$(status_kb "$server_pid" VmRSS)
fi
nginx_worker=$(cat "/proc/$nginx_pid/task/$nginx_pid/children" 2>/dev/null | awk '{print $1}' || true)
nginx_hwm=
[ -n "$nginx_worker" ] && nginx_hwm=$(status_kb "$nginx_worker" VmHWM)

# ---------------------------------------------------------------- summary --
verdict() { awk -v a="$1" -v op="$2" -v b="$3" 'BEGIN{ ok = (op==">=") ? (a>=b) : (a<b); print ok ? "meets" : "MISSES" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b>0) printf "%.2f", a/b; else print "n/a" }'; }

echo
echo "Summary (median req/s, connection per request)"
printf '  %-26s' ""
for c in $BENCH_CONC; do printf '%12s' "c=$c"; done
printf '\n'
row() { # label key
    printf '  %-26s' "$1"
    for c in $BENCH_CONC; do printf '%12.0f' "${RPS[$2:$c]}"; done
    printf '\n'
}
row "nginx, 1 worker, static" nginx
row "quintabelle static" static
row "quintabelle rendered" render
for c in $BENCH_CONC; do
    s_n=$(ratio "${RPS[static:$c]}" "${RPS[nginx:$c]}")
    r_s=$(ratio "${RPS[render:$c]}" "${RPS[static:$c]}")
    printf '  c=%-3s static/nginx   = %-5s (target >= 1.00: %s)\n' "$c" "$s_n" "$(verdict "${s_n/n\/a/0}" '>=' 1)"
    printf '  c=%-3s rendered/static = %-5s (target >= 0.50: %s)\n' "$c" "$r_s" "$(verdict "${r_s/n\/a/0}" '>=' 0.5)"
done
if [ -n "$hwm" ]; then
    printf '  quintabelle peak memory VmHWM = %s kB (%.2f MiB), VmRSS now %s kB (target < %d kB: %s)\n' \
        "$hwm" "$(awk -v k="$hwm" 'BEGIN{print k/1024}')" "${rss:-?}" "$MEM_TARGET_KB" "$(verdict "$hwm" '<' "$MEM_TARGET_KB")"
else
    echo "  quintabelle peak memory: n/a (server no longer running)"
    tail -n 20 "$tmp/quintabelle.log" >&2 || true
fi
[ -n "$nginx_hwm" ] && echo "  (for reference: nginx worker VmHWM = $nginx_hwm kB)"

# Clean stop: SIGTERM, and say how long it took.
t0=$(date +%s%N)
if kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid"
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$server_pid" 2>/dev/null; then
        echo "  server still running 5 s after SIGTERM"
    else
        wait "$server_pid" 2>/dev/null && src=0 || src=$?
        printf '  server stopped on SIGTERM in %d ms (exit status %s)\n' $((($(date +%s%N) - t0) / 1000000)) "$src"
    fi
fi
if grep -qiE 'error|fatal|abort|sanitizer' "$tmp/quintabelle.log"; then
    echo "  server log lines mentioning errors:"
    grep -iE 'error|fatal|abort|sanitizer' "$tmp/quintabelle.log" | head -n 10 | sed 's/^/    /'
fi
