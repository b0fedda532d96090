#!/usr/bin/env bash
# Set-up on a fresh Debian 12 machine, as root:
#   tools/setup.sh run    installs what the program needs, builds it and runs it
#   tools/setup.sh test   installs what the tests need, builds and runs every test
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"
if [[ "$mode" != run && "$mode" != test ]]; then
  echo "usage: $0 run|test" >&2
  exit 2
fi

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Build and run-time packages of the program.
packages=(
  build-essential cmake pkg-config
  libsqlite3-dev nlohmann-json3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libgl1-mesa-dri
  libayatana-appindicator3-dev libkeybinder-3.0-dev libnotify-dev
  libgtest-dev libbenchmark-dev libicu-dev
  libx11-dev libxtst-dev
  pulseaudio-utils
  fonts-dejavu-core fonts-symbola fonts-droid-fallback fonts-tlwg-loma-ttf fonts-lohit-deva
)
# What the tests add: a virtual display, a session bus, WebKit's WebDriver, image tools,
# a window manager for the window buttons, and clang-tidy (19: older ones cannot read the records' field tables).
if [[ "$mode" == test ]]; then
  packages+=(xvfb xauth dbus-x11 webkit2gtk-driver imagemagick poppler-utils openbox sqlite3 clang-tidy-19)
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} )); then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The page: its npm packages, pinned by web/package-lock.json.
if [[ -f web/package.json ]]; then
  (cd web && npm ci --no-audit --no-fund)
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

if [[ "$mode" == run ]]; then
  exec build/hourwick "${@:2}"
fi

tools/run-tests.sh
