#!/usr/bin/env bash
# Fills the data of a portal folder ($1) the way a user's portal looks after
# some weeks of use, so the rendered page measures blocks that hold data:
# a day text for every day of this month and next (diary files), 30 ToDo
# entries in the two palettes, and 10 memos. Texts are Shift-JIS, CR LF.
set -euo pipefail
portal=$1
data=$portal/QuintabelleData
mkdir -p "$data/Icon"
cp -a "$(dirname "${BASH_SOURCE[0]}")/../demo/icons/." "$data/Icon/"

sjis() { iconv -f UTF-8 -t CP932; }
text='今日の予定: 打ち合わせ 10:00 <会議室A> & 資料の確認。詳細は http://localhost/notes を参照。'

# One month file: "\r\n" then a section per day, the last without a line end.
month_file() { # year month days
    local y=$1 m=$2 days=$3
    {
        printf '\r\n'
        for ((d = 1; d <= days; d++)); do
            printf '###%02d###\r\n%s\r\n二行目 %d\r\n<--EOM-->' "$d" "$text" "$d"
            if ((d < days)); then printf '\r\n'; fi
        done
    } | sjis >"$data/$(printf '%04d%02d' "$y" "$m").log"
}
y=$(date +%Y); m=$((10#$(date +%m)))
month_file "$y" "$m" 28
if ((m == 12)); then month_file $((y + 1)) 1 28; else month_file "$y" $((m + 1)) 28; fi

# The ToDo store: hash, date, icon, color, table, comment lines, end mark.
icons=(star.png check.png clock.png "")
{
    for ((i = 0; i < 30; i++)); do
        table=WRITE$((i % 2 + 1))
        printf '%08d\r\n26/12/%02d(Tue) 12:%02d:00\r\n%s\r\n77CCFF\r\n%s\r\n' \
            $((10000000 + i)) $((i % 28 + 1)) "$i" "${icons[i % 4]}" "$table"
        printf '%s\r\n項目 %d <b>\r\n<--EOM-->\r\n' "$text" "$i"
    done
} | sjis >"$data/ToDo.log"

for ((i = 1; i <= 10; i++)); do
    printf 'メモ %d\r\n%s\r\n' "$i" "$text" | sjis >"$portal/$(printf 'メモ%02d.txt' "$i" | sjis)"
done
