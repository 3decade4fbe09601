#pragma once
// The console's application object: the programs' default handler for an exception that escapes
// an event handler, with each event of the main thread timed for the stall log.
#include "shared/db/ui/AplicacionPrograma.h"

namespace orv {

class ConsoleApplication : public AplicacionPrograma {
    Q_OBJECT
public:
    ConsoleApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace orv
