#pragma once
// The feed's type filter: a three-position toggle (all, preview, on sale) with
// the current choice selected, and a cross that closes the dialog. A choice
// takes effect at once; the dialog stays open.

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QToolButton;
class HomeModuleState;

class HomeFilterDialog : public QDialog {
    Q_OBJECT
public:
    HomeFilterDialog(HomeModuleState *state, QWidget *parent = nullptr);

    QAbstractButton *position(int index) const;
    QToolButton *closeButton() const { return m_close; }
    int selectedPosition() const;

private:
    HomeModuleState *m_state;
    QButtonGroup *m_group;
    QToolButton *m_close;
};
