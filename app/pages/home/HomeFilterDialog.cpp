/*
 * Builds a row of exclusive, checkable buttons whose group ids are the positions 0, 1 and 2, and
 * passes each clicked id to the m_choose callback. The feed's constructor only wraps its state in
 * such a callback and delegates to the general one. The group holds the current choice, so the
 * dialog keeps no copy of it.
 */
#include "HomeFilterDialog.h"

#include "HomeModuleState.h"
#include "generated/S.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The callback holds state as a plain pointer, so state must be non-null and outlive the clicks on
// this dialog.
HomeFilterDialog::HomeFilterDialog(HomeModuleState *state, QWidget *parent)
    : HomeFilterDialog(
          state->filterType(), state->forPay(), [state](int index) { state->chooseFilter(index); }, parent) {}

HomeFilterDialog::HomeFilterDialog(int filterType, const QString &forPay, std::function<void(int)> choose,
                                   QWidget *parent)
    : QDialog(parent)
    , m_choose(std::move(choose))
    , m_group(new QButtonGroup(this))
    , m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("filterDialog"));
    setModal(true);
    const S &s = S::of(this);
    setWindowTitle(s.filter());
    const ThemeData &theme = Theme::darkThemeData();

    auto *title = new QLabel(s.filter(), this);
    title->setFont(theme.font(TextStyle::TitleMedium));
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setIcon(Icons::icon(QStringLiteral("close")));
    m_close->setIconSize({24, 24});
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Esc"));
    m_close->setAccessibleName(S::of(this).close());
    connect(m_close, &QToolButton::clicked, this, &QDialog::accept);

    auto *head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(m_close);

    // The toggle: three joined segments, the chosen one filled green.
    auto *toggle = new QHBoxLayout;
    toggle->setSpacing(0);
    const QStringList texts = {s.all(), s.preview(), forPay};
    for (int i = 0; i < texts.size(); ++i) {
        auto *button = new QPushButton(texts[i], this);
        button->setObjectName(QStringLiteral("position%1").arg(i));
        button->setCheckable(true);
        button->setMinimumSize(110, 40);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("styleRole", QStringLiteral("filterSegment"));
        if (i == 0)
            button->setProperty("segment", QStringLiteral("first"));
        else if (i == texts.size() - 1)
            button->setProperty("segment", QStringLiteral("last"));
        m_group->addButton(button, i);
        toggle->addWidget(button);
    }
    // Filter values start at -1 and ids at 0, so -1 checks button 0 and 1 checks button 2. A value
    // outside that range finds no button and leaves none checked.
    if (QAbstractButton *current = m_group->button(filterType + 1))
        current->setChecked(true);
    // idClicked comes from clicks and not from setChecked(), so the preselection above does not
    // call m_choose. Clicking the segment already chosen does call it again.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_choose)
            m_choose(id);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 16, 24);
    layout->setSpacing(16);
    layout->addLayout(head);
    layout->addLayout(toggle);
}

QAbstractButton *HomeFilterDialog::position(int index) const {
    return m_group->button(index);
}

// Is -1 while no segment is checked.
int HomeFilterDialog::selectedPosition() const {
    return m_group->checkedId();
}
