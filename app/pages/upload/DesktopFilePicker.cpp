/*
 * Supplies the picker for choosing files to upload: the registered one if there is one, otherwise
 * a single dialog-based picker created on first need and kept until the program ends.
 */
#include "DesktopFilePicker.h"

#include "facilities/Facilities.h"
#include "facilities/FilePicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {
namespace LORVANS_UNITY_ID {

class DialogFilePicker final : public FilePicker {
public:
    // The dialog calls block until the user closes the dialog, and nothing is awaited, so the task
    // is already finished when the caller gets it.
    QCoro::Task<QStringList> pick(Request request) override {
        QStringList patterns;
        for (const QString &extension : std::as_const(request.extensions))
            patterns << QStringLiteral("*.") + extension;
        // Title "Video" with the extensions mp4 and mov gives "Video (*.mp4 *.mov)".
        const QString filter = QStringLiteral("%1 (%2)").arg(request.title, patterns.join(u' '));
        // The desktop's own dialog where the platform offers one; the folder of the last
        // choice is offered again for the run.
        QWidget *parent = QApplication::activeWindow();
        QStringList chosen;
        if (request.multiple)
            chosen = QFileDialog::getOpenFileNames(parent, request.title, m_folder, filter);
        else if (const QString one = QFileDialog::getOpenFileName(parent, request.title, m_folder, filter);
                 !one.isEmpty())
            chosen << one;
        // A cancelled dialog returns an empty list and leaves the remembered folder alone.
        if (!chosen.isEmpty())
            m_folder = QFileInfo(chosen.first()).absolutePath();
        co_return chosen;
    }

private:
    QString m_folder;
};

} // namespace LORVANS_UNITY_ID
} // namespace

namespace DesktopFilePicker {

FilePicker &picker() {
    // Asked on each call, so a picker registered later still takes precedence.
    if (FilePicker *registered = Facilities::filePicker())
        return *registered;
    static LORVANS_UNITY_ID::DialogFilePicker dialog;
    return dialog;
}

} // namespace DesktopFilePicker
