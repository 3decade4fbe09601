#pragma once
// The console's application object: the programs' default handler for an exception that escapes
// an event handler, with each event of the main thread timed for the stall log. Once the main
// window shows its notices, such an error is one of them: the handler may have been a timer's or a
// station socket's, and metering never waits for an operator.
#include "shared/db/ui/AplicacionPrograma.h"
#include <functional>

namespace orv {

class ConsoleApplication : public AplicacionPrograma {
    Q_OBJECT
public:
    ConsoleApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // Where an escaped exception's text goes besides the log (empty: the programs' notice box).
    void setAvisoError(std::function<void(const QString &texto)> f) { avisoError_ = std::move(f); }

private:
    void errorEscapado(QObject *receiver, QEvent *event, const QString &texto);
    std::function<void(const QString &)> avisoError_;
};

} // namespace orv
