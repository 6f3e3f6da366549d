/*
 * Turns a data directory into an absolute path, loads the application library from it and asks
 * that library for its function table. The constructor records the first failure in m_error and
 * returns early, so a non-null m_api means that loading, symbol lookup and version check
 * succeeded. createEngine relies on that single test, then hands the engine plain C pointers into
 * strings this object keeps.
 */
#include "engine_client.h"

#include <QCoreApplication>
#include <QDir>

EngineProject::EngineProject(const QString &dataDirectory) {
    // A relative path counts from the executable's folder, not the working directory: "data"
    // beside /opt/app/host becomes /opt/app/data.
    const QString dir = QDir::isAbsolutePath(dataDirectory)
                            ? dataDirectory
                            : QCoreApplication::applicationDirPath() + u'/' + dataDirectory;
    m_dataPath = QDir::cleanPath(dir);
}

EngineClient::EngineClient(const EngineProject &project)
    : m_project(project)
    , m_library(project.appLibraryPath()) {
    if (!m_library.load()) {
        m_error = QStringLiteral("cannot load the application library %1: %2")
                      .arg(project.appLibraryPath(), m_library.errorString());
        return;
    }
    auto getApi = reinterpret_cast<LorvansEngineGetApiFn>(m_library.resolve(LORVANS_ENGINE_GET_API_SYMBOL));
    const LorvansEngineApi *api = getApi ? getApi() : nullptr;
    if (!api || api->apiVersion != LORVANS_ENGINE_API_VERSION) {
        m_error = QStringLiteral("%1 is not a usable application library (no engine interface of version %2)")
                      .arg(project.appLibraryPath())
                      .arg(LORVANS_ENGINE_API_VERSION);
        return;
    }
    m_api = api;
}

LorvansEngine *EngineClient::createEngine() {
    if (!m_api)
        return nullptr;
    m_strings = {m_project.dataPath().toUtf8(), m_project.assetsPath().toUtf8(),
                 m_project.icuDataPath().toUtf8(), m_project.appLibraryPath().toUtf8()};
    for (const std::string &a : m_project.entryArguments())
        m_strings.emplace_back(a.c_str());
    m_argv.clear();
    // The first four strings are paths, so two entry arguments make six strings, and indices 4 and
    // 5 go into m_argv.
    for (size_t i = 4; i < m_strings.size(); ++i)
        m_argv.push_back(m_strings[i].constData());
    LorvansEngineProject p{};
    p.dataPath = m_strings[0].constData();
    p.assetsPath = m_strings[1].constData();
    p.icuDataPath = m_strings[2].constData();
    p.appLibraryPath = m_strings[3].constData();
    p.entryArgumentCount = int(m_argv.size());
    p.entryArguments = m_argv.data();
    return m_api->createEngine(&p);
}
