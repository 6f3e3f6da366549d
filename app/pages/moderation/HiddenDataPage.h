#pragma once
// The content management page of one way, opened from the way page's menu: hide
// this way, or every way of its author, from the viewer's own lists, or open the
// complaint form about the way. The author of the way is offered the complaint only:
// one's own ways stay shown to oneself.

#include "main/Screen.h"

#include <QCoro/QCoroTask>

class AppBar;
class QLabel;
class HiddenDataPageState;
class SimpleButton;

class HiddenDataPage : public Screen {
    Q_OBJECT
public:
    // authorId: whose ways "hide the author" hides (the lists are told); ownWay: the
    // viewer wrote the way.
    explicit HiddenDataPage(const QString &wayId, const QString &authorId = {}, bool ownWay = false,
                            QWidget *parent = nullptr);
    void rebuild() override;

    HiddenDataPageState *state() const { return m_state; }
    SimpleButton *hideWayButton() const { return m_hideWay; }
    SimpleButton *hideAuthorButton() const { return m_hideAuthor; }
    SimpleButton *complainButton() const { return m_complain; }
    // Opens the complaint form about the same way on top.
    QCoro::Task<> openComplaint();

private:
    void showWaiting();

    HiddenDataPageState *m_state;
    AppBar *m_bar;
    SimpleButton *m_hideWay;
    SimpleButton *m_hideAuthor;
    QLabel *m_title;
    QLabel *m_note;
    SimpleButton *m_complain;
};

// Pushes the content management page of a way and waits until it closes.
QCoro::Task<> openHiddenDataPage(QString wayId, QString authorId = {}, bool ownWay = false);
