/*
 * Builds a card of chips and keeps the choice in the chips themselves: there is no separate list,
 * so chosen() reads the checked chips each time. Clicks reach choose(), which applies the single
 * rule and emits changed(). A text from the add dialog comes through addText(), which either
 * reuses a chip with that label or appends one and hands it to choose(). retranslate() fills in
 * the texts that depend on the language or the title.
 */
#include "MultiSelectWidget.h"

#include "AddTagDialog.h"
#include "ChoiceChip.h"
#include "SelectCard.h"
#include "controls/InputFieldWidget.h"
#include "generated/S.h"
#include "pages/way/widgets/FlowLayout.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

MultiSelectWidget::MultiSelectWidget(const QString &title, const QStringList &options,
                                     const QStringList &selection, bool allowAdd, bool single,
                                     QWidget *parent)
    : QFrame(parent)
    , m_single(single)
    , m_title(new QLabel(title, this))
    , m_chipArea(new QWidget(this)) {
    setObjectName(QStringLiteral("multiSelect"));
    const ThemeData &t = Theme::darkThemeData();
    m_title->setFont(t.font(TextStyle::TitleSmall));
    m_title->setWordWrap(true);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(m_title, 1);
    if (allowAdd) {
        m_add = new QToolButton(this);
        m_add->setObjectName(QStringLiteral("addOwn"));
        m_add->setProperty("styleRole", QStringLiteral("bareButton"));
        m_add->setIcon(Icons::icon(QStringLiteral("add"), t.onSurface, 20));
        m_add->setIconSize({20, 20});
        m_add->setFixedSize(20, 20);
        m_add->setCursor(Qt::PointingHandCursor);
        m_add->setFocusPolicy(Qt::StrongFocus);
        titleRow->addWidget(m_add, 0, Qt::AlignVCenter);
        connect(m_add, &QToolButton::clicked, this, &MultiSelectWidget::openAddDialog);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 12, 15, 12);
    column->setSpacing(6);
    column->addLayout(titleRow);
    if (!single) {
        m_hint = new QLabel(this);
        m_hint->setFont(t.font(TextStyle::BodySmall));
        m_hint->setProperty("styleRole", QStringLiteral("mutedText"));
        column->addWidget(m_hint);
    }
    // The layout installs itself on m_chipArea through its parent argument. appendChip() reaches
    // it by m_chipArea->layout(), so it must exist before the first chip.
    new FlowLayout(6, m_chipArea);
    column->addSpacing(2);
    column->addWidget(m_chipArea);
    // Its height follows its width (the chips wrap); a policy that cannot shrink would make
    // the tall narrow hint a floor, and a scrolling form would grow by it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // The first chips bypass choose(), so building the card emits no changed().
    for (const QString &option : options)
        appendChip(option, selection.contains(option));
    // With options A, B and selection X, B, X the chips become A, B, X with B and X chosen; the
    // second X is dropped here.
    QStringList extras;
    for (const QString &text : selection) {
        if (!options.contains(text) && !extras.contains(text))
            extras << text;
    }
    for (const QString &text : extras)
        appendChip(text, true);
    // The hint and the add button have no words until this call, so it comes after both are made.
    retranslate();
}

ChoiceChip *MultiSelectWidget::appendChip(const QString &text, bool chosen) {
    auto *chip = new ChoiceChip(text, chosen, m_chipArea);
    m_chipArea->layout()->addWidget(chip);
    // Tab walks the chips in their order, after what came before them.
    if (!m_chips.isEmpty())
        setTabOrder(m_chips.last(), chip);
    m_chips << chip;
    connect(chip, &ChoiceChip::clicked, this, [this, chip](bool on) { choose(chip, on); });
    return chip;
}

// Turning a chip off skips the single branch, so a single card can end up with nothing chosen. The
// others are cleared before the one emit, so listeners get the final list and not a step between.
void MultiSelectWidget::choose(ChoiceChip *chip, bool on) {
    if (m_single && on) {
        for (ChoiceChip *other : std::as_const(m_chips)) {
            if (other != chip)
                other->setChecked(false);
        }
    }
    chip->setChecked(on);
    emit changed(chosen());
}

// Follows the order of m_chips and not the order of clicking: choosing C, then A gives A, C.
QStringList MultiSelectWidget::chosen() const {
    QStringList texts;
    for (const ChoiceChip *chip : m_chips) {
        if (chip->isChecked())
            texts << chip->label();
    }
    return texts;
}

void MultiSelectWidget::addText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    for (ChoiceChip *chip : std::as_const(m_chips)) {
        if (chip->label() == trimmed) {
            // Remembered so that adding a text that is already chosen stays silent; changed() goes
            // out only when the list differs.
            const QStringList before = chosen();
            if (m_single) {
                for (ChoiceChip *other : std::as_const(m_chips))
                    other->setChecked(other == chip);
            } else {
                chip->setChecked(true);
            }
            if (chosen() != before)
                emit changed(chosen());
            return;
        }
    }
    // Appended unchosen and then chosen through choose(), so that a single card clears its other
    // chips and changed() is emitted once.
    ChoiceChip *chip = appendChip(trimmed, false);
    choose(chip, true);
}

// The dialog deletes itself on closing, so the returned pointer holds only while it is open.
AddTagDialog *MultiSelectWidget::openAddDialog() {
    auto *dialog = new AddTagDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &AddTagDialog::submitted, this, &MultiSelectWidget::addText);
    dialog->open();
    return dialog;
}

void MultiSelectWidget::setTitle(const QString &title) {
    m_title->setText(title);
    // The accessible names are derived from the title, so they are set anew with it.
    retranslate();
}

void MultiSelectWidget::retranslate() {
    const S &s = S::of(this);
    const QString title = SelectCard::spokenTitle(m_title->text());
    setAccessibleName(title);
    if (m_hint)
        m_hint->setText(s.multiSelection());
    if (m_add) {
        m_add->setToolTip(s.add_own_text());
        m_add->setAccessibleName(s.add_own_text() + QStringLiteral(": ") + title);
    }
}

void MultiSelectWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void MultiSelectWidget::paintEvent(QPaintEvent *) {
    EditCard::paintCard(this);
}
