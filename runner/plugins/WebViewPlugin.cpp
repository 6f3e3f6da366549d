#include "facilities/WebView.h"
#include "plugin_registrant.h"
#include "plugins.h"

namespace {
// No web engine ships with the client; no screen embeds a page.
class NoWebView final : public WebView {
public:
    bool available() const override { return false; }
};
} // namespace

void WebViewPluginRegisterWithRegistrar(const PluginRegistrar &registrar) {
    registrar.addFacility<WebView>("WebView", new NoWebView);
}
