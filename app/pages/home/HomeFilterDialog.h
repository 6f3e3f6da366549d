#pragma once
// The feed's type filter: a three-position toggle (all, preview, on sale) with
// the current choice selected, and a cross that closes the dialog. A choice
// takes effect at once; the dialog stays open.

#include <QDialog>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QToolButton;
class HomeModuleState;

class HomeFilterDialog : public QDialog {
    Q_OBJECT
public:
    HomeFilterDialog(HomeModuleState *state, QWidget *parent = nullptr);
    // The same toggle for any list with the feed's filter values (the map's markers):
    // filterType -1, 0 or 1 pre-selected; choose gets the position 0, 1 or 2.
    HomeFilterDialog(int filterType, const QString &forPay, std::function<void(int)> choose,
                     QWidget *parent = nullptr);

    QAbstractButton *position(int index) const;
    QToolButton *closeButton() const { return m_close; }
    int selectedPosition() const;

private:
    std::function<void(int)> m_choose;
    QButtonGroup *m_group;
    QToolButton *m_close;
};
