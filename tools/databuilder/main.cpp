// velmora-data <DataDir>: makes the generated files of the data tree. Files
// whose bytes would not change are left alone, so a second run writes nothing.
// Needs no display: Qt runs on its "offscreen" platform.
#include "tools/databuilder/DataBuilder.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-data <DataDir>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    OutputFiles out(argv[1]);
    const bool ok = buildData(out);
    const FontLayout font = fontLayout();
    std::printf("velmora-data: %d written, %d unchanged%s\n", out.written, out.unchanged,
                out.failed ? ", some failed" : "");
    std::printf("velmora-data: FONT FILENAME=\"Data/%s\" NUMX=\"%d\" NUMY=\"%d\" CWIDTH=\"%d\" CHEIGHT=\"%d\" CSPACE=\"%d\"\n",
                fontPictureName(), font.columns, font.rows, font.cellWidth, font.cellHeight, font.advance);
    return ok ? 0 : 1;
}
