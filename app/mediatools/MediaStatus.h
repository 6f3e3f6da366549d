#pragma once
// What a conversion reports while it runs, and how a media tool failed.

#include "mediatools/ToolNames.h"

#include <QMetaType>
#include <QString>

#include <optional>

// ready: nothing run yet; started: a run is under way (percent says how far);
// complete: the tool ended with exit code 0 (percent 100); error: it failed, was
// refused or was cancelled.
enum class FFMPEGProgressStatus { ready, started, complete, error };

// "FFMPEGProgressStatus.started" and so on.
QString statusText(FFMPEGProgressStatus status);

struct FFMPEGStatus {
    FFMPEGProgressStatus status = FFMPEGProgressStatus::ready;
    // 0 to 100; none for ready and error.
    std::optional<double> percent;

    bool operator==(const FFMPEGStatus &) const = default;
};
Q_DECLARE_METATYPE(FFMPEGStatus)

struct MediaToolError {
    enum class Kind {
        ToolMissing, // not found where the system looks for programs
        StartFailed, // found, but the system would not run it
        Crashed,     // ended by a signal or a crash
        ExitCode,    // ended with a code other than 0
        NoOutput,    // ended with 0 but made no usable file
        NoExtension, // the source's name has no extension: refused before any tool runs
        Cancelled,   // ended on request
        WorkFolder,  // the working folder or the watermark file could not be made
    };

    Kind kind = Kind::StartFailed;
    // The tool's file name (ffmpeg.exe on Windows), or the path a WorkFolder or
    // NoExtension error is about.
    QString subject;
    int exitCode = 0;
    // For developers (debug log): the system's reason or the tool's last lines. May hold
    // the user's paths.
    QString detail;

    // The text for the user, in the current language.
    QString text() const;
};
