#pragma once
// A program's application object. Its notify() is the program's default handler: an exception
// that escapes an event handler (a database error, say) goes to the log and is told to the
// operator in the program's language, and the program goes on. The box does not wait for its
// click: the event may have been a timer's or a socket's, and the loop must keep running.
#include <QApplication>
#include <exception>

namespace orv {

class AplicacionPrograma : public QApplication {
    Q_OBJECT
public:
    AplicacionPrograma(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // The operator's text for an exception that reached the loop (its details are logged).
    static QString textoExcepcion(std::exception_ptr e);
};

} // namespace orv
