/*
 * Builds a card with one gradient bar per raw file and the action that reveals a file's folder.
 * RawWidget makes a RawButton for each record and gives it a lambda that starts the coroutine
 * openFolderOf on that record's link; the button itself only runs what it was handed. A folder
 * that is missing or fails to open is reported in a snack bar. Both widgets paint their own
 * rounded background beneath their children.
 */
#include "RawWidget.h"

#include "facilities/Facilities.h"
#include "facilities/FileExplorer.h"
#include "generated/S.h"
#include "pages/common/ShopPages.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

RawButton::RawButton(const QString &text, std::function<void()> action, std::optional<QString> info,
                     QWidget *parent)
    : QWidget(parent)
    , m_text(new QPushButton(text)) {
    setObjectName(QStringLiteral("rawButton"));
    setFixedHeight(kHeight);
    m_text->setObjectName(QStringLiteral("rawButtonText"));
    m_text->setFlat(true);
    m_text->setCursor(Qt::PointingHandCursor);
    m_text->setStyleSheet(
        QStringLiteral("text-align: left; padding-left: 12px; color: white; border: none;"));
    // Ignored keeps the text's length out of the layout, so a long path is cut off at the bar's
    // edge instead of widening the card. The tooltip below still gives it in full.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_text->setToolTip(text);
    if (const S *s = S::current())
        m_text->setAccessibleName(s->raw_open_folder(text));
    // The action may be empty, and calling an empty std::function throws, hence the test before
    // the call.
    connect(m_text, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_text, 1);
    if (info) {
        // The middle column stays free so the info button stands apart from the path.
        row->addSpacing(80);
        m_info = new QToolButton;
        m_info->setObjectName(QStringLiteral("rawInfoButton"));
        m_info->setProperty("styleRole", QStringLiteral("bareButton"));
        m_info->setIcon(Icons::icon(QStringLiteral("info"), Qt::white, 22));
        m_info->setFixedSize(kHeight, kHeight);
        m_info->setCursor(Qt::PointingHandCursor);
        if (const S *s = S::current()) {
            m_info->setToolTip(s->file_info());
            m_info->setAccessibleName(s->file_info());
        }
        // The lambda needs its own copy, since the constructor's parameter is gone by the time of
        // a click.
        const QString text = *info;
        connect(m_info, &QToolButton::clicked, this, [text] { openRawFileInfo(text); });
        row->addWidget(m_info);
    }
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
}

// Static and with the link taken by value, so the coroutine's frame owns all it needs of the
// caller: it can resume after the bar that started it is gone.
QCoro::Task<> RawButton::openFolderOf(QString localLink) {
    if (localLink == QStringLiteral("-"))
        co_return;
    // Only the folder has to exist, not the file: for "/media/raw/a.mov" the check and the opening
    // both use "/media/raw", so a file that was moved away still leads to its old folder.
    const QString folder = QFileInfo(localLink).absolutePath();
    const S *s = S::current();
    if (!QFileInfo(folder).isDir()) {
        ShowSnackBar(
            (s ? s->path_not_exist() : QStringLiteral("Path not exist")) + QStringLiteral(": ") + folder, 4);
        co_return;
    }
    QCoro::Task<QString> opening = Facilities::fileExplorer().openFolder(folder);
    const QString failure = co_await opening;
    // An empty answer means the folder was opened; any other text is the reason shown to the user.
    if (!failure.isEmpty())
        ShowSnackBar((s ? s->error_of_open() : QStringLiteral("Error opening folder")) +
                         QStringLiteral(": ") + failure,
                     4);
}

void RawButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs across the current width, so it is made anew on each paint and follows a
    // resize.
    QLinearGradient green(0, 0, width(), 0);
    green.setColorAt(0, QColor(0x2e, 0x7d, 0x32));
    green.setColorAt(1, QColor(0x66, 0xbb, 0x6a));
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

RawWidget::RawWidget(const QList<RawData> &raws, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rawFilesBlock"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("RAW:"));
    title->setObjectName(QStringLiteral("rawTitle"));
    title->setFont(Theme::darkThemeData().font(TextStyle::TitleMedium));
    column->addWidget(title);
    for (const RawData &raw : raws) {
        // Copied out of the record because the click comes long after the loop and the list may be
        // gone. The lambda drops the task it starts; a QCoro task runs on without its handle.
        const QString link = raw.localLink();
        auto *button = new RawButton(
            link, [link] { RawButton::openFolderOf(link); }, raw.info());
        column->addWidget(button);
        m_buttons.append(button);
    }
}

void RawWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = Theme::getTheme().onSecondary;
    // The alpha is set on a local copy, which leaves the theme's own colour opaque or not as it
    // was.
    tint.setAlphaF(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}
