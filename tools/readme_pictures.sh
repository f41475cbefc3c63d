#!/usr/bin/env bash
# Makes the README's pictures of the wizard (docs/*.png) from the captures
# of the end-to-end roads on GNUstep: run them first, for example
#   ctest --test-dir build -R 'readme_pictures'
# (which runs the two road cases they come from, then checks the pictures
# against them: tools/check_readme_pictures.py).
# A capture is the whole screen of the road's display; each picture is the
# wizard's window cut out of it, with the title bar and border GNUstep
# draws around the content: the menu in the top left corner is blacked out
# and the black screen around trimmed.
#   readme_pictures.sh [CAPTURES [OUT]]   (build/test_output/e2e, docs)
# Needs ImageMagick (in tools/packages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
captures=${1:-build/test_output/e2e}
out=${2:-docs}

# picture NAME ROAD PAGE: the first capture of PAGE in ROAD's folder.
picture() {
  local name=$1 road=$2 page=$3 shot
  shot=$(ls "$captures/$road"/[0-9]*-"$page".png 2>/dev/null | head -1)
  if [ -z "$shot" ]; then
    echo "no capture of $page in $captures/$road" >&2
    return 1
  fi
  convert "$shot" -fill black -draw "rectangle 0,0 220,100" -bordercolor black -border 1 \
    -trim +repage -strip "$out/$name.png"
  echo "$out/$name.png from $shot"
}

mkdir -p "$out"
install=Ui_Road.AcceptAndInstallDownloadsInstallsAndLaunches_gnustep
signin=Ui_SignInRoad.SignsInJoinsAppliesTheSettingsAndLaunchesWithTheViewersToken_gnustep
picture initial-page "$install" initial
picture download-page "$install" download
picture settings-page "$signin" settings
