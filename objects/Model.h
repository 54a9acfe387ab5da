#pragma once
// A mesh model: groups of textured triangles scaled to a requested size and
// drawn from three display lists, one per kind of material:
//   pass 0  ordinary materials, and everything without a texture;
//   pass 1  metal: texture name contains "envmap", sphere-mapped reflections
//           that turn with the model;
//   pass 2  see-through: texture name contains "glass", drawn last so what
//           lies behind it is already there.
// The file format is the subclass's business (MilkshapeModel).
#include "objects/Ms3dReader.h"
#include "scene/C3DObject.h"
#include "scene/Matrix4d.h"
#include "support/GLState.h"

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

class Model : public C3DObject {
public:
    // One display list per pass; 0 until built.
    std::array<GLuint, 3> passLists{};
    // Folder the model was loaded from, ending with its separator; skins are
    // looked up in it.
    std::string directory;
    // diag(s, s, s, 1) with s = requested size / extent.
    Matrix4d scaleMatrix;
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelTriangle> triangles;
    std::vector<ModelVertex> vertices;

    Model() = default;
    // Frees the geometry. Texture names and display lists stay with OpenGL:
    // the model lives as long as the program and may die without a context.
    ~Model() override;

    // Draws the model seen by the camera: its placement, the scale, the three
    // passes. The first call of each pass only compiles its list.
    void draw(C3DCamera* camera) override;

    // Reads directory + fileName (plain concatenation) and loads the skins.
    // False when the file is missing or not a readable model.
    virtual bool load(const std::string& directory, const std::string& fileName) = 0;

    // Loads every material's skin from the model's folder; a material without
    // a file name gets texture 0.
    void reloadTextures();
    // Scales the model so its largest extent becomes `size` metres, sets the
    // bounding radius to half of it and reports the unscaled extent.
    void setSize(double size);
    // The largest extent along x, y or z over all vertices; 2.0 for an empty model.
    double extent() const;

    int meshCount() const { return static_cast<int>(meshes.size()); }
    int materialCount() const { return static_cast<int>(materials.size()); }
    int triangleCount() const { return static_cast<int>(triangles.size()); }
    int vertexCount() const { return static_cast<int>(vertices.size()); }

    // Where a skin named in the file is looked for: the folder followed by the
    // part of the name after its last backslash (files made on Windows carry
    // the modeller's own folders), or the whole name if it has none.
    static std::string texturePath(const std::string& directory, const std::string& textureFile);
    // The pass a textured material draws in, from its file name ("envmap"
    // wins over "glass").
    static int passOfTexture(const std::string& textureFile);
    // The pass a mesh draws in: its material's pass when it has a material with
    // a texture, else 0.
    int passOfMesh(const ModelMesh& mesh) const;

    // Turns a skin file into a texture name (0: none). Tests swap it out to
    // run without OpenGL; the engine keeps loadTextureFile.
    using TextureLoader = GLuint (*)(const std::string& path);
    static TextureLoader textureLoader;

    // The state the model is drawn in; the fog is the scene's, as the last
    // applied state has it.
    static GLState drawState();

protected:
    // Replaces the geometry with what a reader produced.
    void setData(ModelData&& data);

private:
    void drawPass(int pass);
    void compilePass(int pass);
};
