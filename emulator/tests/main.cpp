// Runs every registered test class; a first argument that names a class runs that one alone.
#include <QCoreApplication>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Keeps the list of test factories and runs them one after another. The list is a function-local
// static, built on first call, so static objects in other files can register before main starts,
// whatever their initialization order.
std::vector<std::pair<const char *, std::function<QObject *()>>> &testRegistry() {
    static std::vector<std::pair<const char *, std::function<QObject *()>>> registry;
    return registry;
}

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const char *only = nullptr;
    if (argc > 1) {
        for (const auto &[name, make] : testRegistry()) {
            if (std::strcmp(argv[1], name) == 0) {
                only = name;
                // Drops the class name and keeps the program name in front, so "tests accounts
                // login" reaches QtTest as "tests login" and the remaining arguments keep their
                // usual meaning.
                argv[1] = argv[0];
                ++argv;
                --argc;
                break;
            }
        }
    }
    int failures = 0;
    for (const auto &[name, make] : testRegistry()) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        std::unique_ptr<QObject> test(make());
        // qExec returns the number of failed tests; they are summed, so one failing class does not
        // stop the later ones but still makes the exit code 1.
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
