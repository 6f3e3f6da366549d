#pragma once
// A top-level window with a child view filling its client area. The name keeps
// the host's shape on every platform; the window itself is a Qt window, and the
// few Windows-only calls go through platform.h.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QEvent;

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    // Creates the window (hidden) with a DPI-scaled origin and size; false on failure.
    bool create(const QString &title, Point origin, Size size);
    bool show();
    void destroy();
    void setChildContent(QWidget *content);
    QWidget *getHandle() const { return m_window; }
    QRect getClientArea() const;
    void setQuitOnClose(bool quit) { m_quitOnClose = quit; }

    static int liveWindowCount();
    static bool classRegistered();

    // The window procedure: every event of the window passes here first.
    // Returns true when handled (the window then does nothing else with it).
    virtual bool handleMessage(QEvent *event);

protected:
    virtual bool onCreated() { return true; }
    virtual void onDestroyed() {}
    QWidget *childContent() const { return m_child; }

private:
    class Host;
    void updateTheme();
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_child;
    bool m_quitOnClose = false;
    int m_dpi = 96;
};
