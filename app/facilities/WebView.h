#pragma once
// The embedded web view facility. No screen embeds one; the host still offers it
// so a later screen can, and the registration order stays that of every platform.

#include <QString>

class QWidget;

class WebView {
public:
    virtual ~WebView() = default;
    virtual bool available() const = 0;
};
