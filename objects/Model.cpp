/*
 * Holds a model's meshes, materials, triangles and vertices, loads their skins through
 * textureLoader and draws them in three passes: plain skins and untextured meshes, envmap skins
 * sphere-mapped, then glass skins. Each pass is recorded into a display list on its first draw and
 * replayed afterwards, so later changes to the tables do not reach a compiled pass.
 */
#include "objects/Model.h"

#include "scene/C3DCamera.h"
#include "scene/Modelview.h"
#include "support/Format.h"
#include "support/TextureFiles.h"
#include "support/DebugLog.h"

#include <QtGlobal>

#include <algorithm>

// One loader for every model, replaceable as a whole; it starts as loadTextureFile.
Model::TextureLoader Model::textureLoader = &loadTextureFile;

Model::~Model() = default;

void Model::setData(ModelData&& data)
{
    meshes = std::move(data.meshes);
    materials = std::move(data.materials);
    triangles = std::move(data.triangles);
    vertices = std::move(data.vertices);
}

std::string Model::texturePath(const std::string& directory, const std::string& textureFile)
{
    const std::size_t slash = textureFile.rfind('\\');
    // Only the part after the last backslash is kept: "skins\hull.bmp" in "Data/" becomes
    // "Data/hull.bmp"; forward slashes are left in.
    return directory + (slash == std::string::npos ? textureFile : textureFile.substr(slash + 1));
}

int Model::passOfTexture(const std::string& textureFile)
{
    // Case-sensitive substring test, envmap first: "glass_envmap.bmp" goes to pass 1.
    if (textureFile.find("envmap") != std::string::npos)
        return 1;
    if (textureFile.find("glass") != std::string::npos)
        return 2;
    return 0;
}

int Model::passOfMesh(const ModelMesh& mesh) const
{
    // A mesh without a valid material, or with an untextured one, is drawn in pass 0.
    if (mesh.materialIndex < 0 || mesh.materialIndex >= materialCount())
        return 0;
    const ModelMaterial& material = materials[mesh.materialIndex];
    return material.texture ? passOfTexture(material.textureFile) : 0;
}

void Model::reloadTextures()
{
    // An empty file name gives handle 0, which the passes treat as untextured.
    for (ModelMaterial& material : materials)
        material.texture =
            material.textureFile.empty() ? 0 : textureLoader(texturePath(directory, material.textureFile));
}

double Model::extent() const
{
    // Without geometry there is nothing to measure; 2.0 keeps the scale finite.
    if (meshes.empty() || vertices.empty())
        return 2.0;
    double low[3] = {1e30, 1e30, 1e30}, high[3] = {-1e30, -1e30, -1e30};
    for (const ModelVertex& v : vertices)
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], double(v.location[axis]));
            high[axis] = std::max(high[axis], double(v.location[axis]));
        }
    // Largest side of the box around all vertices: x over −1 … 3, y 0 … 1 and z −2 … 2 give 4.
    return std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
}

void Model::setSize(double size)
{
    const double e = extent();
    const double s = size / e;
    boundingRadius = size / 2.0;
    scaleMatrix = Matrix4d();
    // Uniform scale on the diagonal: extent 4 and size 10 give s = 2.5 and boundingRadius 5.
    scaleMatrix[0] = s;
    scaleMatrix[5] = s;
    scaleMatrix[10] = s;
    qCDebug(velmoraTrace, "Model has size %s", formatDistance(e).c_str());
}

GLState Model::drawState()
{
    // The model flies in whatever fog the ground around it is drawn in. Its
    // materials colour it, the scale matrix stretches the normals too,
    // see-through skins blend and their clear parts are cut out, and both
    // sides of every triangle show.
    GLState s;
    s.fog = GLState::applied().fog;
    s.colourMaterial = false;
    s.normalize = true;
    s.blend = true;
    s.alphaTest = true;
    s.alphaFunc = GL_GREATER;
    s.alphaReference = 0.1f;
    s.textures[0] = true;
    return s;
}

void Model::draw(C3DCamera* camera)
{
    drawState().apply();
    glColor3f(1.0f, 1.0f, 1.0f);

    glMatrixMode(GL_MODELVIEW);
    // Without a camera the current modelview is kept and only scaled.
    if (camera)
        glLoadMatrixd(modelviewFor(*this, *camera).data());
    glMultMatrixd(scaleMatrix.data());

    drawPass(0);

    // Reflections turn with the aircraft, not with the camera.
    glMatrixMode(GL_TEXTURE);
    // Loaded only around pass 1 and reset to identity before pass 2, so the plain and glass skins
    // keep their own coordinates.
    glLoadMatrixd(orientation.toMatrix().data());
    glMatrixMode(GL_MODELVIEW);
    drawPass(1);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    drawPass(2);
}

void Model::drawPass(int pass)
{
    if (passLists[pass]) {
        glCallList(passLists[pass]);
        return;
    }
    compilePass(pass);
}

void Model::compilePass(int pass)
{
    const GLuint list = glGenLists(1);
    // On failure passLists stays 0 and the next draw of this pass tries again.
    if (!list)
        return;
    passLists[pass] = list;
    // Texturing and sphere mapping change per mesh inside the list; it ends
    // as the model's state has them (texturing on, nothing generated), so the
    // state's shadow stays true after a call.
    glNewList(list, GL_COMPILE);
    for (const ModelMesh& mesh : meshes) {
        // A mesh whose material index lies outside the table keeps whatever material was set
        // before and is drawn untextured in pass 0.
        const bool hasMaterial = mesh.materialIndex >= 0 && mesh.materialIndex < materialCount();
        bool textured = false;
        if (hasMaterial) {
            const ModelMaterial& material = materials[mesh.materialIndex];
            glMaterialfv(GL_FRONT, GL_AMBIENT, material.ambient.data());
            glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse.data());
            glMaterialfv(GL_FRONT, GL_SPECULAR, material.specular.data());
            glMaterialfv(GL_FRONT, GL_EMISSION, material.emissive.data());
            glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
            if (material.texture) {
                // A skinned mesh appears only in the pass its file name selects.
                if (passOfTexture(material.textureFile) != pass)
                    continue;
                textured = true;
                glBindTexture(GL_TEXTURE_2D, material.texture);
                glEnable(GL_TEXTURE_2D);
                if (pass == 1) {
                    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                    glEnable(GL_TEXTURE_GEN_S);
                    glEnable(GL_TEXTURE_GEN_T);
                }
            }
        }
        if (!textured) {
            // Untextured meshes are drawn only in pass 0, with texturing off.
            if (pass != 0)
                continue;
            glDisable(GL_TEXTURE_2D);
        }
        glBegin(GL_TRIANGLES);
        for (int index : mesh.triangleIndices) {
            // Triangle and vertex indices are not checked here; they must lie inside their tables.
            const ModelTriangle& t = triangles[index];
            for (int corner = 0; corner < 3; ++corner) {
                glNormal3fv(t.vertexNormals[corner].data());
                // Pass 1 sends no coordinates: sphere mapping makes them.
                if (pass != 1)
                    glTexCoord2f(t.s[corner], t.t[corner]);
                glVertex3fv(vertices[t.vertexIndices[corner]].location.data());
            }
        }
        glEnd();
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glEndList();
}
