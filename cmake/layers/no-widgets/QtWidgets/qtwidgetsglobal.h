// Searched before Qt's own folders when the core layer compiles: every Qt Widgets header
// includes this one first, so a core source that reaches Qt Widgets (also as
// <QtWidgets/...>, through Qt's top folder) stops here with a clear message.
#error "The core layer does not use Qt Widgets: put this code in theme/, controls/, classes/ or a screen"
