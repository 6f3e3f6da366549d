/*
 * Lays out the title, choice and button of a selector and leaves the words of the last two to the
 * subclass. The subclass's retranslate() sends them through setShownText() and setButtonText(),
 * which also refresh what a screen reader is told, as setTitle() does. A press on the button
 * leaves as activated(); the card itself opens nothing.
 */
#include "SelectCard.h"

#include "WrappedLabel.h"
#include "controls/InputFieldWidget.h"
#include "controls/SimpleButton.h"
#include "theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// "** Place " gives "Place"; a star further inside the title stays.
QString SelectCard::spokenTitle(const QString &title) {
    QString t = title;
    while (t.startsWith(u'*'))
        t.remove(0, 1);
    return t.trimmed();
}

// The choice and the button are still empty here, and retranslate() is pure virtual at this point,
// so a subclass must call it in its own constructor.
SelectCard::SelectCard(const QString &title, QWidget *parent)
    : QFrame(parent)
    , m_title(title)
    , m_titleLabel(new QLabel(title, this))
    , m_choice(new WrappedLabel(this))
    // The button paints 8 of shadow room around its box: 92 + 8 fill the column.
    , m_button(new SimpleButton(QString(), nullptr, kButtonColumn - 8, kButtonHeight, 20, this)) {
    const ThemeData &t = Theme::darkThemeData();
    m_titleLabel->setFont(t.font(TextStyle::TitleSmall));
    m_titleLabel->setWordWrap(true);
    m_choice->setFont(t.font(TextStyle::BodyMedium));
    m_choice->setObjectName(QStringLiteral("choice"));

    auto *buttonColumn = new QWidget(this);
    buttonColumn->setFixedWidth(kButtonColumn);
    auto *columnLayout = new QVBoxLayout(buttonColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_button, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto *second = new QHBoxLayout;
    second->setSpacing(10);
    second->addWidget(m_choice, 1);
    second->addWidget(buttonColumn, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 12, 15, 10);
    column->setSpacing(6);
    column->addWidget(m_titleLabel);
    column->addLayout(second);
    // Minimum turns the hinted height into a floor: the card may grow but is not squeezed below
    // it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    connect(m_button, &SimpleButton::clicked, this, &SelectCard::activated);
}

// Defined here because the header only declares WrappedLabel ahead, and turning it into a QLabel
// pointer needs the full class.
QLabel *SelectCard::choiceLabel() const {
    return m_choice;
}

void SelectCard::setTitle(const QString &title) {
    m_title = title;
    m_titleLabel->setText(title);
    updateAccessibility();
}

QString SelectCard::shownText() const {
    return m_choice->text();
}

void SelectCard::setShownText(const QString &text) {
    m_choice->setText(text);
    // A longer text may wrap onto more lines, so the layout has to ask for the height again.
    m_choice->updateGeometry();
    updateAccessibility();
}

void SelectCard::setButtonText(const QString &text) {
    m_button->setText(text);
    updateAccessibility();
}

void SelectCard::updateAccessibility() {
    const QString title = spokenTitle(m_title);
    setAccessibleName(title);
    // "Select: Date and Time Record", and what is chosen now as its description.
    m_button->setAccessibleName(m_button->text() + QStringLiteral(": ") + title);
    m_button->setAccessibleDescription(m_choice->text());
}

void SelectCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void SelectCard::paintEvent(QPaintEvent *) {
    EditCard::paintCard(this);
}
