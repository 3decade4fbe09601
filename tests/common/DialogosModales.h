#pragma once
// Header-only: answers the modal dialogs a window opens, as the operator would. Each dialog shown
// modally (exec()) from the moment this exists is handed to the current answer once the dialog's
// own event loop runs; a dialog the answer leaves open (or every one, with no answer) is
// rejected, so a failed check inside the answer never leaves the test waiting on a dialog.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace orvtest {

class DialogosModales : public QObject {
public:
    DialogosModales() { qApp->installEventFilter(this); }
    ~DialogosModales() override { qApp->removeEventFilter(this); }

    std::function<void(QDialog &)> respuesta;
    int vistos = 0;   // modal dialogs shown so far

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *d = e->type() == QEvent::Show ? qobject_cast<QDialog *>(o) : nullptr;
        if (d && d->isModal()) {
            ++vistos;
            QTimer::singleShot(0, this, [this, p = QPointer<QDialog>(d)] {
                if (p && p->isVisible() && respuesta)
                    respuesta(*p);
                if (p && p->isVisible())
                    p->reject();
            });
        }
        return false;
    }
};

} // namespace orvtest
