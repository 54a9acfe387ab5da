// Placeholder translation unit so the core library always has one source.
namespace velmora { const char* versionString() { return "0.1"; } }
