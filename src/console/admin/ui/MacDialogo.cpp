/*
 * A dialog that runs a TrabajoMac pass over the given stations and shows its lines in a tree. Each
 * root line is a station or the opening or closing text, and each child line is a station's
 * result. OK starts a pass, and the finished signal turns the Stop button back into Close and
 * re-enables OK. Closing by any route lets go of the worker without waiting for it.
 */
#include "console/admin/ui/MacDialogo.h"
#include "console/admin/ui/TFrmWol.h"
#include "platform/Translator.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {
const Translator &traductor(int language)
{
    // One translator serves the whole file and is re-pointed at the requested language on each
    // call.
    static Translator tr(QStringLiteral("FrmWol"));
    tr.setLanguage(language);
    return tr;
}
}

TFrmWolMac::TFrmWolMac(ConnectionParams params, std::shared_ptr<ResolutorMac> resolutor, QList<int> puestos,
                       bool porHost, bool unPuesto, int language, QWidget *parent)
    : QDialog(parent), puestos_(std::move(puestos)), porHost_(porHost), unPuesto_(unPuesto), language_(language)
{
    setObjectName(QStringLiteral("FrmWol"));
    const CuerpoWol c = MontarCuerpoWol(
        this, unPuesto ? QStringLiteral("lbl_one") : QStringLiteral("lbl_all"),
        QStringLiteral("Para configurar y habilitar el sistema de encendido remoto Wake on ")
            + (unPuesto ? QStringLiteral("Lan (W.O.L.), este puesto debe estar encendido.")
                        : QStringLiteral("Lan (W.O.L.), los puestos de la sala deben estar todos encendidos.")));
    tree_ = c.arbol;
    ok_ = c.ok;
    cancel_ = c.cancel;
    traductor(language).apply(this);
    TextosMac tx;
    tx.habilitando = t("HabilitandoMac", "Habilitando W.O.L...");
    tx.puesto = t("puesto", "Puesto");
    tx.success = t("success", "Dirección MAC obtenida");
    tx.fail = t("fail", "No se pudo obtener la dirección MAC");
    tx.fin = t("fin", "Terminado.");
    trabajo_ = std::make_unique<TrabajoMac>(std::move(params), std::move(resolutor), tx);
    connect(trabajo_.get(), &TrabajoMac::linea, this, &TFrmWolMac::linea);
    // The learned-MAC signal is forwarded to the dialog's own signal, so whoever opened the dialog
    // hears of each stored MAC.
    connect(trabajo_.get(), &TrabajoMac::macAprendida, this, &TFrmWolMac::macAprendida);
    connect(trabajo_.get(), &TrabajoMac::terminado, this, [this] {
        cancel_->setText(t("cancel2", "&Cerrar"));
        ok_->setEnabled(true);
    });
    connect(ok_, &QPushButton::clicked, this, &TFrmWolMac::BtnOKClick);
    connect(cancel_, &QPushButton::clicked, this, &TFrmWolMac::BtnCancelClick);
}

TFrmWolMac::~TFrmWolMac() = default;

QString TFrmWolMac::t(const char *key, const char *def) const
{
    return traductor(language_).str(QString::fromLatin1(key), QString::fromUtf8(def));
}

void TFrmWolMac::linea(const LineaMac &l)
{
    // A child line that arrives before any root line gets a root of its own instead of being
    // dropped.
    if (!l.hija || !raiz_) {
        raiz_ = new QTreeWidgetItem(tree_, QStringList(l.texto));
    } else {
        new QTreeWidgetItem(raiz_, QStringList(l.texto));
        raiz_->setExpanded(true);
    }
    tree_->scrollToBottom();
}

void TFrmWolMac::BtnOKClick()
{
    if (trabajo_->enMarcha())
        return;
    tree_->clear();
    // The pointer is reset along with the clear because the items it pointed to are gone;
    // otherwise the next child would hang on a deleted root.
    raiz_ = nullptr;
    ok_->setEnabled(false);
    // During a pass the cancel button reads Stop, but its click still goes through reject and
    // closes the dialog.
    cancel_->setText(t("cancel1", "&Detener"));
    trabajo_->iniciar(puestos_, porHost_, unPuesto_);
}

void TFrmWolMac::BtnCancelClick()
{
    reject();
}

void TFrmWolMac::reject()
{
    // Returns at once: the worker stops after the look-up in progress and frees itself.
    trabajo_->soltar();
    QDialog::reject();
}

} // namespace orv
