#pragma once
// The console's application object. Its notify() plays the application's default handler: an
// exception that escapes an event handler (a database error, say) is written to the log, handed
// to the notice sink when one is set (the main window's notices), and the program goes on. Never a
// modal box: the handler may be a timer's or a station socket's, and metering must not wait for
// an operator to answer.
#include <QApplication>
#include <functional>

namespace orv {

class ConsoleApplication : public QApplication {
    Q_OBJECT
public:
    ConsoleApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // The text shown for an exception (the database's own text for DbError).
    static QString exceptionText(std::exception_ptr e);
    // Where an escaped exception's text goes besides the log (empty: the log only).
    void setAvisoError(std::function<void(const QString &texto)> f) { avisoError_ = std::move(f); }

private:
    void errorEscapado(QObject *receiver, QEvent *event, const QString &texto);
    std::function<void(const QString &)> avisoError_;
};

} // namespace orv
