/*
 * Builds and runs the wake-on-LAN dialog. MontarCuerpoWol lays out the notice, the progress tree
 * and the two buttons, and the constructor connects Start to BtnOKClick and Cancel to reject.
 * BtnOKClick asks destinos_ for the stations at click time. It sends one packet through enviar_ to
 * each station that has a MAC, where enviar_ is EnviarWOL unless setEnviar replaced it. It writes
 * one line per station under a root item, then adds a closing line and relabels Cancel as Close.
 */
#include "console/admin/ui/TFrmWol.h"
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
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {
// One translator for the dialog, built on first use and shared by the constructor and t(), so the
// language set in the constructor also holds for the lines BtnOKClick writes later.
Translator &traductorWol()
{
    static Translator tr(QStringLiteral("FrmWol"));
    return tr;
}
}

CuerpoWol MontarCuerpoWol(QDialog *d, const QString &nombreAviso, const QString &aviso)
{
    d->resize(353, 313);
    auto *l = new QVBoxLayout(d);
    auto *etiqueta = new QLabel(aviso, d);
    etiqueta->setObjectName(nombreAviso);
    etiqueta->setWordWrap(true);
    l->addWidget(etiqueta);
    CuerpoWol c;
    c.arbol = new QTreeWidget(d);
    c.arbol->setObjectName(QStringLiteral("TreeView"));
    c.arbol->header()->hide();
    // Stretch 1 gives the progress tree all the height left over, and the stretch before the
    // buttons pushes them to the right.
    l->addWidget(c.arbol, 1);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    c.ok = new QPushButton(QStringLiteral("Co&menzar"), d);
    c.ok->setObjectName(QStringLiteral("BtnOK"));
    c.cancel = new QPushButton(QStringLiteral("&Cancelar"), d);
    c.cancel->setObjectName(QStringLiteral("BtnCancel"));
    b->addWidget(c.ok);
    b->addWidget(c.cancel);
    l->addLayout(b);
    return c;
}

TFrmWol::TFrmWol(int language, bool unPuesto, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmWol"));
    setWindowTitle(QStringLiteral("Wake on LAN"));
    const CuerpoWol c = MontarCuerpoWol(
        this, unPuesto ? QStringLiteral("lbl_wol_one") : QStringLiteral("lbl_wol"),
        unPuesto ? QStringLiteral("Pulse Comenzar para iniciar el arranque W.O.L. del equipo seleccionado...")
                 : QStringLiteral("Pulse Comenzar para iniciar el arranque W.O.L. de los equipos de la sala"));
    tree_ = c.arbol;
    ok_ = c.ok;
    cancel_ = c.cancel;
    connect(ok_, &QPushButton::clicked, this, &TFrmWol::BtnOKClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // This is the default sender; a later setEnviar call replaces it.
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
    // Start is disabled before anything is sent and is not enabled again here, so a second click
    // cannot repeat the packets.
    ok_->setEnabled(false);
    auto *raiz = new QTreeWidgetItem(tree_, QStringList(t("Habilitando", "Encendiendo equipos...")));
    try {
        // Without a list source the list is empty, and only the root line and the closing line
        // appear.
        const QList<DestinoWol> lista = destinos_ ? destinos_() : QList<DestinoWol>();
        for (const DestinoWol &d : lista) {
            // "<text> <station>", then ": <MAC>" when it has one, whatever blanks the texts end in.
            const auto linea = [&d](const QString &texto, bool conMac) {
                return texto.trimmed() + QLatin1Char(' ') + QString::number(d.npuesto)
                       + (conMac ? QStringLiteral(": ") + d.mac : QString()) + QStringLiteral("...");
            };
            QString texto;
            if (d.mac.isEmpty())
                texto = linea(t("wolfail", "Sin dirección MAC: puesto"), false);
            else if (enviar_(d.mac, d.direccion))
                texto = linea(t("wolsuccess", "Paquete enviado al puesto"), true);
            else   // the station has its address; the packet could not be sent (network, address)
                texto = linea(t("wolnoenviado", "No se pudo enviar al puesto"), true);
            new QTreeWidgetItem(raiz, QStringList(texto));
        }
    } catch (const DbError &e) {
        // A DbError thrown inside the try ends the loop and becomes one more line under the root,
        // after any station lines already written.
        new QTreeWidgetItem(raiz, QStringList(mensajeBD(e)));
    }
    raiz->setExpanded(true);
    new QTreeWidgetItem(tree_, QStringList(t("fin", "Terminado.")));
    cancel_->setText(t("cancel2", "&Cerrar"));
}

} // namespace orv
