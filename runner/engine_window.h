#pragma once
// The program's main window: it runs the engine's view in its client area and
// shows itself once the engine has drawn its first frame.

#include "engine_client.h"
#include "win32_window.h"

class EngineWindow : public Win32Window {
public:
    EngineWindow(EngineClient &client, LorvansEngine *engine);
    ~EngineWindow() override;

    // The program's main window: titled "Lorvans", at (10, 10), 1280 x 720 logical units.
    bool createMain();

    bool handleMessage(QEvent *event) override;
    LorvansViewController *controller() const { return m_controller; }
    // Plug-in registration names, in the order they were registered.
    const QStringList &registeredPlugins() const { return m_plugins; }

protected:
    bool onCreated() override;
    void onDestroyed() override;

private:
    void releaseController();
    EngineClient &m_client;
    LorvansEngine *m_engine; // owned by the controller once created
    LorvansViewController *m_controller = nullptr;
    QStringList m_plugins;
};
