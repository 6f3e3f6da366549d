#pragma once
// The registration form's country drop-down, drawn like the form's text inputs: a
// flag icon, the floating label and the choice. Offers the countries in the
// order of codes() and reports the chosen code.

#include <QFrame>
#include <functional>

class QComboBox;
class QLabel;

class CountryField : public QFrame {
    Q_OBJECT
public:
    // Codes sent, in the order offered.
    static const QStringList &codes();

    explicit CountryField(std::function<void(const QString &)> onChosen, QWidget *parent = nullptr);
    QComboBox *comboBox() const { return m_combo; }
    QString code() const;
    // Re-reads the label and the country names.
    void rebuild();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    QComboBox *m_combo;
    std::function<void(const QString &)> m_onChosen;
};
