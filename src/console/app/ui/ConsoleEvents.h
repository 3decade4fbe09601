#pragma once
// Application-wide input of the console: the mouse wheel turned into arrow keys for the focused
// control, and the keyboard hook (every key the application receives is first offered to a hook;
// the station grid's keys plug in there).
#include <QObject>
#include <functional>

class QKeyEvent;

namespace orv {

class ConsoleEventFilter : public QObject {
    Q_OBJECT
public:
    using KeyHook = std::function<bool(QKeyEvent *)>;   // true: the key was handled
    explicit ConsoleEventFilter(QObject *parent = nullptr) : QObject(parent) {}
    void setKeyHook(KeyHook hook) { keyHook_ = std::move(hook); }
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
private:
    KeyHook keyHook_;
};

} // namespace orv
