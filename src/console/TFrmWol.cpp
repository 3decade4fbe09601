/*
 * A Wake-on-LAN dialog. When Comenzar is pressed it sends to each destination returned by the
 * destinos_ callback and lists one result line per station under a header in the tree. The
 * constructor builds the widgets, sets enviar_ to call EnviarWOL, and applies one translator
 * shared by every instance.
 */
#include "console/TFrmWol.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include <QSqlRecord>
#include "shared/db/Database.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {
Translator &traductorWol()
{
    // A single function-local static shared by every dialog, so each constructor's setLanguage
    // sets the language for all of them.
    static Translator tr(QStringLiteral("FrmWol"));
    return tr;
}
}

TFrmWol::TFrmWol(int language, bool unPuesto, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmWol"));
    setWindowTitle(QStringLiteral("Wake on LAN"));
    resize(353, 313);
    auto *l = new QVBoxLayout(this);
    auto *aviso = new QLabel(this);
    // The object name picks the message key the translator applies: one station or the whole room.
    aviso->setObjectName(unPuesto ? QStringLiteral("lbl_wol_one") : QStringLiteral("lbl_wol"));
    aviso->setWordWrap(true);
    aviso->setText(unPuesto ? QStringLiteral("Pulse Comenzar para iniciar el arranque W.O.L. del equipo seleccionado...")
                            : QStringLiteral("Pulse Comenzar para iniciar el arranque W.O.L. de los equipos de la sala"));
    l->addWidget(aviso);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeView"));
    tree_->header()->hide();
    l->addWidget(tree_, 1);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("Co&menzar"), this);
    ok_->setObjectName(QStringLiteral("BtnOK"));
    cancel_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel_->setObjectName(QStringLiteral("BtnCancel"));
    b->addWidget(ok_);
    b->addWidget(cancel_);
    l->addLayout(b);
    connect(ok_, &QPushButton::clicked, this, &TFrmWol::BtnOKClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Sending goes through this function object, which takes the MAC and address and returns
    // whether the send succeeded.
    enviar_ = [](const QString &mac, const QString &dir) { return EnviarWOL(mac, dir); };
    Translator &tr = traductorWol();
    tr.setLanguage(language);
    tr.apply(this);
}

QString TFrmWol::t(const char *key, const char *def) const
{
    return traductorWol().str(QString::fromLatin1(key), QString::fromUtf8(def));
}

void TFrmWol::BtnOKClick()
{
    // Comenzar works only once. Afterwards Cancelar is renamed to Cerrar.
    ok_->setEnabled(false);
    auto *raiz = new QTreeWidgetItem(tree_, QStringList(t("Habilitando", "Encendiendo equipos...")));
    try {
        // With no destinos_ callback the list is empty, so only the header and Terminado appear.
        const QList<DestinoWol> lista = destinos_ ? destinos_() : QList<DestinoWol>();
        for (const DestinoWol &d : lista) {
            QString linea;
            // An empty MAC and a failed send both produce the fail line, which names the station
            // number.
            if (!d.mac.isEmpty() && enviar_(d.mac, d.direccion))
                linea = t("wolsuccess", "Enviado al puesto ") + QString::number(d.npuesto) + QStringLiteral("  ")
                        + d.mac + QStringLiteral("...");
            else
                linea = t("wolfail", "Sin dirección MAC:") + QStringLiteral("  ") + QString::number(d.npuesto)
                        + QStringLiteral("...");
            new QTreeWidgetItem(raiz, QStringList(linea));
        }
    } catch (const DbError &e) {
        new QTreeWidgetItem(raiz, QStringList(e.text()));
    }
    raiz->setExpanded(true);
    new QTreeWidgetItem(tree_, QStringList(t("fin", "Terminado.")));
    cancel_->setText(t("cancel2", "&Cerrar"));
}

} // namespace orv
