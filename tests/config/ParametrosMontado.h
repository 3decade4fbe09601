#pragma once
// The configuration program as main() assembles it, for the window tests: a login that answers
// without asking, the program logged in as ADMIN holding every right, a venue folder with the
// shipped language files, and an answerer for the next modal window.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>
#include <memory>
#include "common/TestDb.h"
#include "config/app/ui/ConfigLogin.h"
#include "config/app/ui/TFrmConsola.h"
#include "config/operators/Operadores.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"

namespace orvtest {

class FakeLogin : public orv::ConfigLogin {
public:
    std::shared_ptr<orv::Database> db;
    QString name = orv::AdminName;
    bool ok = true;
    bool exec() override { return ok; }
    QString operatorName() const override { return name; }
    std::shared_ptr<orv::Database> database() const override { return ok ? db : nullptr; }
};

// Answers the next modal window: records its name, then runs the action (default: reject).
struct ModalAnswer {
    QStringList seen;
    std::function<void(QWidget *)> action;
    void arm() { QTimer::singleShot(50, [this] { poll(); }); }
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            QTimer::singleShot(20, [this] { poll(); });
            return;
        }
        seen << w->objectName();
        if (action)
            action(w);
        else if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    }
};

// The program logged in as ADMIN (holding every right) on the database.
struct ProgramaParametros {
    FakeLogin login;
    std::unique_ptr<orv::TFrmConsola> frm;
    bool started = false;
    explicit ProgramaParametros(TestDb &t)
    {
        orv::OperadoresRepo(t.db()).guardar(true, orv::AdminName, "", "", orv::Derechos67(orv::NumDerechos, true));
        login.db = t.connect();
        frm = std::make_unique<orv::TFrmConsola>(login);
        frm->show();
        started = frm->iniciar();
    }
};

// A programs' folder at `home` with the shipped language files (and the flags when asked), and
// config.ini listing Spanish and English with English chosen.
inline void prepararCarpetaParametros(const QString &home, bool banderas)
{
    orv::ProgramPaths::setHome(home);
    QDir(home).mkpath("database");
    QDir(home).mkpath("language");
    const QString resources = qEnvironmentVariable("ORV_SOURCE_DIR") + "/resources/";
    for (const QString &f : QDir(resources + "language").entryList({"*.sil"}))
        QFile::copy(resources + "language/" + f, home + "/language/" + f);
    if (banderas) {
        QFile::copy(resources + "flags.ini", home + "/flags.ini");
        QDir(home).mkpath("flags");
        for (const QString &f : QDir(resources + "flags").entryList(QDir::Files))
            QFile::copy(resources + "flags/" + f, home + "/flags/" + f);
    }
    orv::IniFile ini(orv::ProgramPaths::configIni());
    ini.writeInt("Language", "Language", 1);
    ini.writeInt("Languages", QStringLiteral("Español"), 0);
    ini.writeInt("Languages", "English", 1);
}

} // namespace orvtest
