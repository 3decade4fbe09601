#pragma once
// The sale window as the program builds it, logged in on a test database, with the keys and the
// change dialog at hand; message boxes are kept and must have been looked at.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include "common/CajaInesperada.h"
#include "common/TestDb.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "pos/sale/ui/TFrmTPV.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/db/Database.h"

namespace postest {

using namespace orv;

struct Ventana {
    std::shared_ptr<Database> db;
    QString operador = QStringLiteral("ADMIN");
    std::unique_ptr<TFrmTPV> frm;
    orvtest::CajasVistas<QString> mensajes;
    int idiomaLogin = 0;

    explicit Ventana(std::shared_ptr<Database> d, const QString &op = QStringLiteral("ADMIN")) : db(std::move(d)), operador(op)
    {
        MessageBox::setHook([this](const MessageBox::Request &r) {
            mensajes << r.text;
            return MessageBox::Answer::Ok;
        });
        ConexionTPV c;
        c.login = [](bool) { return true; };
        c.operador = [this] { return operador; };
        c.database = [this] { return db; };
        c.idioma = [this](int n) { idiomaLogin = n; };
        frm = std::make_unique<TFrmTPV>(c);
    }
    ~Ventana()
    {
        MessageBox::setHook({});
        orvtest::sinCajasSinMirar(mensajes);
    }

    bool arrancar()
    {
        QSignalSpy spy(frm.get(), &TFrmTPV::startFinished);
        frm->show();
        frm->activateWindow();
        if (!spy.wait(5000))
            return false;
        return spy.at(0).at(0).toBool();
    }
    template <class T> T *w(const char *name) { return frm->findChild<T *>(QString::fromLatin1(name)); }
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The focused control of the sale window (a dialog just closed may still hold the focus
        // until the window manager hands it back).
        QWidget *f = QApplication::focusWidget();
        QWidget *target = f && f->window() == frm.get() ? f : frm.get();
        QTest::keyClick(target, k, m);
    }
    // The change dialog shows modally: answer it once it is up.
    void cerrarCambioAlAparecer(const QString &entregado = {})
    {
        QTimer::singleShot(50, [this, entregado] {
            auto *dlg = frm->cambio();
            if (!dlg || !dlg->isVisible())
                return;
            if (!entregado.isEmpty()) {
                if (auto *e = dlg->findChild<QLineEdit *>())
                    e->setText(entregado);
            }
            dlg->reject();
        });
    }
};

// What the printer file received from byte `desde` on.
inline QString leidoDesde(const QString &fichero, qint64 desde)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) && f.seek(desde) ? QString::fromLatin1(f.readAll()) : QString();
}

// The programs' folder of a test of the sale window: its language file, an empty database folder.
inline void prepararCasa(const QString &home)
{
    ProgramPaths::setHome(home);
    QDir(home).mkpath(QStringLiteral("language"));
    QDir(home).mkpath(QStringLiteral("database"));
    QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + QStringLiteral("/resources/language/FrmTPV.sil"),
                home + QStringLiteral("/language/FrmTPV.sil"));
}

inline std::shared_ptr<Database> abrir(orvtest::TestDb &t)
{
    return std::shared_ptr<Database>(t.connect().release());
}

} // namespace postest
