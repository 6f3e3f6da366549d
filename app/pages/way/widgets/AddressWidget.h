#pragma once
// The place of a way: the fixed title, the street as selectable text and a map
// button. The button runs the action with false, opens the map of the
// surroundings of the place text, and runs the action with true when it closes.

#include <QCoro/QCoroTask>
#include <QFrame>
#include <functional>

class QLabel;
class QToolButton;

class AddressWidget : public QFrame {
    Q_OBJECT
public:
    AddressWidget(const QString &street, const QString &place, std::function<void(bool)> action,
                  QWidget *parent = nullptr);

    QString street() const;
    QString place() const { return m_place; }
    QToolButton *mapButton() const { return m_mapButton; }

private:
    void openMap();

    QString m_place;
    std::function<void(bool)> m_action;
    QLabel *m_street;
    QToolButton *m_mapButton;
};
