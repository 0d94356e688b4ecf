#!/usr/bin/env bash
# Installs the Debian packages Quorvin needs to build, test and run; does nothing when all are present.
# Extra package names as arguments are installed too (the fuzzing and sanitizer scripts name theirs).
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite
    libqt6sql6-psql postgresql # a school on a database server; the tests start a throwaway one
    libzip-dev libcurl4-openssl-dev libsodium-dev libical-dev
    libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
    xvfb xauth
    poppler-utils # tests read exported PDFs back with pdftotext
    python3-aiosmtpd openssl # mail tests: a real SMTP server on loopback, its STARTTLS certificate
    xdg-utils # xdg-email: the "system mail" path opens the desktop's mail program
    fonts-dejavu-core # the fonts the starter report templates name
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
