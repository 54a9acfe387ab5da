#!/bin/bash
# Other programs use the UTM conversions two ways: looked up by name in the
# program itself, or through the installed libvelmora-utm and its header.
set -euo pipefail
program="$1"
build="$(dirname "$program")"

symbols=(
  _ZN8utmTools9utmforintEdddl _ZN8utmTools6utmforEddPdS0_ _ZN8utmTools14utmfor_degreesEddPdS0_
  _ZN8utmTools9utminvintEdddl _ZN8utmTools6utminvEddPdS0_ _ZN8utmTools14utminv_degreesEddPdS0_
  _ZN8utmToolsaSERKS_
)
exported="$(nm -D --defined-only "$program")"
for s in "${symbols[@]}"; do
  grep -q " T $s\$" <<<"$exported" || { echo "program does not export $s"; exit 1; }
done

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
test -f "$prefix/include/velmora/utmTools.h" || { echo "header not installed"; exit 1; }
lib="$(find "$prefix" -name 'libvelmora-utm.so' | head -n1)"
test -n "$lib" || { echo "library not installed"; exit 1; }

cat > "$prefix/use.cpp" <<'CPP'
#include <velmora/utmTools.h>
#include <cmath>
#include <cstdio>
int main() {
    if (utmTools::utminvint(6378206.4, 6356583.8, 0.9996, 13) != 0) return 2;
    double lon = 0, lat = 0;
    if (utmTools::utminv_degrees(500000.0, 0.0, &lon, &lat) != 0) return 3;
    std::printf("%.9f %.9f\n", lon, lat);
    return std::fabs(lon + 105.0) < 1e-9 && std::fabs(lat) < 1e-9 ? 0 : 4;
}
CPP
g++ -std=c++17 -I"$prefix/include" "$prefix/use.cpp" -L"$(dirname "$lib")" -lvelmora-utm -o "$prefix/use"
LD_LIBRARY_PATH="$(dirname "$lib")" "$prefix/use"
