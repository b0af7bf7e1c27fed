#!/usr/bin/env bash
# Installs what building, running and testing Chronodeck needs on Debian 12:
# Debian packages that are missing (apt-get) and the page's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git curl ca-certificates openssl
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev nlohmann-json3-dev libsecret-1-dev
  libsodium-dev libbrotli-dev libxss-dev libayatana-appindicator3-dev libgtest-dev libgmock-dev
  nodejs npm chromium fonts-inter fonts-jetbrains-mono
  xvfb xauth openbox xdotool x11-utils dbus dbus-x11 gnome-keyring libsecret-tools
  webkit2gtk-driver minisign libdbusmenu-tools metacity
)

missing=()
for p in "${packages[@]}"; do
  # nodejs/npm may come from elsewhere (nvm, NodeSource): a working node and npm are enough.
  if [[ $p == nodejs && -x "$(command -v node)" ]] || [[ $p == npm && -x "$(command -v npm)" ]]; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if ((node_major < 20)); then
  echo "Node.js 20 or newer is needed for the page build (found $(node --version 2>/dev/null || echo none))." >&2
  echo "Debian 12's own nodejs is 18; install Node.js 20 (for example from NodeSource) and run again." >&2
  exit 1
fi

if [[ ! -x node_modules/.bin/vite || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
