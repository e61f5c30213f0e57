#!/usr/bin/env bash
# Connection-per-request throughput benchmark, run from the repository root:
#
#   bash bench/run.sh
#
# Measures side by side, at each concurrency in BENCH_CONC:
#   (a) nginx with one worker process serving a static 10 KiB HTML page,
#   (b) quintabelle serving the same page (no marker: sent as is),
#   (c) quintabelle serving the rendered demo page (demo/index.html) with
#       data in every block (bench/make-portal-data.sh),
#   (d) quintabelle serving the bytes of that rendered page saved as a
#       static file (its marker blanked out, so it is sent as is),
# then prints requests/second and the server's CPU time per request (user
# and system time from /proc/PID/stat over the measured runs; for nginx,
# its worker's), each beside its goal:
#   static: CPU per request, the same-user check included, at most nginx's;
#   rendered: CPU per request at most 2x that of its own bytes served static.
# Then the server's peak memory (VmHWM) on a fresh start: after the demo
# page (goal: at most 4 MiB), after a search has built its index, and after
# a login to the password manager (whose key derivation takes 256 MiB for a
# moment), each apart; and the same-user check's own CPU time per
# connection (bench/peer_check.cpp), for reference.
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
# takes about 2 minutes once the build is done (plus up to BENCH_QUIET_WAIT s
# waiting for an idle machine).
#
# Tunables (environment):
#   BENCH_CONC      concurrencies to measure          (default "1 8")
#   BENCH_SECONDS   time limit of one measured run    (default 3)
#   BENCH_REQUESTS  request limit of one measured run (default 200000)
#   BENCH_RUNS      measured runs per case; median kept (default 3)
#   BENCH_WARMUP    warm-up seconds before each case  (default 1)
#   BENCH_QUIET_WAIT  at most this many seconds to wait for an idle machine
#                   before loading (default 30)
#   BENCH_NO_BUILD  set to 1 to reuse build-bench/ as it is
#   BENCH_NO_PIN    set to 1 not to pin servers/ab to separate CPUs
#   BENCH_SERVER    a quintabelle binary to measure instead of build-bench/'s
#                   (say, one built from an earlier commit, for comparison)

set -euo pipefail

BENCH_CONC=${BENCH_CONC:-"1 8"}
BENCH_SECONDS=${BENCH_SECONDS:-3}
BENCH_REQUESTS=${BENCH_REQUESTS:-200000}
BENCH_RUNS=${BENCH_RUNS:-3}
BENCH_WARMUP=${BENCH_WARMUP:-1}
BENCH_QUIET_WAIT=${BENCH_QUIET_WAIT:-30}
BENCH_NO_BUILD=${BENCH_NO_BUILD:-0}
BENCH_NO_PIN=${BENCH_NO_PIN:-0}
BENCH_SERVER=${BENCH_SERVER:-}

STATIC_SIZE=10240 # bytes of the generated static page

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
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${need_apt[@]}" >/dev/null
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

# ------------------------------------------------------------------- build --
[ -f CMakeLists.txt ] || die "no CMakeLists.txt in $root"
[ -f demo/index.html ] || die "no demo/index.html in $root"
[ -f demo/Quintabelle.ini ] || die "no demo/Quintabelle.ini in $root"
if [ "$BENCH_NO_BUILD" != 1 ]; then
    log "building Release into build-bench/"
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
    # Only the server and the same-user check's own benchmark
    # (bench/peer_check.cpp): the tests (built by default) would double the
    # build time.
    cmake --build build-bench -j2 --target quintabelle peer_check >/dev/null
fi
SERVER=${BENCH_SERVER:-$root/build-bench/quintabelle}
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
        local workers
        workers=$(cat "/proc/$nginx_pid/task/$nginx_pid/children" 2>/dev/null || true)
        kill -TERM "$nginx_pid" 2>/dev/null || true # fast shutdown; the master stops its worker
        for _ in $(seq 50); do kill -0 "$nginx_pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$nginx_pid" 2>/dev/null; then
            log "nginx still running 5 s after SIGTERM; killing it"
            # shellcheck disable=SC2086
            kill -KILL "$nginx_pid" $workers 2>/dev/null || true
        fi
    fi
    wait 2>/dev/null || true
    rm -rf "$tmp"
    exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A port that nothing listens on, below the ephemeral range ab's client
# sockets draw from. Sets FREE_PORT (not echoed: a $(...) subshell would lose
# the record of ports already handed out).
used_ports=" "
free_port() {
    local p
    for _ in $(seq 200); do
        p=$((20000 + RANDOM % 12000))
        case $used_ports in *" $p "*) continue ;; esac
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
            used_ports+="$p "
            FREE_PORT=$p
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
# The rendered page is measured with blocks that hold data, not empty ones.
bash "$here/make-portal-data.sh" "$portal"
chmod -R a+rX "$portal"
ini=$portal/Quintabelle.ini

# The marker text that makes a page a template (never put it in static.html).
marker=$(sed -n '/^\[CUSTOMTAG\]/,/^\[/{s/\r$//;s/^QUINTABELLE=//p}' "$ini" | head -n1)

bash "$here/make-static-page.sh" "$STATIC_SIZE" >"$portal/static.html"
[ "$(wc -c <"$portal/static.html")" -eq "$STATIC_SIZE" ] || die "static page is not $STATIC_SIZE bytes"
if [ -n "$marker" ] && grep -qiF -- "$marker" "$portal/static.html"; then
    die "generated static page contains the marker '$marker'"
fi

free_port; qport=$FREE_PORT
free_port; nport=$FREE_PORT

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
# The rendered page's own bytes as a static file: the marker blanked out
# (as many "x"), so the server sends it as it is.
curl -s -o "$tmp/rendered.html" --max-time 5 "http://127.0.0.1:$qport/index.html" || die "the demo page did not render"
MARKER=$marker LC_ALL=C perl -0777 -pe 's/\Q$ENV{MARKER}\E/"x" x length($&)/ge if length $ENV{MARKER}' \
    "$tmp/rendered.html" >"$portal/rendered.html"
chmod a+r "$portal/rendered.html"

# What each URL answers, before loading it: status, size, and whether a
# static page came back byte for byte.
q_static=http://127.0.0.1:$qport/static.html
q_render=http://127.0.0.1:$qport/index.html
q_rendered_static=http://127.0.0.1:$qport/rendered.html
n_static=http://127.0.0.1:$nport/static.html
check_url() { # name url [file it must equal]
    local out code size
    out=$(curl -s -o "$tmp/body" -w '%{http_code} %{size_download}' --max-time 5 "$2" || echo "000 0")
    code=${out% *}
    size=${out#* }
    printf '  %-28s HTTP %s, %s bytes' "$1" "$code" "$size"
    if [ -n "${3:-}" ]; then
        if cmp -s "$tmp/body" "$3"; then printf ', identical to the file'; else printf ', DIFFERS from the file'; fi
    else
        printf ' (page on disk: %s bytes)' "$(wc -c <"$portal/index.html")"
    fi
    printf '\n'
    [ "$code" = 200 ] || log "warning: $2 answered HTTP $code; figures for it measure an error answer"
}
echo "Answers before load:"
check_url "nginx static" "$n_static" "$portal/static.html"
check_url "quintabelle static" "$q_static" "$portal/static.html"
check_url "quintabelle rendered" "$q_render"
check_url "quintabelle rendered, static" "$q_rendered_static" "$portal/rendered.html"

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

# CPU accounting, to tell whether other work on the machine skewed a case:
# all busy CPU time (/proc/stat) minus what the servers and this script's
# children (ab) used, as a percentage of one CPU over the measured runs.
# Rough: kernel time on behalf of loopback traffic is not always charged to
# a process, so a few percent show up even on an idle machine.
clk_tck=$(getconf CLK_TCK 2>/dev/null || echo 100)
busy_ticks() { awk '/^cpu /{print $2+$3+$4+$7+$8+$9; exit}' /proc/stat; }
proc_ticks() { # pid [children]: utime+stime (+cutime+cstime with "children")
    local st
    st=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
    st=${st##*) } # fields from 3 on ("state" first)
    awk -v c="${2:-}" '{ t = $12 + $13; if (c == "children") t += $14 + $15; print t }' <<<"$st"
}
own_ticks() {
    local t=0 p
    for p in "$server_pid" "$nginx_pid" $(cat "/proc/$nginx_pid/task/$nginx_pid/children" 2>/dev/null); do
        t=$((t + $(proc_ticks "$p")))
    done
    echo $((t + $(proc_ticks $$ children)))
}
now_ticks() { awk -v h="$clk_tck" '{printf "%d", $1 * h}' /proc/uptime; }

declare -A RPS RUNS OTHERS CPU
# The three cases take turns run by run (nginx, static, rendered, nginx, ...)
# so that a burst of other work on the machine hits all of them alike rather
# than one whole case; the median of each case's runs is kept.
CASES=(nginx static render renderstatic)
declare -A NAME=([nginx]="nginx 1 worker" [static]="quintabelle static" [render]="quintabelle rendered"
    [renderstatic]="rendered bytes, static")
declare -A URL=([nginx]=$n_static [static]=$q_static [render]=$q_render [renderstatic]=$q_rendered_static)
declare -A PID=([nginx]=$nginx_pid [static]=$server_pid [render]=$server_pid [renderstatic]=$server_pid)
# Whose CPU time a request costs: the server itself, or nginx's one worker.
nginx_worker_pid=$(awk '{print $1}' "/proc/$nginx_pid/task/$nginx_pid/children" 2>/dev/null || true)
declare -A WORKER=([nginx]=${nginx_worker_pid:-$nginx_pid} [static]=$server_pid [render]=$server_pid
    [renderstatic]=$server_pid)
measure_conc() { # conc
    local c=$1 k r complete length other non2xx line b0 o0 t0 s0
    declare -A runs=() req=() len=() oth=() n2x=() busy=() own=() wall=() srv=()
    for k in "${CASES[@]}"; do
        ab_once "$c" "$BENCH_WARMUP" 100000 "${URL[$k]}" >/dev/null
        runs[$k]=""; req[$k]=0; len[$k]=0; oth[$k]=0; n2x[$k]=0; busy[$k]=0; own[$k]=0; wall[$k]=0; srv[$k]=0
    done
    for _ in $(seq "$BENCH_RUNS"); do
        for k in "${CASES[@]}"; do
            b0=$(busy_ticks); o0=$(own_ticks); t0=$(now_ticks); s0=$(proc_ticks "${WORKER[$k]}")
            # command substitution (not <(...)) so ab is reaped, and its CPU time counted, at once
            line=$(ab_once "$c" "$BENCH_SECONDS" "$BENCH_REQUESTS" "${URL[$k]}")
            busy[$k]=$((busy[$k] + $(busy_ticks) - b0)); own[$k]=$((own[$k] + $(own_ticks) - o0))
            wall[$k]=$((wall[$k] + $(now_ticks) - t0))
            srv[$k]=$((srv[$k] + $(proc_ticks "${WORKER[$k]}") - s0))
            read -r r complete length other non2xx <<<"$line"
            runs[$k]+="$r "
            req[$k]=$((req[$k] + complete)); len[$k]=$((len[$k] + length))
            oth[$k]=$((oth[$k] + other)); n2x[$k]=$((n2x[$k] + non2xx))
        done
    done
    for k in "${CASES[@]}"; do
        local notes=""
        OTHERS[$k:$c]=$(awk -v b="${busy[$k]}" -v o="${own[$k]}" -v t="${wall[$k]}" \
            'BEGIN{ x = (t > 0) ? 100 * (b - o) / t : 0; if (x < 0) x = 0; printf "%.0f", x }')
        RPS[$k:$c]=$(tr ' ' '\n' <<<"${runs[$k]}" | grep . | median)
        # Ticks are 1/CLK_TCK s: over a few thousand requests a run they
        # give the cost per request to within a few percent.
        CPU[$k:$c]=$(awk -v t="${srv[$k]}" -v h="$clk_tck" -v n="${req[$k]}" \
            'BEGIN{ if (n > 0) printf "%.1f", t * 1e6 / h / n; else print "n/a" }')
        RUNS[$k:$c]=${runs[$k]}
        [ "${oth[$k]}" -gt 0 ] && notes+=" FAILED(connect/receive/exception)=${oth[$k]}"
        [ "${len[$k]}" -gt 0 ] && notes+=" size-varied=${len[$k]}"
        [ "${n2x[$k]}" -gt 0 ] && notes+=" NON-2XX=${n2x[$k]}"
        kill -0 "${PID[$k]}" 2>/dev/null || notes+=" SERVER EXITED"
        printf '  c=%-3s %-22s runs: %-30s median %8.0f req/s, %6s us CPU/req  (%s requests; others %s%% CPU)%s\n' \
            "$c" "${NAME[$k]}" "${runs[$k]}" "${RPS[$k:$c]}" "${CPU[$k:$c]}" "${req[$k]}" "${OTHERS[$k:$c]}" "$notes"
    done
}

# Give other work on the machine (a build, a test run) up to BENCH_QUIET_WAIT
# seconds to finish: wait until, over one second, the CPUs were busy for less
# than a fifth of one CPU.
quiet_for=0
for _ in $(seq "$BENCH_QUIET_WAIT"); do
    b0=$(busy_ticks); t0=$(now_ticks); sleep 1
    if [ $((100 * ($(busy_ticks) - b0))) -lt $((20 * ($(now_ticks) - t0))) ]; then break; fi
    quiet_for=$((quiet_for + 1))
done
[ "$quiet_for" -gt 0 ] && log "waited ${quiet_for}s for other work on the machine to calm down"

echo
echo "Load average at start: $(cut -d' ' -f1-3 /proc/loadavg) (other work on this ${ncpu}-CPU machine skews the figures)"
echo "Load: ab, new connection per request, ${BENCH_RUNS} x ${BENCH_SECONDS}s per case taking turns (max ${BENCH_REQUESTS} requests each), ${BENCH_WARMUP}s warm-up;"
if [ ${#srv_pin[@]} -gt 0 ]; then echo "      servers pinned to CPU $((ncpu - 1)), ab to CPU 0."; else echo "      no CPU pinning."; fi
for c in $BENCH_CONC; do
    measure_conc "$c"
done

# ---------------------------------------------------------------- summary --
verdict() { awk -v a="$1" -v op="$2" -v b="$3" 'BEGIN{ ok = (op=="<=") ? (a<=b) : (a>=b); print ok ? "meets" : "MISSES" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b>0) printf "%.2f", a/b; else print "n/a" }'; }

echo
echo "Summary (median req/s, connection per request)"
printf '  %-30s' ""
for c in $BENCH_CONC; do printf '%12s' "c=$c"; done
printf '\n'
row() { # label key
    printf '  %-30s' "$1"
    for c in $BENCH_CONC; do printf '%12.0f' "${RPS[$2:$c]}"; done
    printf '\n'
}
row "nginx, 1 worker, static" nginx
row "quintabelle static" static
row "quintabelle rendered" render
row "rendered bytes served static" renderstatic
echo "Server CPU time per request (us, user + system, over the measured runs)"
cpu_row() { # label key
    printf '  %-30s' "$1"
    for c in $BENCH_CONC; do printf '%12s' "${CPU[$2:$c]}"; done
    printf '\n'
}
cpu_row "nginx worker, static" nginx
cpu_row "quintabelle static" static
cpu_row "quintabelle rendered" render
cpu_row "rendered bytes served static" renderstatic
echo "Goals (CPU per request)"
for c in $BENCH_CONC; do
    s_n=$(ratio "${CPU[static:$c]}" "${CPU[nginx:$c]}")
    r_s=$(ratio "${CPU[render:$c]}" "${CPU[renderstatic:$c]}")
    printf '  c=%-3s static, check included: %6s us vs nginx %6s us = %-5s (goal <= 1.00: %s)\n' \
        "$c" "${CPU[static:$c]}" "${CPU[nginx:$c]}" "$s_n" "$(verdict "${s_n/n\/a/9}" '<=' 1)"
    printf '  c=%-3s rendered: %6s us vs its bytes static %6s us = %-5s (goal <= 2.00: %s)\n' \
        "$c" "${CPU[render:$c]}" "${CPU[renderstatic:$c]}" "$r_s" "$(verdict "${r_s/n\/a/9}" '<=' 2)"
done
busiest=0
for k in "${!OTHERS[@]}"; do [ "${OTHERS[$k]}" -gt "$busiest" ] && busiest=${OTHERS[$k]}; done
if [ "$busiest" -gt 15 ]; then
    echo "  WARNING: other processes used up to ${busiest}% of a CPU during a case; the figures are skewed - rerun on a quiet machine."
fi
status_kb() { awk -v k="$2:" '$1==k{print $2}' "/proc/$1/status" 2>/dev/null || true; }
if kill -0 "$server_pid" 2>/dev/null; then
    printf '  (after the load: quintabelle VmHWM %s kB' "$(status_kb "$server_pid" VmHWM)"
    [ -n "$nginx_worker_pid" ] && printf ', nginx worker VmHWM %s kB' "$(status_kb "$nginx_worker_pid" VmHWM)"
    printf ')\n'
fi

# Clean stop: SIGTERM, and say how long it took.
stop_server() { # label
    local t0 src
    t0=$(date +%s%N)
    kill -0 "$server_pid" 2>/dev/null || { echo "  $1: the server had exited"; return; }
    kill -TERM "$server_pid"
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$server_pid" 2>/dev/null; then
        echo "  $1: server still running 5 s after SIGTERM"
        return
    fi
    wait "$server_pid" 2>/dev/null && src=0 || src=$?
    printf '  %s: server stopped on SIGTERM in %d ms (exit status %s)\n' "$1" $((($(date +%s%N) - t0) / 1000000)) "$src"
}
stop_server "after the load"

# ----------------------------------------------------------------- memory --
# A fresh server: its peak memory after the start and the demo page, then
# after a search (which keeps its index), then after a login to the
# password manager with a save (its key derivation takes 256 MiB at once).
free_port; qport=$FREE_PORT
set_ini HTTP_PORT "$qport"
printf '[PASS]\r\nInitialRootPassword=bench-root\r\n' >>"$ini"
base=http://127.0.0.1:$qport
"$SERVER" --settings "$ini" --instance "bench-mem-$$" --notify console --answer no \
    </dev/null >"$tmp/quintabelle-mem.log" 2>&1 &
server_pid=$!
wait_http "$base/rendered.html" "$server_pid" quintabelle "$tmp/quintabelle-mem.log"
hwm_mib() { awk -v k="$(status_kb "$server_pid" VmHWM)" 'BEGIN{ if (k == "") print "n/a"; else printf "%.2f", k / 1024 }'; }
echo "Peak memory of a fresh server (VmHWM)"
for _ in 1 2 3; do curl -s -o /dev/null --max-time 5 "$base/index.html"; done
start_hwm=$(hwm_mib)
printf '  after the start and the demo page: %5s MiB (goal <= 4.00: %s)\n' "$start_hwm" "$(verdict "${start_hwm/n\/a/999}" '<=' 4)"
# "資料" in the page's code page, a word of every demo text.
curl -s -o /dev/null --max-time 10 "$base/index.html?system=Search&query=%8E%91%97%BF"
printf '  with the search index as well:     %5s MiB\n' "$(hwm_mib)"
login() { # password; prints the session token
    curl -s -D "$tmp/headers" -o /dev/null --max-time 60 --data "system=Pass&mode=login&rootpass=$1" "$base/index.html"
    sed -n 's/^Set-Cookie: acc=\([^;]*\).*/\1/p' "$tmp/headers" | tr -d '\r' | head -n1
}
token=$(login bench-root)
curl -s -o /dev/null --max-time 60 -b "acc=$token" \
    --data "system=Pass&mode=CreateNewItem&ItemName=bench&Dir=00000000&Memo=&Icon=" "$base/index.html"
curl -s -o /dev/null --max-time 60 -b "acc=$token" --data "system=Pass&mode=logoff" "$base/index.html"
token=$(login bench-root)
if [ -n "$token" ] && [ -s "$portal/QuintabelleData/PasswordMgr.log" ]; then
    printf '  with a login and a save as well:   %5s MiB (the store'"'"'s key derivation)\n' "$(hwm_mib)"
else
    echo "  a login to the password manager failed: no figure for it"
fi
stop_server "after the memory figures"

if [ -x build-bench/peer_check ]; then
    printf '  for reference, '
    build-bench/peer_check 20000 || echo "  the same-user check failed to tell this user's own connections"
fi
if grep -qiE 'error|fatal|abort|sanitizer' "$tmp"/quintabelle*.log; then
    echo "  server log lines mentioning errors:"
    grep -iE 'error|fatal|abort|sanitizer' "$tmp"/quintabelle*.log | head -n 10 | sed 's/^/    /'
fi
