#pragma once
// One program per test area (tests/<area>/) holds all of its test classes, so the area
// links once. The first argument names the class to run, by its file's name without
// "tst_" (tests/home/tst_home_feed.cpp is "home_feed"); the rest goes to QtTest:
//
//     build/tests/home_tests home_feed -v2 pagingStopsAtTheLastPage
//
// CTest runs each class in a process of its own, so classes never share global state.
// A test file ends with LORVANS_TEST_MAIN(Class) or LORVANS_TEST_GUILESS_MAIN(Class)
// where a one-class program has QTEST_MAIN / QTEST_GUILESS_MAIN.

#include "common/FilePrivate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTest>

namespace TestMain {

using Entry = int (*)(int argc, char **argv);

// Registers a class's entry under the name taken from its source file's path.
struct Registration {
    Registration(const char *sourceFile, Entry entry);
};

// Delivers the calls and deletions still queued (the answers a router that went away owes
// its pushers), so that nothing they hold is left at exit.
void runWhatIsLeft();

// The class this run was started for ("home_feed").
QString currentName();

// The arguments that start this program again for the same class, then `more`: for a
// test that runs itself as a child process (QCoreApplication::applicationFilePath()).
QStringList childArguments(const QStringList &more = {});

} // namespace TestMain

// What QTEST_MAIN does, as a registered entry instead of main().
#define LORVANS_TEST_ENTRY_(TestObject, Application)                                                         \
    namespace {                                                                                              \
    namespace LORVANS_UNITY_ID {                                                                             \
    int lorvansTestEntry(int argc, char **argv) {                                                            \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        Application app(argc, argv);                                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        int result = 0;                                                                                      \
        {                                                                                                    \
            TestObject tc;                                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                       \
            result = QTest::qExec(&tc, argc, argv);                                                          \
        }                                                                                                    \
        /* What the class's objects left queued as they went runs, as on the program's next turns. */        \
        TestMain::runWhatIsLeft();                                                                           \
        return result;                                                                                       \
    }                                                                                                        \
    const TestMain::Registration lorvansTestRegistration(__FILE__, &lorvansTestEntry);                       \
    }                                                                                                        \
    }

#define LORVANS_TEST_MAIN(TestObject) LORVANS_TEST_ENTRY_(TestObject, QApplication)
#define LORVANS_TEST_GUILESS_MAIN(TestObject) LORVANS_TEST_ENTRY_(TestObject, QCoreApplication)

// A file with a main of its own registers it under the file's name: argv[0] is the program,
// the class's name is already taken off the arguments.
#define LORVANS_TEST_CUSTOM_MAIN(function)                                                                   \
    namespace {                                                                                              \
    namespace LORVANS_UNITY_ID {                                                                             \
    const TestMain::Registration lorvansTestRegistration(__FILE__, &function);                               \
    }                                                                                                        \
    }
