// Building the scene from the configuration, once, on the first frame.
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "app/StartPoint.h"
#include "objects/MilkshapeModel.h"
#include "scene/C3DCamera.h"
#include "support/CalendarDate.h"
#include "support/XmlFile.h"
#include "system/Starfield.h"

#include <QMessageBox>

namespace {

QString attribute(const QDomNode& node, const char* name, const char* fallback) {
    return node.toElement().attribute(name, fallback);
}

} // namespace

void NyGameEngine::loadWorld() {
    // One XmlFile for all three files: a file that cannot be read leaves the
    // previous document in place, and the lookups then fall back to defaults.
    XmlFile xml;
    xml.openXml(worldFile);
    font.initialise(xml.findNode("PARAMS:FONT").toElement());

    const QDomNode playerNode = xml.findNode("PARAMS:PLAYER");
    const QString playerFile = attribute(playerNode, "FILENAME", "none");
    const QString parentName = attribute(playerNode, "PARENT", "none");
    const QString planetList = attribute(xml.findNode("PARAMS:PLANETLIST"), "FILENAME", "none");
    julianDate = toJulian(readDate(xml.findNode("PARAMS:DATE").toElement()));

    if (playerFile != "none") {
        xml.openXml(playerFile);
        const QDomNode model = xml.findNode("MODEL");
        const QString dir = attribute(model, "DIR", "Data/Models/");
        const QString file = attribute(model, "FILE", "jet.ms3d");
        const double size = attribute(model, "SIZE", "20.0").toDouble();
        auto aircraft = std::make_unique<MilkshapeModel>();
        if (!aircraft->load(dir.toStdString(), file.toStdString())) {
            if (reportInvalidModel)
                reportInvalidModel();
            else
                QMessageBox::warning(nullptr, "Warning", "No valid ms3d model!!!", QMessageBox::Ok);
        }
        aircraft->setSize(double(float(size)));
        player = std::move(aircraft);
    } else {
        player = std::make_unique<C3DObject>();
    }

    starfield = std::make_unique<Starfield>();

    xml.openXml(planetList);
    system.buildFromConfig(xml.findNode("SOLARSYSTEM").toElement());

    if (mainWindow)
        mainWindow->fillDestinations();

    if (parentName != "none")
        player->parent = system.findBody(parentName.toStdString());
    if (player->parent)
        placeAtStart(*player, *player->parent, readStartPoint(playerNode.toElement()));
    else
        player->position = Vector3d(0.0, 0.0, 1000000000.0);
    player->speed = 0.0;
    player->acceleration = 1000.0;

    camera = std::make_unique<C3DCamera>();
    camera->parent = player.get();
    camera->position = Vector3d(0.0, 0.0, 2.0 * player->boundingRadius);
    camera->boundingRadius = 1.0;
    camera->speed = 0.0;
    camera->acceleration = 1.0;

    worldLoaded = true;
}
