#!/usr/bin/env bash
# Draws the program's bitmaps with ImageMagick (each picture at four times its size, then scaled
# down smoothly): 182.png the main toolbar's buttons (16 x 15 each, in the order of the buttons),
# 160.png and 173.png the buttons of a journal's and of a form's toolbar, 174.png the reminders
# journal's, 179.png the sort mark,
# 164.png the pictures of the group tree (16 x 16, closed and open in pairs), 230.png the row
# pictures of record lists and the service journal (30 x 16), icon182.png, icon181.png,
# icon233.png, icon247.png and icon248.png the kinds of a service card's line (32 x 32), and
# ../lamp.gif of the hint page.
# The PNG files are kept in the repository; run this only to change the artwork.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# draw NAME WIDTH HEIGHT MVG...: one picture at 4x, transparent background.
draw() {
    local name=$1 width=$2 height=$3
    shift 3
    convert -size $((width * 4))x$((height * 4)) xc:none -stroke none "$@" \
        -filter Lanczos -resize "${width}x${height}!" "$tmp/$name.png"
}

sheet() {  # a white sheet with a grey border, at x offset $1
    echo "-fill white -stroke '#5a5a5a' -strokewidth 3 -draw \"polygon $(($1+8)),4 $(($1+40)),4 $(($1+52)),16 $(($1+52)),58 $(($1+8)),58\""
}

# --- main toolbar (182): 14 buttons of 16 x 15 ---
T=(16 15)
draw t00 "${T[@]}" -fill white -stroke '#6b4a5a' -strokewidth 3 -draw 'roundrectangle 4,6 48,54 5,5' \
    -fill '#c2487a' -stroke none -draw 'rectangle 6,8 46,18' \
    -fill '#2f9e44' -draw 'rectangle 38,30 46,58' -draw 'rectangle 28,40 56,48'
draw t01 "${T[@]}" -fill '#2f6fc2' -draw 'circle 32,18 32,5' -draw 'roundrectangle 10,33 54,60 12,12'
draw t02 "${T[@]}" -fill '#2f9e44' -draw 'circle 32,18 32,5' -draw 'roundrectangle 10,33 54,60 12,12' \
    -fill white -draw 'polygon 28,34 36,34 34,50 30,50'
draw t03 "${T[@]}" -fill '#d9822b' -draw 'roundrectangle 18,20 46,58 6,6' -draw 'rectangle 26,8 38,20' \
    -fill '#7a4a1a' -draw 'rectangle 24,4 40,10' -fill '#ffe0b0' -draw 'rectangle 22,32 42,44'
draw t04 "${T[@]}" -fill '#8b5a2b' -draw 'roundrectangle 6,4 56,58 4,4' -fill white -draw 'rectangle 14,10 52,52' \
    -stroke '#8b5a2b' -strokewidth 3 -draw 'line 20,20 46,20' -draw 'line 20,30 46,30' -draw 'line 20,40 40,40'
draw t05 "${T[@]}" -fill '#e0a800' -draw 'path "M 14,46 L 18,40 L 18,24 C 18,8 46,8 46,24 L 46,40 L 50,46 Z"' \
    -fill '#a06f00' -draw 'circle 32,52 32,46' -draw 'rectangle 29,2 35,8'
draw t06 "${T[@]}" -fill '#c68c42' -draw 'rectangle 4,22 30,50' -stroke '#7a5520' -strokewidth 2 -draw 'line 4,30 30,30' \
    -stroke none -fill '#138a8a' -draw 'polygon 32,28 46,28 46,18 60,36 46,54 46,44 32,44'
draw t07 "${T[@]}" -fill '#d9a520' -draw 'polygon 4,14 22,14 28,20 58,20 58,56 4,56' \
    -fill white -stroke '#7a7a7a' -strokewidth 2 -draw 'rectangle 14,6 46,30' \
    -stroke none -fill '#f2c641' -draw 'polygon 4,26 58,26 58,56 4,56'
draw t08 "${T[@]}" -fill '#2f5fa8' -draw 'roundrectangle 8,4 52,58 4,4' -fill '#dfe8f5' -draw 'rectangle 46,8 56,56' \
    -fill '#f2c641' -draw 'rectangle 18,14 42,22'
eval draw t09 "${T[@]}" "$(sheet 2)" -stroke none -fill "'#c2487a'" -draw "'rectangle 16,38 22,52'" \
    -fill "'#2f6fc2'" -draw "'rectangle 26,26 32,52'" -fill "'#2f9e44'" -draw "'rectangle 36,32 42,52'"
draw t10 "${T[@]}" -fill none -stroke '#2f9e44' -strokewidth 8 -draw 'arc 10,10 54,54 200,500' \
    -stroke none -fill '#2f9e44' -draw 'polygon 46,2 60,22 38,24'
eval draw t11 "${T[@]}" "$(sheet 0)" -stroke none -fill "'#e0a800'" -draw "'polygon 26,50 52,14 60,20 34,56 24,58'" \
    -fill "'#7a5520'" -draw "'polygon 24,58 26,50 34,56'"
eval draw t12 "${T[@]}" "$(sheet 8)" "$(sheet -6)" -stroke "'#7a7a7a'" -strokewidth 3 -draw "'line 10,24 36,24'" -draw "'line 10,34 36,34'"
eval draw t13 "${T[@]}" "$(sheet -4)" -stroke none -fill "'#2f6fc2'" -draw "'circle 42,42 42,22'" \
    -fill white -draw "'circle 42,42 42,26'" -stroke "'#2f6fc2'" -strokewidth 4 -draw "'line 42,42 42,30'" -draw "'line 42,42 50,46'"
convert "$tmp"/t{00,01,02,03,04,05,06,07,08,09,10,11,12,13}.png +append 182.png

# --- the record toolbars: 160 a journal's, 173 a form's; 16 x 15 each, in the order of their
# buttons. Pictures both toolbars show are drawn once.
floppy() {  # the save disk; $1 the picture's name, then its box: left, top, right, bottom
    local name=$1 l=$2 t=$3 r=$4 b=$5
    local w=$((r - l)) h=$((b - t))
    echo "-fill '#2f6fc2' -stroke '#1f4f92' -strokewidth 2 -draw \"roundrectangle $l,$t $r,$b 4,4\"" \
        "-stroke none -fill white -draw \"rectangle $((l + w / 6)),$((t + 3)) $((r - w / 6)),$((t + h * 2 / 5))\"" \
        "-fill '#1f4f92' -draw \"rectangle $((l + w / 4)),$((b - h * 2 / 5)) $((r - w / 4)),$((b - 1))\"" \
        "-fill white -draw \"rectangle $((l + w / 2 + 2)),$((b - h / 3)) $((l + w / 2 + w / 8 + 2)),$((b - 4))\""
}
plus() {  # a green plus centred at $1,$2
    echo "-stroke none -fill '#2f9e44' -draw \"rectangle $(($1 - 4)),$(($2 - 13)) $(($1 + 4)),$(($2 + 13))\"" \
        "-draw \"rectangle $(($1 - 13)),$(($2 - 4)) $(($1 + 13)),$(($2 + 4))\""
}
cross() {  # a red cross over the box $1,$2 $3,$4
    echo "-fill none -stroke '#c0392b' -strokewidth 9 -draw \"line $1,$2 $3,$4\" -draw \"line $3,$2 $1,$4\""
}
draw k_first "${T[@]}" -fill '#2f6fc2' -draw 'rectangle 8,8 15,52' -draw 'polygon 56,8 56,52 20,30'
draw k_prev "${T[@]}" -fill '#2f6fc2' -draw 'polygon 48,8 48,52 14,30'
draw k_next "${T[@]}" -fill '#2f6fc2' -draw 'polygon 16,8 16,52 50,30'
draw k_last "${T[@]}" -fill '#2f6fc2' -draw 'polygon 8,8 8,52 44,30' -draw 'rectangle 49,8 56,52'
eval draw k_new "${T[@]}" "$(sheet 0)" "$(plus 44 42)"
eval draw k_altnew "${T[@]}" -fill "'#dfe8f5'" -stroke "'#5a5a5a'" -strokewidth 2 -draw "'rectangle 4,6 50,20'" \
    -draw "'rectangle 4,24 50,38'" "$(plus 44 44)"
eval draw k_delete "${T[@]}" "$(cross 12 10 52 50)"
eval draw k_save "${T[@]}" "$(floppy k_save 6 4 58 56)"
draw k_cancel "${T[@]}" -fill none -stroke '#d9822b' -strokewidth 8 -draw 'path "M 18,24 C 40,14 58,24 52,50"' \
    -stroke none -fill '#d9822b' -draw 'polygon 2,26 24,8 26,40'
draw k_refresh "${T[@]}" -fill none -stroke '#2f9e44' -strokewidth 8 -draw 'arc 10,10 54,54 200,500' \
    -stroke none -fill '#2f9e44' -draw 'polygon 46,2 60,22 38,24'
draw k_savepos "${T[@]}" -fill white -stroke '#5a5a5a' -strokewidth 3 -draw 'rectangle 4,8 54,54' \
    -stroke none -fill '#2f6fc2' -draw 'rectangle 6,10 52,20' \
    -fill none -stroke '#7a7a7a' -strokewidth 3 -draw 'line 44,40 36,56' -stroke none -fill '#c0392b' -draw 'circle 46,36 46,28'
eval draw f_saveclose "${T[@]}" "$(floppy f_saveclose 2 2 44 46)" -stroke white -strokewidth 2 -fill "'#d9822b'" \
    -draw "'polygon 30,38 44,38 44,28 62,45 44,62 44,52 30,52'"
eval draw f_savenew "${T[@]}" "$(floppy f_savenew 2 2 40 40)" -fill white -stroke "'#5a5a5a'" -strokewidth 3 \
    -draw "'polygon 28,22 48,22 60,34 60,62 28,62'" -stroke none -fill "'#2f9e44'" \
    -draw "'rectangle 41,34 47,58'" -draw "'rectangle 32,43 56,49'"
eval draw f_deldoc "${T[@]}" "$(sheet 0)" "$(cross 14 18 50 54)"
eval draw k_edit "${T[@]}" "$(sheet 0)" -stroke none -fill "'#e0a800'" -draw "'polygon 26,50 52,14 60,20 34,56 24,58'" \
    -fill "'#7a5520'" -draw "'polygon 24,58 26,50 34,56'"
convert "$tmp"/k_{first,prev,next,last,new,delete,save,cancel,refresh,savepos}.png +append 160.png
convert "$tmp"/f_{saveclose,savenew,deldoc}.png "$tmp"/k_{new,altnew,save,cancel,delete,savepos}.png +append 173.png
convert "$tmp"/k_{first,prev,next,last,new,edit,delete,refresh}.png +append 174.png

# --- the products window's toolbar (131): the journal's record buttons, the stock balance, the
# three group buttons, the price list, the price tags, the stocktaking list, the price formation
# and the saved position; 16 x 15 each.
pfolder() { echo "-fill '#c9951c' -draw 'polygon 2,12 20,12 26,18 50,18 50,50 2,50' -fill '#f2c641' -draw 'rectangle 2,24 50,50'"; }
draw p_stock "${T[@]}" -fill '#c68c42' -draw 'rectangle 4,30 30,58' -draw 'rectangle 34,30 60,58' -draw 'rectangle 18,4 46,28' \
    -stroke '#7a5520' -strokewidth 2 -draw 'line 4,38 30,38' -draw 'line 34,38 60,38' -draw 'line 18,12 46,12'
eval draw p_groupnew "${T[@]}" "$(pfolder)" "$(plus 46 44)"
eval draw p_groupedit "${T[@]}" "$(pfolder)" -stroke none -fill "'#2f6fc2'" -draw "'polygon 30,56 54,24 62,30 38,62 28,62'"
eval draw p_groupdel "${T[@]}" "$(pfolder)" "$(cross 32 30 60 58)"
eval draw p_pricelist "${T[@]}" "$(sheet 2)" -stroke "'#7a7a7a'" -strokewidth 3 -draw "'line 16,22 46,22'" -draw "'line 16,32 46,32'" \
    -draw "'line 16,42 46,42'" -stroke none -fill "'#2f9e44'" -draw "'rectangle 38,46 48,54'"
draw p_pricetags "${T[@]}" -fill '#e0a800' -draw 'polygon 4,30 26,6 58,6 58,38 34,60' -fill white -draw 'circle 46,18 46,13'
eval draw p_stocktaking "${T[@]}" "$(sheet 2)" -fill none -stroke "'#2f9e44'" -strokewidth 5 -draw "'polyline 14,26 20,32 30,18'" \
    -draw "'polyline 14,46 20,52 30,38'" -stroke "'#7a7a7a'" -strokewidth 3 -draw "'line 34,26 46,26'" -draw "'line 34,46 46,46'"
draw p_priceform "${T[@]}" -fill none -stroke '#c2487a' -strokewidth 6 -draw 'circle 18,18 18,10' -draw 'circle 46,46 46,38' \
    -draw 'line 50,8 14,56'
convert "$tmp"/k_{first,prev,next,last,new,save,cancel,delete,refresh,altnew}.png "$tmp"/p_{stock,groupnew,groupedit,groupdel}.png \
    "$tmp"/p_{pricelist,pricetags,stocktaking,priceform}.png "$tmp"/k_savepos.png +append 131.png

# --- the sort mark of a list's header (179): 16 x 8, ascending then descending ---
M=(16 8)
draw m0 "${M[@]}" -fill '#4a4a4a' -draw 'polygon 20,26 44,26 32,6'
draw m1 "${M[@]}" -fill '#4a4a4a' -draw 'polygon 20,6 44,6 32,26'
convert "$tmp"/m{0,1}.png +append PNG32:179.png

# --- group tree (164): 16 x 16, closed and open in pairs ---
G=(16 16)
folder_closed() { draw "$1" "${G[@]}" -fill "$2" -draw 'polygon 4,14 24,14 30,20 60,20 60,56 4,56' -fill "$3" -draw 'rectangle 4,26 60,56'; }
folder_open() { draw "$1" "${G[@]}" -fill "$2" -draw 'polygon 4,14 24,14 30,20 52,20 52,30 4,30 4,56' -fill "$3" -draw 'polygon 12,30 62,30 52,56 2,56'; }
folder_closed g0 '#c9951c' '#f2c641'; folder_open g1 '#c9951c' '#f7d872'
folder_closed g2 '#a8326a' '#e0679f'; folder_open g3 '#a8326a' '#ec96bd'
folder_closed g4 '#5a5a5a' '#a0a0a0'; folder_open g5 '#5a5a5a' '#c8c8c8'
draw g6 "${G[@]}" -fill '#2f6fc2' -draw 'polygon 6,8 58,8 38,32 38,54 26,60 26,32'
draw g7 "${G[@]}" -fill '#6f9fe0' -draw 'polygon 6,8 58,8 38,32 38,54 26,60 26,32'
convert "$tmp"/g{0,1,2,3,4,5,6,7}.png +append 164.png

# --- row pictures (230): 30 x 16 ---
R=(30 16)
draw r0 "${R[@]}" -fill '#d9822b' -draw 'roundrectangle 48,20 72,60 5,5' -draw 'rectangle 54,8 66,20' -fill '#7a4a1a' -draw 'rectangle 52,4 68,10'
draw r1 "${R[@]}" -fill none -stroke '#a8326a' -strokewidth 5 -draw 'circle 48,46 48,36' -draw 'circle 72,46 72,36' \
    -draw 'line 52,38 74,4' -draw 'line 68,38 46,4'
draw r2 "${R[@]}" -fill '#c68c42' -draw 'rectangle 40,20 80,56' -stroke '#7a5520' -strokewidth 3 -draw 'line 40,30 80,30' -draw 'line 60,20 60,56'
draw r3 "${R[@]}" -fill '#2f6fc2' -draw 'roundrectangle 36,14 84,52 6,6' -fill white -draw 'rectangle 42,22 78,28'
draw r4 "${R[@]}" -fill none -stroke '#c0392b' -strokewidth 6 -draw 'circle 46,18 46,10' -draw 'circle 74,46 74,38' -draw 'line 76,8 44,56'
draw r5 "${R[@]}" -fill '#e0a800' -draw 'polygon 60,4 68,24 90,24 72,38 80,60 60,46 40,60 48,38 30,24 52,24'
draw r6 "${R[@]}" -fill '#6b6b6b' -draw 'polygon 40,48 62,26 58,16 66,6 76,8 70,16 74,22 82,16 84,26 74,34 64,32 44,54'
draw r7 "${R[@]}" -fill '#7aa85a' -draw 'ellipse 60,36 22,20 0,360' -fill '#4a7a2a' -draw 'rectangle 58,8 62,22'
draw r8 "${R[@]}" -fill '#c2487a' -draw 'rectangle 36,24 84,60' -fill '#f2c641' -draw 'rectangle 56,24 64,60' -draw 'rectangle 36,36 84,44' \
    -fill '#c2487a' -draw 'rectangle 32,16 88,26'
draw r9 "${R[@]}" -fill '#2f9e44' -draw 'roundrectangle 36,14 84,54 6,6' -fill white -draw 'circle 60,34 60,24' -fill '#2f9e44' -draw 'rectangle 58,26 62,42'
convert "$tmp"/r{0,1,2,3,4,5,6,7,8,9}.png +append 230.png

# --- the kinds of a service card's line: 32 x 32, each its own file (icon<id>.png): 182 goods,
# 181 service, 233 material, 247 certificate or deposit, 248 correction line ---
I=(32 32)
draw icon182 "${I[@]}" -fill '#d9822b' -draw 'roundrectangle 34,44 94,120 10,10' -draw 'rectangle 50,20 78,46' \
    -fill '#7a4a1a' -draw 'rectangle 44,8 84,24' -fill '#ffe0b0' -draw 'rectangle 44,64 84,98'
draw icon181 "${I[@]}" -fill none -stroke '#a8326a' -strokewidth 10 -draw 'circle 38,96 38,76' -draw 'circle 90,96 90,76' \
    -draw 'line 46,78 94,8' -draw 'line 82,78 34,8'
draw icon233 "${I[@]}" -fill '#c68c42' -draw 'rectangle 14,36 114,114' -stroke '#7a5520' -strokewidth 6 \
    -draw 'line 14,58 114,58' -draw 'line 64,36 64,114'
draw icon247 "${I[@]}" -fill '#c2487a' -draw 'rectangle 18,56 110,118' -draw 'rectangle 10,36 118,58' \
    -fill '#f2c641' -draw 'rectangle 56,36 72,118' -fill none -stroke '#f2c641' -strokewidth 8 \
    -draw 'ellipse 46,26 16,10 0,360' -draw 'ellipse 82,26 16,10 0,360'
draw icon248 "${I[@]}" -fill '#6b6b6b' -draw 'polygon 10,100 60,52 52,30 72,10 98,14 82,32 92,44 112,30 118,54 92,70 68,64 20,112'
for icon in icon182 icon181 icon233 icon247 icon248; do convert "$tmp/$icon.png" PNG32:$icon.png; done

# --- the hint page's lamp ---
convert -size 64x64 xc:none -fill '#f2c641' -draw 'circle 32,24 32,4' -draw 'polygon 20,34 44,34 40,46 24,46' \
    -fill '#7a7a7a' -draw 'rectangle 24,46 40,58' -fill '#fff3b0' -draw 'circle 26,18 26,12' \
    -filter Lanczos -resize 24x24 -background white -flatten ../lamp.gif
