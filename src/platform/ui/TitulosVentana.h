#pragma once
// The window manager shows each window's title followed by " — " and the program's name; a
// dialog narrower than that shows it cut. Installed once on the application, this widens every
// titled window, as it is shown or retitled, to the width its title bar needs (never past the
// screen).
#include <QObject>
#include <QString>

class QWidget;

namespace orv {

// The title as the window manager shows it: Qt appends " — " and the program's display name
// (every program sets one, the point of sale the same as its name) unless the title already ends
// with it.
QString tituloMostrado(const QWidget *w);

// The width a window's title bar needs: the shown title plus the room the window manager keeps
// for its buttons and margins.
int anchoParaTitulo(const QWidget *w);

class TitulosVentana : public QObject {
public:
    // Installs the filter on the running application (once; later calls do nothing).
    static void instalar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace orv
