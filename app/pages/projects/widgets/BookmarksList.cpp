/*
 * Switches between a scrolling list of project rows and a centred sentence with a link, depending
 * on whether the state holds projects. The model and this widget both listen to the state's
 * changed signal: the model refills the rows, and rebuild() picks what is visible. Clicks on a row
 * go two ways: selecting calls the state, whose changed signal then comes back here, while opening
 * is passed on as this widget's own signal, as is a click on the link.
 */
#include "BookmarksList.h"

#include "ProjectWidget.h"
#include "generated/S.h"
#include "pages/common/WidgetRowList.h"
#include "pages/projects/BookmarksModuleState.h"
#include "pages/projects/ProjectListModel.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int projectListMaxWidth = 1000;
constexpr int emptyMessageMaxWidth = 500;
constexpr int rowSpacing = 10;
} // namespace

BookmarksList::BookmarksList(BookmarksModuleState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(new ProjectListModel(state, this))
    , m_layout(new QVBoxLayout(this))
    , m_rows(new WidgetRowList([this](const QModelIndex &index) { return makeRow(index); },
                               ProjectWidget::kHeight, rowSpacing, this)) {
    setObjectName(QStringLiteral("bookmarksList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_rows->setObjectName(QStringLiteral("projectScroll"));
    m_rows->setMaxRowWidth(projectListMaxWidth);
    m_rows->setMargins(QMargins(10, 10, 10, 10));
    m_rows->setModel(m_model);
    m_layout->addWidget(m_rows);
    // After the model (made first) has taken the change.
    connect(state, &BookmarksModuleState::changed, this, &BookmarksList::rebuild);
    // The state may hold its list already, with no further signal to come for it.
    rebuild();
}

ProjectWidget *BookmarksList::makeRow(const QModelIndex &index) {
    // Reading the index without a role gives the display text, which is the project's name. The
    // row takes all three as fixed values; a later change of the current project reaches the list
    // through a model reset, not through this row.
    auto *row = new ProjectWidget(index.data(ProjectListModel::UuidRole).toString(), index.data().toString(),
                                  index.data(ProjectListModel::CurrentRole).toBool());
    connect(row, &ProjectWidget::selectClicked, m_state,
            [this](const QString &uuid) { m_state->select(uuid); });
    connect(row, &ProjectWidget::openClicked, this, &BookmarksList::openClicked);
    return row;
}

void BookmarksList::rebuild() {
    if (QWidget *old = std::exchange(m_emptyBox, nullptr)) {
        // The link's click may still be running inside it.
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The label sits inside the old box and goes with it, so the pointer is cleared before
    // emptyMessage() can hand it out.
    m_empty = nullptr;
    const bool none = m_state->projects().isEmpty();
    m_rows->setVisible(!none);
    if (!none)
        return;
    const S &s = S::of(this);
    // Our own texts around a link; each escaped, since a table text is no markup either.
    auto *message = new QLabel;
    message->setObjectName(QStringLiteral("noBookmarks"));
    message->setTextFormat(Qt::RichText);
    message->setText(s.noBookmarksMessage().toHtmlEscaped() +
                     QStringLiteral("<a href=\"add\" style=\"color: white; text-decoration: underline;\">") +
                     s.addButtonText().toHtmlEscaped() + QStringLiteral("</a>") +
                     s.noBookmarksMessageEnd().toHtmlEscaped());
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setMaximumWidth(emptyMessageMaxWidth);
    message->setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
    message->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    message->setFocusPolicy(Qt::StrongFocus);
    connect(message, &QLabel::linkActivated, this, &BookmarksList::addClicked);
    // The sentence takes up to its 500 and wraps there; the sides take what is left.
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Of 800 free pixels the weights alone would give the label about 784, but its maximum holds
    // it at 500 and the two sides share the other 300, 150 each.
    row->addWidget(message, 100);
    row->addStretch(1);
    auto *box = new QWidget;
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addStretch();
    boxLayout->addLayout(row);
    boxLayout->addStretch();
    m_empty = message;
    m_emptyBox = box;
    m_layout->addWidget(box);
}
