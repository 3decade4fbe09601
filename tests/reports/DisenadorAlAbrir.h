#pragma once
// The report designer driven as the operator meets it: it opens modally from a window's button.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include "shared/report/ui/ReportDesigner.h"

// The next designer, once it shows modally: f runs on it, as the operator would work in it, then it
// is closed. The count says whether it opened; the watch ends when the count is let go.
inline std::shared_ptr<int> alDisenar(std::function<void(QDialog *)> f)
{
    auto abiertos = std::make_shared<int>(0);
    auto *t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, vivo = std::weak_ptr<int>(abiertos), f] {
        const std::shared_ptr<int> n = vivo.lock();
        if (!n) {
            t->deleteLater();
            return;
        }
        auto *d = qobject_cast<orv::report::ReportDesigner *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        t->deleteLater();   // this designer only
        ++*n;
        f(d);
        d->done(QDialog::Rejected);
    });
    t->start();
    return abiertos;
}

