/*
 * Keeps the raw choice and button label and derives the shown words from them in retranslate(),
 * which the constructor, both setters and a language change all run.
 */
#include "SelectDataWidget.h"

#include "generated/S.h"

SelectDataWidget::SelectDataWidget(const QString &title, const QString &current, const QString &buttonText,
                                   QWidget *parent)
    : SelectCard(title, parent)
    , m_current(current)
    , m_buttonText(buttonText) {
    setObjectName(QStringLiteral("selectData"));
    retranslate();
}

void SelectDataWidget::setCurrent(const QString &current) {
    m_current = current;
    retranslate();
}

void SelectDataWidget::setButtonLabel(const QString &buttonText) {
    m_buttonText = buttonText;
    retranslate();
}

// current() still returns "[]" as it was given; only the shown text is replaced. "[3]" is shown
// unchanged.
void SelectDataWidget::retranslate() {
    const S &s = S::of(this);
    // "[]" is an empty list of raw files written out.
    const bool none = m_current.isEmpty() || m_current == QStringLiteral("[]");
    setShownText(none ? s.file_not_selected() : m_current);
    setButtonText(m_buttonText.isEmpty() ? s.select() : m_buttonText);
}
