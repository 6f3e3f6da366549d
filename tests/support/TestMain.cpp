/*
 * Keeps a table of test entries by class name and runs the one named by the first argument.
 * Registration objects fill the table during static initialization, before main() looks the name
 * up. An unknown or missing name prints the known ones and returns 2.
 */
#include "TestMain.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace TestMain {

namespace {

struct Registered {
    std::string area; // the folder under tests/
    Entry entry = nullptr;
};

// A local static is built on first use, so registrations in other source files work whatever their
// initialization order.
std::map<std::string, Registered> &registry() {
    static std::map<std::string, Registered> entries;
    return entries;
}

QString g_current;

} // namespace

Registration::Registration(const char *sourceFile, Entry entry) {
    // ".../tests/<area>/tst_<name>.cpp"
    const std::string path(sourceFile);
    // "tests/home/tst_home_feed.cpp" gives the area "home" and the name "home_feed"; without any
    // folder the area is empty.
    const size_t slash = path.find_last_of("/\\");
    const size_t folder =
        slash == std::string::npos || slash == 0 ? std::string::npos : path.find_last_of("/\\", slash - 1);
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.rfind("tst_", 0) == 0)
        name.erase(0, 4);
    const std::string area = slash == std::string::npos    ? std::string()
                             : folder == std::string::npos ? path.substr(0, slash)
                                                           : path.substr(folder + 1, slash - folder - 1);
    if (!registry().emplace(name, Registered{area, entry}).second) {
        std::fprintf(stderr, "two test classes named %s\n", name.c_str());
        std::abort();
    }
}

void runWhatIsLeft() {
    QCoreApplication::sendPostedEvents();
    // Outside an event loop the plain pass can leave deferred deletions waiting, so they are asked
    // for by type, after calls that may add more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString currentName() {
    return g_current;
}

QStringList childArguments(const QStringList &more) {
    return QStringList{g_current} + more;
}

} // namespace TestMain

int main(int argc, char **argv) {
    const auto &entries = TestMain::registry();
    const auto found = argc > 1 ? entries.find(argv[1]) : entries.end();
    if (found == entries.end()) {
        std::fprintf(stderr, "usage: %s <class> [QtTest arguments]\nclasses:", argv[0]);
        for (const auto &[name, registered] : entries)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    TestMain::g_current = QString::fromStdString(found->first);
    // The name a one-class program had: the caches and settings under it stay apart
    // from those of the area's other classes running beside it.
    QCoreApplication::setApplicationName(QString::fromStdString(found->second.area + '_' + found->first));
    // Drops the class name: "home_tests home_feed -v2" reaches the entry as "home_tests -v2" with
    // argc 2.
    argv[1] = argv[0];
    return found->second.entry(argc - 1, argv + 1);
}
