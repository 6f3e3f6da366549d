/*
 * Draws one project row and turns its clicks into signals. The square and the title each emit
 * their own signal with the row's uuid, so a receiver needs no link to the widget; the archive
 * button answers on the spot with a notice. The selected flag is taken at construction and has no
 * setter, so showing another choice takes a new row.
 */
#include "ProjectWidget.h"

#include "TextButton.h"
#include "generated/S.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
constexpr int projectRowRadius = 12;
constexpr int archiveWidth = 45;
} // namespace

ProjectWidget::ProjectWidget(const QString &uuid, const QString &title, bool selected, QWidget *parent)
    : QFrame(parent)
    , m_uuid(uuid)
    , m_selected(selected)
    , m_select(AppBar::iconButton(QStringLiteral("arrow_forward"), QStringLiteral("selectProject"), {}))
    , m_title(new TextButton(title))
    , m_archive(AppBar::iconButton(QStringLiteral("archive"), QStringLiteral("archiveProject"), {}, 22)) {
    setObjectName(QStringLiteral("projectWidget"));
    setFixedHeight(kHeight);
    m_select->setFixedSize(kHeight, kHeight);
    m_select->setProperty("selected", selected);
    m_title->setObjectName(QStringLiteral("projectTitle"));
    m_title->setFont(Theme::darkThemeData().font(TextStyle::TitleMedium));
    m_archive->setFixedWidth(archiveWidth);
    AppBar::setSpokenName(m_select, S::of(nullptr).a11y_choose_project(title));
    AppBar::setSpokenName(m_archive, S::of(nullptr).a11y_archive_project(title));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_select);
    // The title alone stretches: in a row 400 wide it gets 400 - 70 - 45 - 2 * 8 = 269, and a
    // longer name is cut with an ellipsis.
    layout->addWidget(m_title, 1);
    layout->addWidget(m_archive);

    connect(m_select, &QToolButton::clicked, this, [this] { emit selectClicked(m_uuid); });
    connect(m_title, &QAbstractButton::clicked, this, [this] { emit openClicked(m_uuid); });
    connect(m_archive, &QToolButton::clicked, this,
            [] { ShowSnackBar(S::of(nullptr).in_dev(), 3, SnackKind::Info); });
}

void ProjectWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath row;
    row.addRoundedRect(QRectF(rect()), projectRowRadius, projectRowRadius);
    p.fillPath(row, Theme::darkThemeData().tertiary);
    // The square of the current project is green; the others are greyed. It takes the
    // row's rounded left corners and a straight right edge.
    const QRectF square(0, 0, kHeight, kHeight);
    // Without the clip the square's left corners would stick out of the row's curve. Its right
    // edge, at x = 70, lies beyond the 12 of the left corners and so stays straight.
    p.setClipPath(row);
    p.fillRect(square,
               m_selected ? QBrush(Theme::mainGradient(square)) : QBrush(Theme::desableGradient(square)));
}
