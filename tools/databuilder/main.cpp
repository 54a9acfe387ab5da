// velmora-data [--procedural] <DataDir>: makes the generated files of the data
// tree. Files whose bytes would not change are left alone, so a second run
// writes nothing. Where Debian's data packages are installed the Earth gets
// its colour map, relief and terrain areas from them, its clouds, the Moon,
// Mars, the gas giant and its ring their real maps, and the sky the Bright
// Star Catalogue; --procedural leaves all of that out. Needs no display: Qt
// runs on its "offscreen" platform.
#include "tools/databuilder/BodyMaps.h"
#include "tools/databuilder/CubeCache.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/RealEarth.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool procedural = argc == 3 && std::strcmp(argv[1], "--procedural") == 0;
    if (argc != 2 && !procedural) {
        std::fprintf(stderr, "usage: velmora-data [--procedural] <DataDir>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    OutputFiles out(argv[argc - 1]);
    const BodyMapSources maps = BodyMapSources::installed();
    RingPixels ring;
    if (!procedural) {
        Picture profile;
        std::vector<std::uint8_t> alpha;
        std::string error;
        if (readPictureFile(maps.ringProfile(), profile, &alpha, &error))
            ring = ringFromProfile(profile, alpha);
        else
            std::printf("velmora-data: ring with procedural bands: missing %s (stellarium-data)\n",
                        maps.ringProfile().string().c_str());
    }
    bool ok = buildData(out, &ring);
    if (!procedural) {
        std::string report;
        const RealEarthOutcome earth = buildRealEarth(out, RealEarthSources::installed(), &report);
        std::fprintf(earth == RealEarthOutcome::Failed ? stderr : stdout, "velmora-data: %s\n", report.c_str());
        ok = ok && earth != RealEarthOutcome::Failed;

        std::string bodies;
        const bool built = buildBodyMaps(out, maps, out.directory() / "xml/planets.xml", &bodies);
        if (!bodies.empty())
            std::fprintf(built ? stdout : stderr, "%s\n", bodies.c_str());
        ok = ok && built;
    }
    // Last, when every input is in place: cube pictures cached from other
    // inputs or other code are removed; the next start computes them again.
    std::string cleared;
    for (const std::string& body : refreshCubeCaches(out.directory(), out.directory() / "xml/planets.xml"))
        cleared += (cleared.empty() ? "" : ", ") + body;
    if (!cleared.empty())
        std::printf("velmora-data: cube pictures to compute again (inputs or code changed): %s\n", cleared.c_str());
    const FontLayout font = fontLayout();
    std::printf("velmora-data: %d written, %d unchanged%s\n", out.written, out.unchanged,
                out.failed ? ", some failed" : "");
    std::printf(
        "velmora-data: FONT FILENAME=\"Data/%s\" NUMX=\"%d\" NUMY=\"%d\" CWIDTH=\"%d\" CHEIGHT=\"%d\" CSPACE=\"%d\"\n",
        fontPictureName(), font.columns, font.rows, font.cellWidth, font.cellHeight, font.advance);
    return ok ? 0 : 1;
}
