#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run script need.
# Idempotent: packages already present are skipped, so repeated runs cost a second.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  juce-modules-source libjack-jackd2-dev libsndfile1-dev libogg-dev libmpg123-dev libhwy-dev libcurl4-gnutls-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick python3 openbox
  jackd2 lilv-utils sox desktop-file-utils
  lv2-dev sordi lv2file jalv ecasound libxtst-dev liblilv-dev libexpat1-dev nlohmann-json3-dev
  ardour gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-bad
  fonts-dejavu-core openbox
  dpkg-dev lintian devscripts appstream man-db groff-base bsdextrautils xz-utils
  hicolor-icon-theme gtk-update-icon-cache librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable realtime scheduling; answer once, non-interactively.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
