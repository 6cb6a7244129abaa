#!/bin/sh
# Whole-process comparison of `tarnel-cli info` with srec_info (srecord) on an
# 8 MiB image written by srec_cat as S2 records of 32 data bytes (CR LF),
# plain and enciphered. Needs a built tree (tarnel-cli, firmware-encipher),
# srecord and hyperfine.
#   bench/compare-srecord.sh [BUILD_DIR]      (default: build)
set -eu

build=${1:-build}
cli=$build/cli/tarnel-cli
encipher=$build/bench/firmware-encipher
for tool in "$cli" "$encipher"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree first (cmake --build $build)" >&2; exit 2; }
done
for tool in srec_cat srec_info hyperfine; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
srec_cat -generate 0 0x800000 -repeat-string 'Kora firmware bench 0123456789 ABCDEF (c) Tarnel. ' \
    -o "$work/fw.mot" -motorola -address-length=3 -output-block-size=32 -crlf
"$encipher" "$work/fw.mot" "$work/fw.moc"
size=$(stat -c %s "$work/fw.mot")
echo "input: $size bytes, $(wc -l <"$work/fw.mot") lines"

hyperfine --warmup 3 --runs 20 --style basic --export-json "$work/times.json" \
    -n srec_info "srec_info $work/fw.mot" \
    -n 'tarnel-cli info .mot' "$cli info $work/fw.mot" \
    -n 'tarnel-cli info .moc' "$cli info $work/fw.moc" >/dev/null

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
# The median of the runs: robust against the odd run disturbed by other load.
median() { sed -n "/\"command\": \"$1\"/,/\"median\"/p" "$work/times.json" | sed -n 's/.*"median": \([0-9.e-]*\).*/\1/p'; }

srec=$(median srec_info)
mot=$(median 'tarnel-cli info .mot')
moc=$(median 'tarnel-cli info .moc')
rss_srec=$(peak srec_info "$work/fw.mot")
rss_mot=$(peak "$cli" info "$work/fw.mot")
rss_moc=$(peak "$cli" info "$work/fw.moc")

awk -v s="$srec" -v p="$mot" -v c="$moc" -v size="$size" \
    -v rs="$rss_srec" -v rp="$rss_mot" -v rc="$rss_moc" 'BEGIN {
    printf "%-22s %10s %12s\n", "command", "median ms", "peak RSS KB"
    printf "%-22s %10.1f %12d\n", "srec_info", s * 1000, rs
    printf "%-22s %10.1f %12d\n", "tarnel-cli info .mot", p * 1000, rp
    printf "%-22s %10.1f %12d\n", "tarnel-cli info .moc", c * 1000, rc
    printf "plain / srec_info      %.2f (target <= 0.50)\n", p / s
    printf "enciphered / plain     %.2f (target <= 1.30)\n", c / p
    printf "peak RSS / file size   %.2f (target <= 3.00)\n", rc * 1024 / size
    ok = (p / s <= 0.5) && (c / p <= 1.3) && (rc * 1024 / size <= 3) && (rp * 1024 / size <= 3)
    print ok ? "all targets met" : "TARGET MISSED"
    exit ok ? 0 : 1
}'
