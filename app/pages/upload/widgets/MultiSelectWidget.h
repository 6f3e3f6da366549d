#pragma once
// A titled card of choice chips in wrapping rows: one chip per option, chosen
// when the option is in the selection, then one chosen chip per selected text
// that is not an option (a text the author added earlier, or one the server
// sent that is no longer offered), so nothing chosen is lost. With single,
// choosing a chip clears the others. With allowAdd a small "+" opens
// AddTagDialog, whose text becomes a new chosen chip. changed() carries the
// chosen texts in the chips' order after every change.

#include <QFrame>
#include <QList>
#include <QStringList>

class AddTagDialog;
class ChoiceChip;
class QLabel;
class QToolButton;

class MultiSelectWidget : public QFrame {
    Q_OBJECT
public:
    MultiSelectWidget(const QString &title, const QStringList &options, const QStringList &selection,
                      bool allowAdd, bool single, QWidget *parent = nullptr);

    QStringList chosen() const;
    const QList<ChoiceChip *> &chips() const { return m_chips; }
    bool isSingle() const { return m_single; }
    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    // The hint "Multiple Selection"; null with single.
    QLabel *hintLabel() const { return m_hint; }
    // The "+" button; null without allowAdd.
    QToolButton *addButton() const { return m_add; }

    // What Save of the "+" dialog does: the text, trimmed, becomes a new chosen chip;
    // a chip that already shows it is chosen instead; an empty text adds nothing.
    void addText(const QString &text);
    // Opens the "+" dialog over this card (window-modal, without blocking).
    AddTagDialog *openAddDialog();

signals:
    void changed(const QStringList &chosen);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ChoiceChip *appendChip(const QString &text, bool chosen);
    void choose(ChoiceChip *chip, bool on);
    void retranslate();

    bool m_single;
    QLabel *m_title;
    QLabel *m_hint = nullptr;
    QToolButton *m_add = nullptr;
    QWidget *m_chipArea;
    QList<ChoiceChip *> m_chips;
};
