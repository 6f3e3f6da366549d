/*
 * Collects a project name and returns it as the result of popping the page off the router. The
 * field's callback keeps m_name in step with the typing, and Save or Enter in the field leads to
 * save, which pops with that name, while goBack pops without a value. Both share m_closing, so the
 * first of them to get past its checks decides the result.
 */
#include "AddProjectPage.h"

#include "controls/SimpleButton.h"
#include "controls/SimpleInputFieldContainer.h"
#include "generated/S.h"
#include "main/Router.h"
#include "theme/AppBar.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int addProjectFieldMaxWidth = 1000;
} // namespace

AddProjectPage::AddProjectPage(QWidget *parent)
    : Screen(parent)
    , m_field(new SimpleInputFieldContainer([this](const QString &text) { m_name = text; }, QString(),
                                            QStringLiteral("bookmark_border")))
    , m_save(new SimpleButton(
          QString(), [this] { save(); }, 200, 45, 20))
    , m_close(AppBar::iconButton(QStringLiteral("close"), QStringLiteral("closeAddProject"),
                                 QStringLiteral("Esc"))) {
    setObjectName(QStringLiteral("AddProjectPage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    // Window is the role that auto-fill paints with; together they give the page its own
    // background over the screen beneath.
    p.setColor(QPalette::Window, Theme::darkThemeData().primary);
    setPalette(p);
    m_field->setObjectName(QStringLiteral("projectName"));
    m_field->setMaximumWidth(addProjectFieldMaxWidth);
    m_save->setObjectName(QStringLiteral("saveProject"));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(20, 20, 20, 0);
    top->addWidget(m_field, 1);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("addProjectBar"));
    bar->setFixedSize(300, 75);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 0, 10, 0);
    barLayout->addWidget(m_save);
    barLayout->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addLayout(top);
    layout->addStretch();
    layout->addWidget(bar, 0, Qt::AlignHCenter);

    connect(m_close, &QToolButton::clicked, this, &AddProjectPage::goBack);
    connect(nameEdit(), &QLineEdit::returnPressed, this, &AddProjectPage::save);
    setFirstField(nameEdit());
    rebuild();
}

QLineEdit *AddProjectPage::nameEdit() const {
    return m_field->lineEdit();
}

void AddProjectPage::rebuild() {
    const S &s = S::of(this);
    m_field->setLabel(s.name_bookmark());
    m_save->setText(s.save());
}

// Once closing, a second Save (a double click, Enter held down) hands back nothing more.
void AddProjectPage::save() {
    Router *router = Router::instance();
    // The call to pop names no page, so this one must be the current screen, or another could be
    // closed in its place.
    if (m_closing || !router || router->currentScreen() != this)
        return;
    m_closing = true;
    router->pop(m_name);
}

void AddProjectPage::goBack() {
    Router *router = Router::instance();
    if (m_closing || !router || router->currentScreen() != this)
        return;
    // The flag is set before pop and never reset, so a page serves one time and has to be made
    // anew for the next project.
    m_closing = true;
    router->pop();
}
