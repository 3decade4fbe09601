#pragma once
// The main window's station views (navigation trees, station grid, action panel) as the start
// sequence and the close reach them through the console's subsystems. Every hook does nothing by
// default.
#include <qnamespace.h>

namespace orv {

class PuestosVistas {
public:
    virtual ~PuestosVistas() = default;
    virtual void prepareGrid() {}
    virtual void buildNavigation() {}
    virtual void enableStationViews() {}
    virtual void selectFirstViews() {}
    virtual void showNavigationPage(int /*page*/) {}
    virtual void disableStationViews() {}
    virtual bool keyboardHook(int /*key*/, Qt::KeyboardModifiers /*modifiers*/, bool /*press*/) { return false; }
};

} // namespace orv
