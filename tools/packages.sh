# The Debian packages the build and the tests need; sourced by the scripts.
# An entry "name=version" pins that version.
TQ_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libmbedtls-dev libpng-dev zlib1g-dev libpixman-1-dev
  locales-all openssl ca-certificates python3 curl
  # The end-to-end stage elevates the helper of a user's wizard through sudo.
  sudo
  clang libclang-rt-14-dev
  duktape-dev libduktape207
  # Objective-C++ on GNUstep: the compiler, Foundation and AppKit, and the
  # X11 back-end that AppKit loads at run time (no package depends on it).
  gobjc++ libgnustep-gui-dev gnustep-back0.29
  # The display the user-interface tests run on and their synthetic input;
  # the X-Resource client library tells which process made a window.
  xvfb xdotool libxres-dev
  # The end-to-end roads on GNUstep: the display's cookie and screenshots.
  xauth imagemagick
  # Drawing the wizard's images (libs/tqSetup/resources/images/make_images.py;
  # its PNGs are committed, so only a change to the drawings needs it).
  python3-cairo
  # The one font, at a fixed version, so that text measures the same on
  # every machine.
  fonts-dejavu-core=2.37-6
)

tq_install_packages() {
  local missing=() p name version
  for p in "${TQ_PACKAGES[@]}"; do
    name=${p%%=*}
    version=
    [ "$name" = "$p" ] || version=${p#*=}
    if [ -n "$version" ]; then
      [ "$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null)" = \
        "install ok installed $version" ] || missing+=("$p")
    else
      dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --allow-downgrades "${missing[@]}"
}
