/*
 * Gives statuses their fixed names and tool errors their wording in the current language. In both
 * switches the last case breaks out to the return below, so every path yields a text.
 */
#include "MediaStatus.h"

#include "generated/S.h"

QString statusText(FFMPEGProgressStatus status) {
    switch (status) {
    case FFMPEGProgressStatus::ready:
        return QStringLiteral("FFMPEGProgressStatus.ready");
    case FFMPEGProgressStatus::started:
        return QStringLiteral("FFMPEGProgressStatus.started");
    case FFMPEGProgressStatus::complete:
        return QStringLiteral("FFMPEGProgressStatus.complete");
    case FFMPEGProgressStatus::error:
        break;
    }
    return QStringLiteral("FFMPEGProgressStatus.error");
}

// The subject goes into every text except the one for Cancelled, so whoever creates an error must
// fill it in; exitCode is read for Kind::ExitCode alone.
QString MediaToolError::text() const {
    const S &s = S::of(nullptr);
    switch (kind) {
    case Kind::ToolMissing:
        return s.media_tool_missing(subject);
    case Kind::StartFailed:
        return s.media_tool_failed(subject, detail);
    case Kind::Crashed:
        return s.media_tool_crashed(subject);
    case Kind::ExitCode:
        return s.media_tool_exit(subject, QString::number(exitCode));
    case Kind::NoOutput:
        return s.media_no_output(subject);
    case Kind::NoExtension:
        return s.media_no_extension(subject);
    case Kind::Cancelled:
        return s.media_cancelled();
    case Kind::WorkFolder:
        break;
    }
    return s.media_work_folder(subject);
}
