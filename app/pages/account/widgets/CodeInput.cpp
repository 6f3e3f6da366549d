#include "CodeInput.h"

#include "generated/S.h"
#include "theme/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Accepts ASCII digits only; QChar::isDigit() would also let through digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

CodeInput::CodeInput(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("codeInput"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    QFont digitFont = Theme::darkThemeData().font(TextStyle::HeadlineLarge);
    for (int i = 0; i < kLength; ++i) {
        auto *cell = new QLineEdit(this);
        cell->setObjectName(QStringLiteral("codeCell%1").arg(i));
        cell->setFixedSize(kCellWidth, kCellHeight);
        cell->setAlignment(Qt::AlignCenter);
        cell->setMaxLength(1);
        cell->setFont(digitFont);
        cell->setContextMenuPolicy(Qt::NoContextMenu);
        cell->setAcceptDrops(false);
        cell->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                  Qt::ImhNoAutoUppercase);
        cell->setAccessibleName(S::of(this).a11y_code_cell(QString::number(i + 1), QString::number(kLength)));
        cell->installEventFilter(this);
        row->addWidget(cell);
        m_cells << cell;
    }
    for (int i = 1; i < kLength; ++i)
        setTabOrder(m_cells[i - 1], m_cells[i]);
    setFocusProxy(m_cells.first());
    setFixedSize(kLength * kCellWidth + (kLength - 1) * kGap, kCellHeight);
    applyStyle();
}

// An empty cell adds nothing, so a gap does not show in the result: 1, empty, 3 gives "13". Use
// isComplete() to tell a full code.
QString CodeInput::code() const {
    QString out;
    for (const QLineEdit *cell : m_cells)
        out += cell->text();
    return out;
}

bool CodeInput::isComplete() const {
    return firstEmpty() < 0;
}

// Returns -1 when every cell is filled, which isComplete() and focusCell() rely on.
int CodeInput::firstEmpty() const {
    for (int i = 0; i < kLength; ++i) {
        if (m_cells[i]->text().isEmpty())
            return i;
    }
    return -1;
}

// Skips characters that are not digits and ignores digits past the sixth: "12-34" fills four cells
// and empties the last two. The focus stays where it is.
void CodeInput::setCode(const QString &text) {
    QString digits;
    for (QChar c : text) {
        if (isDigit(c))
            digits += c;
    }
    for (int i = 0; i < kLength; ++i)
        m_cells[i]->setText(i < digits.size() ? QString(digits[i]) : QString());
    tellChanged();
}

void CodeInput::clear() {
    setCode({});
}

// Only this call changes the error mark; typing, pasting and clear() leave it, so the owner has to
// reset it.
void CodeInput::setError(bool error) {
    if (error == m_error)
        return;
    m_error = error;
    applyStyle();
}

void CodeInput::focusCell() {
    const int empty = firstEmpty();
    moveTo(empty < 0 ? kLength - 1 : empty);
}

// Out-of-range indexes are ignored, which lets Left in the first cell and Right in the last one
// call this without a check of their own.
void CodeInput::moveTo(int index) {
    if (index < 0 || index >= kLength)
        return;
    // Whatever leads the router or a window to focus this control lands on this cell.
    setFocusProxy(m_cells[index]);
    m_cells[index]->setFocus(Qt::OtherFocusReason);
}

void CodeInput::tellChanged() {
    emit changed(code());
}

// Replaces a digit already in the cell. In the last cell the focus stays, so another digit
// overwrites the sixth.
void CodeInput::typeDigit(int index, QChar digit) {
    m_cells[index]->setText(QString(digit));
    if (index + 1 < kLength)
        moveTo(index + 1);
    tellChanged();
}

// Takes the text whole or not at all: after spaces and hyphens are removed, one other character,
// as in "12a4", leaves the cells unchanged.
void CodeInput::paste(int index, const QString &text) {
    QString digits = text;
    digits.remove(QChar(u' ')).remove(QChar(u'-'));
    digits = digits.trimmed();
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), isDigit))
        return;
    // A whole code fills every cell, wherever it was pasted.
    const int start = digits.size() == kLength ? 0 : index;
    // A shorter text starts at the current cell and is cut at the end: "123" at index 4 fills 4
    // and 5 and drops the 3. The focus goes one past the last filled cell, so "12" at index 1 ends
    // at index 3.
    int last = start;
    for (int i = 0; i < digits.size() && start + i < kLength; ++i) {
        m_cells[start + i]->setText(QString(digits[i]));
        last = start + i;
    }
    moveTo(std::min(last + 1, kLength - 1));
    tellChanged();
}

// Tab and Shift+Tab step over the other cells to the next control.
void CodeInput::leave(bool forward) {
    // The focus chain is a ring, so a search that finds no other usable control comes back to an
    // end cell; the loop stops there and the focus stays put.
    QWidget *w = forward ? m_cells.last()->nextInFocusChain() : m_cells.first()->previousInFocusChain();
    while (w && w != m_cells.first() && w != m_cells.last()) {
        if (!m_cells.contains(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    }
}

// True means the key is used up and the line edit never sees it; false lets the event go on to the
// cell.
bool CodeInput::handleKey(int index, QKeyEvent *event) {
    if (event->matches(QKeySequence::Paste)) {
        paste(index, QApplication::clipboard()->text());
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (!m_cells[index]->text().isEmpty()) {
            m_cells[index]->clear();
            tellChanged();
        } else if (index > 0) {
            // With the cells 1, 2, empty and the focus in the empty one, this removes the 2 and
            // moves there, so repeated Backspace eats the code from the end.
            m_cells[index - 1]->clear();
            moveTo(index - 1);
            tellChanged();
        }
        return true;
    case Qt::Key_Delete:
        if (!m_cells[index]->text().isEmpty()) {
            m_cells[index]->clear();
            tellChanged();
        }
        return true;
    case Qt::Key_Left:
        moveTo(index - 1);
        return true;
    case Qt::Key_Right:
        moveTo(index + 1);
        return true;
    case Qt::Key_Home:
        moveTo(0);
        return true;
    case Qt::Key_End:
        moveTo(kLength - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isComplete())
            emit submitted(code());
        return true;
    case Qt::Key_Tab:
        leave(true);
        return true;
    case Qt::Key_Backtab:
        leave(false);
        return true;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && isDigit(text[0]) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeDigit(index, text[0]);
        return true;
    }
    // Letters and other characters have no place in a code; shortcuts pass on.
    return !text.isEmpty() && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier);
}

bool CodeInput::eventFilter(QObject *watched, QEvent *event) {
    const int index = int(m_cells.indexOf(static_cast<QLineEdit *>(watched)));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Nothing changes while a check of the code runs.
        if (!isEnabled())
            return true;
        return handleKey(index, static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod: {
        if (!isEnabled())
            return true;
        // Text from an input method goes through the same rules as typed text.
        auto *im = static_cast<QInputMethodEvent *>(event);
        // Only committed text counts; text still being composed has an empty commit string and is
        // swallowed without effect.
        const QString text = im->commitString();
        if (text.size() == 1 && isDigit(text[0]))
            typeDigit(index, text[0]);
        else if (!text.isEmpty())
            paste(index, text);
        return true;
    }
    case QEvent::FocusIn:
        // Covers focus that did not come through moveTo(), such as a click on a cell.
        setFocusProxy(m_cells[index]);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CodeInput::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyStyle();
    if (event->type() == QEvent::LanguageChange)
        nameCells();
}

void CodeInput::nameCells() {
    const S &s = S::of(this);
    for (int i = 0; i < kLength; ++i)
        m_cells[i]->setAccessibleName(s.a11y_code_cell(QString::number(i + 1), QString::number(kLength)));
}

void CodeInput::applyStyle() {
    // The cells' borders turn to the error colour through the style sheet's `error` rules.
    Theme::setStyleState(this, "error", m_error);
}
