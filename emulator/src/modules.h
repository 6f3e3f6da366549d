#pragma once

class Router;

// One function per endpoint file; Emulator calls each in turn. A new subsystem adds its file,
// its function here and one line in Emulator::registerRoutes().
void registerAccounts(Router &router);
void registerRecovery(Router &router);
void registerProfiles(Router &router);
void registerLogs(Router &router);
void registerWays(Router &router);
void registerWaySearch(Router &router);
void registerProjects(Router &router);
void registerShop(Router &router);
void registerModeration(Router &router);
void registerStaticPages(Router &router);
void registerMedia(Router &router);
// Outside /api: the payment service's page and the download addresses of bought raw files.
void registerPaymentPage(Router &router);
void registerDownloads(Router &router);
// Publishing: creating a way, its files in chunks, and the raw files still to send.
void registerWayAdd(Router &router);
void registerUploads(Router &router);
void registerRawLists(Router &router);
// Outside /api: the map tile server and the place search service, for clients pointed here.
void registerTiles(Router &router);
void registerGeocoder(Router &router);
// Test-only; registered with --test-control alone.
void registerControl(Router &router);
