/*
 * Runs through the chosen files one at a time and stops at the first problem, which it hands back
 * as text for the user. Each file first passes what the disk and its extension can tell, then,
 * where a picture or video is expected, a probe by the media tools that the coroutine waits for.
 * An empty text is the good result, so both helpers answer empty for "go on".
 */
#include "UploadPreflight.h"

#include "common/FilePrivate.h"
#include "generated/S.h"
#include "mediatools/CustomFFmpegCli.h"
#include "pages/upload/PostJob.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace {
namespace LORVANS_UNITY_ID {

// What the probe must find: Video needs a picture stream and a length, Picture a stream alone, and
// Anything skips the probe.
enum class Expect { Video, Picture, Anything };

// What the file system alone can tell; empty when the file may be probed.
QString fileProblem(const QString &path, const QStringList &accepted) {
    const S *s = S::current();
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!s)
        return name;
    // The order decides which message the user reads: a folder counts as gone, and an empty file
    // is told apart from one that cannot be opened.
    if (!info.exists() || !info.isFile())
        return s->upload_file_gone(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return s->upload_check_unreadable(name);
    if (info.size() == 0)
        return s->upload_check_empty(name);
    // Case kept, as the upload itself compares it.
    if (!accepted.contains(PostJob::extension(path)))
        return s->upload_check_format(name);
    return {};
}

QString probeProblem(const MediaProbe &probe, Expect expect, const QString &path) {
    const S *s = S::current();
    const QString name = QFileInfo(path).fileName();
    if (!s)
        return name;
    if (!probe.readable)
        return s->upload_check_not_media(name);
    // Asked of a picture preview too, so the media tools have to report a still image as a video
    // stream.
    if (!probe.hasVideo)
        return s->upload_check_no_video(name);
    if (expect == Expect::Video && !probe.seconds)
        return s->upload_check_no_duration(name);
    return {};
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace UploadPreflight {

QCoro::Task<QString> check(QString preview, QStringList raws, WayUploadRequest formats,
                           CustomFFmpegCli *runner) {
    using LORVANS_UNITY_ID::Expect;
    // Becomes null if the runner is destroyed while the coroutine is suspended, which the plain
    // pointer would not show.
    QPointer<CustomFFmpegCli> guard(runner);
    const QStringList previewFormats = formats.imageFormats() + formats.videoFormats();
    QList<std::pair<QString, Expect>> files;
    const QString previewExtension = PostJob::extension(preview);
    files.append(
        {preview, formats.videoFormats().contains(previewExtension) ? Expect::Video : Expect::Picture});
    for (const QString &raw : std::as_const(raws))
        files.append({raw, formats.videoFormats().contains(PostJob::extension(raw)) ? Expect::Video
                                                                                    : Expect::Anything});
    QSet<QString> probed;
    for (int i = 0; i < files.size(); ++i) {
        const auto &[path, expect] = files.at(i);
        // Index 0 is the preview, which may be a picture or a video; the raw files may have any
        // extension in allFormats().
        const QStringList &accepted = i == 0 ? previewFormats : formats.allFormats();
        if (QString problem = LORVANS_UNITY_ID::fileProblem(path, accepted); !problem.isEmpty())
            co_return problem;
        // Skipping a repeated path loses no check: the same path has the same extension, so it
        // would again expect a video or need no probe.
        if (expect == Expect::Anything || probed.contains(path))
            continue;
        probed.insert(path);
        if (!guard) // its owner is gone and awaits nothing more
            co_return QString();
        QCoro::Task<Result<MediaProbe, MediaToolError>> probing = guard->probeMedia(path);
        const Result<MediaProbe, MediaToolError> probe = co_await probing;
        if (!probe)
            co_return probe.error().text();
        if (QString problem = LORVANS_UNITY_ID::probeProblem(probe.value(), expect, path); !problem.isEmpty())
            co_return problem;
    }
    co_return QString();
}

} // namespace UploadPreflight
