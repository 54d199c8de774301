#!/usr/bin/env bash
# Installs every Debian package HOF0318 needs to build, run and test.
# Idempotent: packages already present are not fetched again.
set -euo pipefail

PACKAGES=(
  # tool chain
  build-essential cmake ninja-build pkg-config git ccache clang-format clang-tidy
  # Qt 6 and its SQL drivers
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libgl-dev zlib1g-dev
  # databases and drivers
  libsqlite3-dev libpq-dev unixodbc-dev tdsodbc odbc-postgresql postgresql postgresql-client
  mdbtools-dev mdbtools
  # spreadsheet container; the .xlsx writer
  libgsf-1-dev libxlsxwriter-dev
  # Qt's own dialogs and buttons in Traditional Chinese
  qt6-translations-l10n
  # Traditional Chinese fonts for screens and printed reports
  fonts-arphic-ukai fonts-arphic-uming fonts-noto-cjk fontconfig
  # Times New Roman's metrics for the window's dates and headings
  fonts-liberation2
  # headless display, printing and test readers
  xvfb xauth poppler-utils cups-client python3 python3-xlrd libspreadsheet-parseexcel-perl
  libspreadsheet-writeexcel-perl python3-openpyxl libreoffice-calc-nogui
  # the peer workbook writer bench_workbook measures against
  python3-xlwt
  iproute2
  # localedef sources for the zh_TW.Big5 locale the CSV tests compile
  locales
  # the throwaway print server of the printing tests and its PDF printer
  cups printer-driver-cups-pdf
  # the Debian package: its dependency list, checks and the desktop entry test
  dpkg-dev fakeroot lintian desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
