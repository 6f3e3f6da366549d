#pragma once
// Messages the request layer must show the user (a refused sign-in, say) without
// knowing how: the application root installs the hook that shows them (snack bars),
// tests install their own. With no hook a message goes to the console.

#include <QString>
#include <functional>

namespace Notices {

using Hook = std::function<void(const QString &text, int seconds)>;

void setHook(Hook hook);
// Shows text for the given whole seconds through the installed hook.
void show(const QString &text, int seconds);

} // namespace Notices
