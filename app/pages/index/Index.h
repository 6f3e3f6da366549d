#pragma once
// The main screen: one navigation control, which adapts to the width, and a body
// showing the selected one of five modules. Only the selected module exists; a
// module that is left is dropped and made afresh when chosen again.

#include "main/Screen.h"

#include <QPointer>

class HomeModuleState;
class IndexNavigation;
class QPropertyAnimation;

class Index : public Screen {
    Q_OBJECT
public:
    enum class Navigation { BottomBar, CompactRail, ExtendedRail, WideRail };
    Q_ENUM(Navigation)

    static constexpr int ModuleCount = 5;

    explicit Index(QWidget *parent = nullptr);

    // Which navigation a width gets; the lower bound belongs to each range.
    static Navigation navigationFor(int width);

    int selectedIndex() const { return m_selected; }
    Navigation navigation() const { return m_navigation; }
    Screen *currentModule() const { return m_module; }
    IndexNavigation *bottomBar() const { return m_bar; }
    IndexNavigation *compactRail() const { return m_compactRail; }
    IndexNavigation *extendedRail() const { return m_extendedRail; }
    // The home feed's state, kept while the main screen lives.
    HomeModuleState *homeState() const { return m_home; }
    // Shows module i; the module already shown stays as it is.
    void select(int index);

    void rebuild() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    IndexNavigation *navigationWidget(Navigation navigation) const;
    QRect navigationRect(Navigation navigation) const;
    QRect bodyRect() const;
    void applyNavigation(bool animate);
    void placeChildren();

    int m_selected = 0;
    Navigation m_navigation = Navigation::WideRail;
    bool m_laidOut = false;
    QPointer<Screen> m_module;
    IndexNavigation *m_bar;
    IndexNavigation *m_compactRail;
    IndexNavigation *m_extendedRail;
    HomeModuleState *m_home;
    QPointer<QPropertyAnimation> m_slide;
};
