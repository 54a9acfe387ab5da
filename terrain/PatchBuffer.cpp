#define GL_GLEXT_PROTOTYPES 1
#include "terrain/PatchBuffer.h"

#include <GL/glext.h>
#include <QOpenGLContext>
#include <QVariant>

namespace {

// A number for the current context that is never reused, even when a new
// context is allocated where a freed one was; 0 without a context.
std::uint64_t currentContextId()
{
    static QOpenGLContext* cachedContext = nullptr;
    static std::uint64_t cachedId = 0;
    static std::uint64_t nextId = 1;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return 0;
    if (context == cachedContext)
        return cachedId;
    const char* key = "velmoraPatchBufferContext";
    QVariant id = context->property(key);
    if (!id.isValid()) {
        id = QVariant::fromValue<qulonglong>(nextId++);
        context->setProperty(key, id);
        QObject::connect(context, &QObject::destroyed, [](QObject* gone) {
            if (gone == cachedContext)
                cachedContext = nullptr;
        });
    }
    cachedContext = context;
    cachedId = id.toULongLong();
    return cachedId;
}

} // namespace

std::int64_t PatchBuffer::liveCount = 0;

PatchBuffer::~PatchBuffer()
{
    if (!name)
        return;
    --liveCount;
    if (context == currentContextId())
        glDeleteBuffers(1, &name);
}

bool PatchBuffer::bind()
{
    if (!name || context != currentContextId())
        return false;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    return true;
}

void PatchBuffer::upload(const void* data, std::size_t bytes)
{
    const std::uint64_t current = currentContextId();
    if (name && context != current) {
        // The old name belongs to another context; it goes with that context.
        name = 0;
        --liveCount;
    }
    if (!name) {
        glGenBuffers(1, &name);
        context = current;
        ++liveCount;
    }
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
}

void PatchBuffer::unbind()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
