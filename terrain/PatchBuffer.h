#pragma once
// One OpenGL vertex buffer of a terrain patch, tied to the context it was made
// in.
//
// Patches outlive contexts in tests and tools (a world freed after its window,
// several offscreen contexts in one process), so a buffer remembers which
// context owns its name: it is used and deleted only while that context is
// current. A buffer whose context is not current when the patch dies is left to
// its context (the names die with it); a patch drawn in another context simply
// uploads again there.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

class PatchBuffer {
public:
    PatchBuffer() = default;
    ~PatchBuffer();
    PatchBuffer(const PatchBuffer&) = delete;
    PatchBuffer& operator=(const PatchBuffer&) = delete;

    // Binds the buffer to GL_ARRAY_BUFFER when it holds data in the current
    // context; false (nothing bound) otherwise.
    bool bind();
    // Makes the buffer in the current context (again if it lived in another)
    // with `bytes` of `data`, and leaves it bound.
    void upload(const void* data, std::size_t bytes);
    // Unbinds GL_ARRAY_BUFFER, so client-side arrays work again.
    static void unbind();

    // Buffers holding data in some context: the figure behind the memory test.
    static std::int64_t liveCount;

private:
    GLuint name = 0;
    std::uint64_t context = 0;
};
