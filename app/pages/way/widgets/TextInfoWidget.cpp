/*
 * Shows a title above a wrapping text, both held only in their labels, from which title() and
 * text() read them back.
 */
#include "TextInfoWidget.h"

#include "theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

TextInfoWidget::TextInfoWidget(const QString &title, const QString &text, QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(title + QStringLiteral(":")))
    , m_text(new QLabel(text)) {
    setObjectName(QStringLiteral("textInfo"));
    const ThemeData &t = Theme::darkThemeData();
    m_title->setFont(t.font(TextStyle::TitleSmall));
    m_text->setFont(t.font(TextStyle::BodyMedium));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text keeps markup characters in the given strings visible instead of having them
    // rendered.
    m_text->setTextFormat(Qt::PlainText);
    m_title->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
}

// Includes the colon the constructor adds: a title "Task" is returned as "Task:".
QString TextInfoWidget::title() const {
    return m_title->text();
}
QString TextInfoWidget::text() const {
    return m_text->text();
}
