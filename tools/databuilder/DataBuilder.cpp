/*
 * Writes each generated data file through one OutputFiles in a fixed order, encoding every picture
 * in the format its file name names. The only failure noted here is a missing font; failed writes
 * are counted by OutputFiles.
 */
#include "tools/databuilder/DataBuilder.h"

#include "objects/Ms3dWriter.h"
#include "tools/databuilder/BlendMasks.h"
#include "tools/databuilder/Caustics.h"
#include "tools/databuilder/JetModel.h"
#include "tools/databuilder/ObjectPictures.h"
#include "tools/databuilder/RingPicture.h"

#include <cstdio>

FontLayout fontLayout()
{
    return FontLayout{};
}

const char* fontPictureName()
{
    return "font.bmp";
}

bool buildData(OutputFiles& out, const RingPixels* ring)
{
    bool ok = true;

    std::string error = "no font file found";
    Picture font;
    // Candidates are tried in order until one renders; error keeps the last failure's message, or
    // the default one when the list is empty.
    for (const char* const* file = fontCandidates(); *file && font.pixels.empty(); ++file)
        font = makeFontPicture(*file, fontLayout(), &error);
    if (font.pixels.empty()) {
        std::fprintf(stderr, "velmora-data: %s\n", error.c_str());
        ok = false;
    } else {
        out.put(fontPictureName(), encodeBmp(font));
    }

    out.put("black.bmp", encodeBmp(Picture(64, 64, 3)));

    char name[64];
    for (int mask = 0; mask < 16; ++mask) {
        // One mask picture for each 4-bit value, blend00 ... blend15.
        std::snprintf(name, sizeof name, "blend/blend%02d.bmp", mask);
        out.put(name, encodeBmp(makeBlendPicture(mask)));
    }

    for (int frame = 0; frame < kCausticFrames; ++frame) {
        std::snprintf(name, sizeof name, "Water/caust%02d.bw", frame);
        out.put(name, encodeSgiRle(makeCausticFrame(frame)));
    }

    Ms3dWriteOptions options;
    options.groupNames = jetGroupNames();
    options.materialNames = jetMaterialNames();
    out.put("Models/jet.ms3d", writeMs3d(makeJetModel(), options));
    for (const JetSkin& skin : makeJetSkins())
        out.put("Models/" + skin.fileName, encodeBmp(skin.picture));

    for (const ObjectPicture& object : makeObjectPictures())
        out.put(object.fileName, encodeBmp(object.picture));

    // A ring of zero width counts as absent, and the procedural one is used instead.
    out.put("Textures/ring.tga", encodeTga32(ring && ring->width > 0 ? *ring : makeRingPixels()));

    // Fails when the font failed or any put failed, though every other file is still written.
    return ok && out.failed == 0;
}
