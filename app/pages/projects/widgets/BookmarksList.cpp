#include "BookmarksList.h"

#include "ProjectWidget.h"
#include "generated/S.h"
#include "pages/common/CentredColumn.h"
#include "pages/projects/BookmarksModuleState.h"
#include "theme/KestroThemeData.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int projectListMaxWidth = 1000;
constexpr int emptyMessageMaxWidth = 500;
} // namespace

BookmarksList::BookmarksList(BookmarksModuleState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("bookmarksList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(state, &BookmarksModuleState::changed, this, &BookmarksList::rebuild);
    rebuild();
}

void BookmarksList::rebuild() {
    QWidget *old = m_body;
    m_empty = nullptr;
    const S &s = S::of(this);
    if (m_state->projects().isEmpty()) {
        // Our own texts around a link; each escaped, since a table text is no markup either.
        auto *message = new QLabel;
        message->setObjectName(QStringLiteral("noBookmarks"));
        message->setTextFormat(Qt::RichText);
        message->setText(
            s.noBookmarksMessage().toHtmlEscaped() +
            QStringLiteral("<a href=\"add\" style=\"color: white; text-decoration: underline;\">") +
            s.addButtonText().toHtmlEscaped() + QStringLiteral("</a>") +
            s.noBookmarksMessageEnd().toHtmlEscaped());
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        message->setMaximumWidth(emptyMessageMaxWidth);
        message->setFont(KestroThemeData::darkThemeData().font(TextStyle::BodyLarge));
        message->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        message->setFocusPolicy(Qt::StrongFocus);
        connect(message, &QLabel::linkActivated, this, &BookmarksList::addClicked);
        // The sentence takes up to its 500 and wraps there; the sides take what is left.
        message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(message, 100);
        row->addStretch(1);
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->addStretch();
        boxLayout->addLayout(row);
        boxLayout->addStretch();
        m_empty = message;
        m_body = box;
    } else {
        const CentredColumn page =
            centredColumn(QStringLiteral("projectScroll"), projectListMaxWidth, QMargins(10, 10, 10, 10), 10);
        QScrollArea *scroll = page.scroll;
        QVBoxLayout *rows = page.column;
        for (const Project &project : m_state->projects()) {
            auto *row = new ProjectWidget(project.uuid(), project.name(), m_state->isCurrent(project));
            connect(row, &ProjectWidget::selectClicked, m_state,
                    [this](const QString &uuid) { m_state->select(uuid); });
            connect(row, &ProjectWidget::openClicked, this, &BookmarksList::openClicked);
            rows->addWidget(row);
        }
        rows->addStretch();
        m_body = scroll;
    }
    m_layout->addWidget(m_body);
    if (old) {
        // The click that changed the state may still be running inside the old rows.
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}
