// Building the scene from the configuration, once, on the first frame.
#include "app/Globals.h"
#include "app/LoadingScreen.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "app/StartPoint.h"
#include "objects/MilkshapeModel.h"
#include "scene/C3DCamera.h"
#include "support/CalendarDate.h"
#include "support/XmlFile.h"
#include "system/Starfield.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

QString attribute(const QDomNode& node, const char* name, const char* fallback)
{
    return node.toElement().attribute(name, fallback);
}

} // namespace

void NyGameEngine::loadWorld()
{
    // Loading runs once. The model warning's box and the loading screens let
    // events through, and an expose, the frame timer or an update request
    // would otherwise start a second world on top of this one.
    if (loading || worldLoaded)
        return;
    loading = true;
    struct Done {
        NyGameEngine* engine;
        ~Done() { engine->loading = false; }
    } done{this};

    // One XmlFile for all three files: a file that cannot be read leaves the
    // previous document in place, and the lookups then fall back to defaults.
    XmlFile xml;
    if (xml.openXml(worldFile))
        xml.expectRoot("PARAMS");
    XmlFile::warnLowerCaseNames(xml.root);
    for (QDomElement e = xml.root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        XmlFile::warnLowerCaseNames(e);
    const QDomElement fontElement = xml.findNode("PARAMS:FONT").toElement();
    if (fontElement.isNull())
        qWarning("%s: no PARAMS:FONT: the heads-up text is not drawn", qPrintable(worldFile));
    font.initialise(fontElement);

    const QDomNode playerNode = xml.findNode("PARAMS:PLAYER");
    const QString playerFile = attribute(playerNode, "FILENAME", "none");
    const QString parentName = attribute(playerNode, "PARENT", "none");
    const QString planetList = attribute(xml.findNode("PARAMS:PLANETLIST"), "FILENAME", "none");
    if (planetList == "none")
        qWarning("%s: no PARAMS:PLANETLIST FILENAME: the solar system stays empty", qPrintable(worldFile));
    julianDate = toJulian(readDate(xml.findNode("PARAMS:DATE").toElement()));
    const QString starCatalogue = attribute(xml.findNode("PARAMS:STARS"), "CATALOGUE", "");

    if (playerFile != "none") {
        if (xml.openXml(playerFile))
            xml.expectRoot("MODEL");
        const QDomElement model = xml.findNode("MODEL").toElement();
        XmlFile::warnLowerCaseNames(model);
        const QString dir = attribute(model, "DIR", "Data/Models/");
        const QString file = attribute(model, "FILE", "jet.ms3d");
        double size = XmlFile::number(model, "SIZE", 20.0);
        // The model is scaled to this size: nothing or less would make it vanish
        // or turn inside out, and the camera would sit inside it.
        if (!(size > 0.0) || size > 1e6) {
            XmlFile::warnValue(model, "SIZE", "must be greater than 0 and at most 1000000; keeping 20");
            size = 20.0;
        }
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

    starfield = starCatalogue.isEmpty() ? std::make_unique<Starfield>()
                                        : std::make_unique<Starfield>(starCatalogue.toStdString());

    // Without a planet list there is nothing to open (and "none" is no file).
    if (planetList == "none")
        xml = XmlFile{};
    else if (xml.openXml(planetList))
        xml.expectRoot("SOLARSYSTEM");
    // Between bodies the window answers: it repaints its loading screen, and
    // Escape ends the program without waiting for the rest of the world.
    system.keepLoading = [this] {
        pumpEventsWhileLoading();
        return !quitWhileLoading;
    };
    system.buildFromConfig(xml.findNode("SOLARSYSTEM").toElement(), showLoadingMessage);
    system.keepLoading = nullptr;

    if (mainWindow)
        mainWindow->fillDestinations();

    if (parentName != "none") {
        player->parent = system.findBody(parentName.toStdString());
        if (!player->parent)
            XmlFile::warnValue(playerNode.toElement(), "PARENT", "no body of that name; the jet starts in open space");
    }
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

void NyGameEngine::pumpEventsWhileLoading()
{
    // Only the real window has events to answer; offscreen loading has none.
    if (context && isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
