#pragma once
// The compact rounded input of the account screens, search and dialogs: a leading
// icon and a one-line field whose label floats above the text once there is any.

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class TextEditingController;

class SimpleInputFieldContainer : public QFrame {
    Q_OBJECT
public:
    SimpleInputFieldContainer(std::function<void(const QString &)> onChanged, const QString &label,
                              const QString &iconName, TextEditingController *controller = nullptr,
                              std::function<void()> onTap = nullptr, QWidget *parent = nullptr);

    TextEditingController *controller() const { return m_controller; }
    QLineEdit *lineEdit() const { return m_edit; }
    void setLabel(const QString &label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    void updateFloating();
    QLineEdit *m_edit;
    QLabel *m_floating;
    QLabel *m_icon;
    TextEditingController *m_controller;
    QString m_label;
    std::function<void(const QString &)> m_onChanged;
    std::function<void()> m_onTap;
};
