#!/usr/bin/env bash
# Copies the embedded fallback fonts and their licences from Debian's packages: the glyphs the
# main font (Liberation Sans) lacks, for Chinese and Japanese (fonts-droid-fallback), Korean
# (fonts-nanum: the fallback above has no Hangul syllables) and Arabic, Hebrew and Devanagari
# (fonts-noto-core), each file unchanged.
set -euo pipefail
source "$(dirname "$0")/common.sh"

orv_work_dir
orv_extract_package fonts-droid-fallback 1:6.0.1r16-1.1
orv_extract_package fonts-noto-core 20201225-1
orv_extract_package fonts-nanum 20200506-1
root="$ORV_WORK_DIR/root"
fonts="$ORV_RESOURCES_DIR/fonts"
# file in the package, its sha256 (the committed file's)
while read -r file sum; do
  orv_check_sha256 "$root/$file" "$sum"
  install -m 644 "$root/$file" "$fonts/$(basename "$file")"
done <<'LIST'
usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf acb6440a713d880a13a21b468ba7cd43f5a2b2934972e51be791c880730777b8
usr/share/fonts/truetype/nanum/NanumSquareR.ttf 5a51deae5237435d9a0bc0cc6cc30619a914b29801f895698cfdacadcad06e94
usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf 504d7407d86875acf7d04dfaa0fd7524d0b8797723bc4aa18022f29db25b0b6e
usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf 436900d5ad77d33e4234247f3076eaecd25b92b9bea0519514f684140e3566a7
usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf 79a470365ccb210fa3c7d8d8ff2e005ef9d983cfd067f735a0caf7e15070ca9f
LIST
cp "$root/usr/share/doc/fonts-droid-fallback/copyright" "$fonts/LICENSE-DroidSansFallback.txt"
cp "$root/usr/share/doc/fonts-noto-core/copyright" "$fonts/LICENSE-NotoSans.txt"
cp "$root/usr/share/doc/fonts-nanum/copyright" "$fonts/LICENSE-NanumSquare.txt"
echo "wrote the fallback fonts and their licences to $fonts"
