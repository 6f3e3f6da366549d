#pragma once
// The rules screen every installation passes once: both agreements ticked, then
// "I accept" stores read_rules and opens the main screen.

#include "main/Screen.h"

#include <QCoro/QCoroTask>

class QCheckBox;
class QLabel;
class LanguageToggle;
class SimpleButton;

class RulesWidget : public Screen {
    Q_OBJECT
public:
    explicit RulesWidget(QWidget *parent = nullptr);
    void rebuild() override;

    bool eulaAccepted() const { return m_eulaAccepted; }
    bool policyAccepted() const { return m_policyAccepted; }
    void setUELA(bool on);
    void setPolicy(bool on);
    QCoro::Task<> accept();
    // Which static page a link opens for the stored language.
    enum class Link { Licence, Policy };
    static QString pageIdFor(Link link, const QString &storedLanguage);
    QCoro::Task<> openLink(Link link);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_card = nullptr;
    QLabel *m_title;
    QCheckBox *m_eulaBox;
    QCheckBox *m_policyBox;
    QLabel *m_eulaText;
    QLabel *m_policyText;
    SimpleButton *m_accept;
    LanguageToggle *m_toggle;
    bool m_eulaAccepted = false;
    bool m_policyAccepted = false;
};
