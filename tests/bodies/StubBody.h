#pragma once
// The smallest concrete body: every surface slot answers trivially. For tests
// of what LODObject and the solar system do on their own.
#include "bodies/LODObject.h"

#include <QDomElement>

class StubBody : public LODObject {
public:
    void readConfig(const QDomElement&) override { }
    SurfaceCell positionToCell(double, double, double) const override { return {}; }
    Vector3d cellToPosition(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double) const override
    {
        return {};
    }
    Vector3d cellNormal(std::int32_t, std::int32_t, std::int32_t, std::int32_t) const override { return {}; }
    double cellHeight(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double) const override { return 0.0; }
    RGBA cellColour(double, std::int32_t, std::int32_t, std::int32_t) const override { return {}; }
};
