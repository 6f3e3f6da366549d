#include "TextFieldWidget.h"

#include "InputFieldWidget.h"
#include "generated/S.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TextFieldWidget::TextFieldWidget(std::function<void(const QString &)> onChanged, const QString &title,
                                 const QString &initial, int maxLines, QWidget *parent)
    : QFrame(parent)
    , m_counter(new QLabel)
    , m_outline(new QFrame)
    , m_text(initial)
    , m_onChanged(std::move(onChanged)) {
    const ThemeData &t = Theme::darkThemeData();
    const QString hint = S::of(this).text_please_write();
    auto *titleLabel = new QLabel(title);
    titleLabel->setFont(t.font(TextStyle::TitleSmall));

    m_outline->setObjectName(QStringLiteral("outline"));
    auto *icon = new IconLabel(QStringLiteral("text_fields"), t.hint, 20);
    icon->setAlignment(Qt::AlignTop);
    auto *fieldRow = new QHBoxLayout(m_outline);
    fieldRow->setContentsMargins(10, 8, 10, 8);
    fieldRow->addWidget(icon, 0, Qt::AlignTop);

    QWidget *field;
    if (maxLines <= 1) {
        m_line = new QLineEdit(initial);
        m_line->setFrame(false);
        m_line->setPlaceholderText(hint);
        connect(m_line, &QLineEdit::textEdited, this, &TextFieldWidget::edited);
        field = m_line;
    } else {
        m_multi = new QPlainTextEdit(initial);
        m_multi->setPlaceholderText(hint);
        m_multi->setFrameShape(QFrame::NoFrame);
        m_multi->setTabChangesFocus(true);
        const int lineHeight = m_multi->fontMetrics().lineSpacing();
        m_multi->setFixedHeight(lineHeight * maxLines + 2 * int(m_multi->document()->documentMargin()) + 4);
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = m_multi->toPlainText();
            if (text != m_text)
                edited(text);
        });
        field = m_multi;
    }
    field->setAccessibleName(title);
    field->installEventFilter(this);
    fieldRow->addWidget(field, 1);

    m_counter->setFont(t.font(TextStyle::BodySmall));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setText(QString::number(m_text.size()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 12, 15, 10);
    column->setSpacing(8);
    column->addWidget(titleLabel);
    column->addWidget(m_outline);
    column->addWidget(m_counter);
}

void TextFieldWidget::edited(const QString &text) {
    // Stored before the callback runs, so m_onChanged reads the new value from text().
    m_text = text;
    // QString counts UTF-16 units, so an emoji stored as a surrogate pair adds 2 to the counter.
    m_counter->setText(QString::number(text.size()));
    if (m_onChanged)
        m_onChanged(text);
}

bool TextFieldWidget::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_line || watched == m_multi) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        EditCard::setOutlineFocused(m_outline, event->type() == QEvent::FocusIn);
    return QFrame::eventFilter(watched, event);
}

void TextFieldWidget::paintEvent(QPaintEvent *) {
    EditCard::paintCard(this);
}
