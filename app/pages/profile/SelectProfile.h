#pragma once
// A user's channel page (route /user/profile?id=...; "-1" is the signed-in user):
// the header with the profile texts and filters, then the user's way tiles, paged
// as the list scrolls. The own page has a pencil that opens the profile editor.

#include "main/Screen.h"

class AppBar;
class ChannelHeader;
class PostButton;
class PostGridView;
class QToolButton;
class SelectProfileState;
class Spinner;

class SelectProfile : public Screen {
    Q_OBJECT
public:
    explicit SelectProfile(const QString &id, QWidget *parent = nullptr);
    void rebuild() override;

    SelectProfileState *state() const { return m_state; }
    PostGridView *grid() const { return m_grid; }
    ChannelHeader *header() const { return m_header; }
    // Opens the editor and, once it closes, starts the list again from page 1.
    void edit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void openTile(int row);

    SelectProfileState *m_state;
    AppBar *m_bar;
    QToolButton *m_pencil;
    PostGridView *m_grid;
    PostButton *m_delegate;
    ChannelHeader *m_header;
    Spinner *m_moreSpinner;
};
