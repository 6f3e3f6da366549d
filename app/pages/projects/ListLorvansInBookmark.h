#pragma once
// The ways of one project (route /project/get?project_id=...): a back arrow, the
// project's name once loaded and a share button over the cards of its ways.

#include "main/Screen.h"

#include <QCoro/QCoroTask>

class AppBar;
class ListLorvansInBookmarkState;
class QToolButton;
class QVBoxLayout;

class ListLorvansInBookmark : public Screen {
    Q_OBJECT
public:
    explicit ListLorvansInBookmark(const QString &projectId, QWidget *parent = nullptr);
    void rebuild() override;

    ListLorvansInBookmarkState *state() const { return m_state; }
    AppBar *titleBar() const { return m_bar; }
    QToolButton *shareButton() const { return m_share; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showBody();
    // Opens a way and, once its page closes, asks for the project again.
    void openWay(const QString &wayId);
    void placeTitle();

    ListLorvansInBookmarkState *m_state;
    AppBar *m_bar;
    QToolButton *m_share;
    QVBoxLayout *m_bodyLayout;
    QWidget *m_body = nullptr;
};
