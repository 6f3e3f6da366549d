#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the emulator was asked to run.
struct Options {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0; // 0: any free port
    QString dataDir;
    bool https = false;
    bool testControl = false;
    QString seed;         // "" or "demo"
    int extraWays = 0;    // clones of demo ways added after the set, for lists at scale
    QString publicOrigin; // origin put into media addresses; default: the address listened on
    QString ffmpeg = QStringLiteral("ffmpeg");
};

struct OptionsResult {
    std::optional<Options> options;
    QString error;     // set when the arguments are wrong
    bool help = false; // --help was asked
};

// Reads the arguments after the program name.
OptionsResult parseOptions(const QStringList &arguments);
QString usageText();
