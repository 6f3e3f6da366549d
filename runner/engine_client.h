#pragma once
// The host's thin client layer over the engine: loads the application library
// from the project's path and holds its function table.

#include "engine/embedder.h"

#include <QLibrary>
#include <QString>
#include <memory>
#include <string>
#include <vector>

// What the host hands to the engine.
class EngineProject {
public:
    explicit EngineProject(const QString &dataDirectory);
    void setEntryArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    const std::vector<std::string> &entryArguments() const { return m_arguments; }
    QString dataPath() const { return m_dataPath; }
    QString assetsPath() const { return m_dataPath + QStringLiteral("/assets"); }
    QString icuDataPath() const { return m_dataPath + QStringLiteral("/icudtl.dat"); }
    QString appLibraryPath() const { return m_dataPath + QStringLiteral("/app.so"); }

private:
    QString m_dataPath;
    std::vector<std::string> m_arguments;
};

class EngineClient {
public:
    // Loads the library; on failure api() is null and errorString() says why.
    explicit EngineClient(const EngineProject &project);
    const LorvansEngineApi *api() const { return m_api; }
    QString errorString() const { return m_error; }
    // Creates the engine from the project (null when the library is not usable).
    LorvansEngine *createEngine();

private:
    EngineProject m_project;
    QLibrary m_library;
    const LorvansEngineApi *m_api = nullptr;
    QString m_error;
    // Kept alive for the engine's lifetime: it reads the project's texts.
    std::vector<QByteArray> m_strings;
    std::vector<const char *> m_argv;
};
