# The Debian packages the build and the tests need; sourced by the scripts.
TQ_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libmbedtls-dev libpng-dev zlib1g-dev libpixman-1-dev
  locales-all openssl ca-certificates python3
  clang libclang-rt-14-dev
  duktape-dev libduktape207
)

tq_install_packages() {
  local missing=() p
  for p in "${TQ_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
