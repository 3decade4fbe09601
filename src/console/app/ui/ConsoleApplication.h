#pragma once
// The console's application object. Its notify() plays the application's default handler: an
// exception that escapes an event handler (a database error, say) is shown with its text and the
// program goes on.
#include <QApplication>

namespace orv {

class ConsoleApplication : public QApplication {
    Q_OBJECT
public:
    ConsoleApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // The text shown for an exception (the database's own text for DbError).
    static QString exceptionText(std::exception_ptr e);
};

} // namespace orv
