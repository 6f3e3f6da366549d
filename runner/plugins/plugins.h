/*
 * Declares functions that each add one facility to the registrar they are given; that type is only
 * forward-declared here, so including this header does not pull in its definition.
 */
#pragma once
// The native plug-ins, one registration function each.

struct PluginRegistrar;

void WebViewPluginRegisterWithRegistrar(const PluginRegistrar &registrar);
void SecureStorePluginRegisterWithRegistrar(const PluginRegistrar &registrar);
void MediaLibrariesPluginRegisterWithRegistrar(const PluginRegistrar &registrar);
void VideoOutputPluginRegisterWithRegistrar(const PluginRegistrar &registrar);
void ShareSheetPluginRegisterWithRegistrar(const PluginRegistrar &registrar);
void UrlLauncherPluginRegisterWithRegistrar(const PluginRegistrar &registrar);
void VolumeControlPluginRegisterWithRegistrar(const PluginRegistrar &registrar);
