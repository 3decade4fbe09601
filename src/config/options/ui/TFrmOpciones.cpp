/*
 * The options dialog: a tree on the left picks a sub-page, and a stack on the right holds one
 * OpcPagina for each page a link can open. preparar builds the tree from the link, shows its page
 * and loads it. cargarPagina reads the options from the database into o_, fills the page, and
 * keeps what the page then shows (mostrado_, printerMostrado_) as the baseline. GuardarPagina
 * compares the page with that baseline and writes only the changed columns over a freshly read
 * row, and OK closes the dialog only when that save succeeds. setLanguage translates again
 * everything that was built from the translator.
 */
#include "config/options/ui/TFrmOpciones.h"
#include "config/app/ui/TFrmConsola.h"
#include "config/options/ui/OpcCuentas.h"
#include "config/options/ui/OpcGenerales.h"
#include "config/options/ui/OpcListas.h"
#include "config/options/ui/OpcTickets.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace orv {

namespace {
// The language file's key of a tree row's text.
constexpr int RolClave = Qt::UserRole + 2;
} // namespace

QString TFrmOpciones::tr2(const char *key, const char *fallback) const
{
    return lenguaje_.str(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The database is reached through the console each time it is needed.
Database &TFrmOpciones::db() const { return *consola_.database(); }

TFrmOpciones::TFrmOpciones(TFrmConsola &consola)
    : QDialog(&consola), consola_(consola), lenguaje_(QStringLiteral("FrmOpciones"))
{
    using opc::make;
    setObjectName(QStringLiteral("FrmOpciones"));
    setWindowTitle(QStringLiteral("Parámetros generales"));
    lenguaje_.setLanguage(consola.lenguaje().language());

    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);
    tree_ = make<QTreeWidget>(this, QStringLiteral("JvTreeView"));
    tree_->setHeaderHidden(true);
    tree_->setFixedWidth(190);
    body->addWidget(tree_);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &TFrmOpciones::onTree);
    auto *right = new QVBoxLayout;
    body->addLayout(right, 1);
    header_ = opc::label(this, "JvHeaderPanel", "Seleccione una página");
    header_->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #3465a4, stop:1 #729fcf);"
                                          " color: white; font-weight: bold; padding: 6px; }"));
    right->addWidget(header_);
    pages_ = make<QStackedWidget>(this, QStringLiteral("Pages"));
    right->addWidget(pages_, 1);

    generales_ = new OpcGenerales(consola_, lenguaje_, pages_);
    tickets_ = new OpcTickets(consola_, lenguaje_, pages_);
    // preparar uses int(link.page) as the stack index, so this list must stay in page order; for
    // example tickets_ is at index 6.
    paginas_ = {generales_,                                                  // Generales
                new OpcCuentas(consola_, lenguaje_, false, pages_),          // Cuentas
                new OpcCuentas(consola_, lenguaje_, true, pages_),           // Codigos
                new OpcTarifas(consola_, lenguaje_, pages_),                 // Tarifas
                new OpcBonos(consola_, lenguaje_, ListaBonos::Tiempo, pages_),
                new OpcBonos(consola_, lenguaje_, ListaBonos::Recargas, pages_),
                tickets_,                                                    // Tickets
                new OpcImpuestos(consola_, lenguaje_, pages_),               // Iva
                new OpcMonitor(consola_, lenguaje_, pages_),                 // MonitorImp
                new OpcBonos(consola_, lenguaje_, ListaBonos::Copias, pages_)};
    for (OpcPagina *p : paginas_) {
        pages_->addWidget(p);
        // A page's recargar signal reads the stored options again and refills the page shown.
        connect(p, &OpcPagina::recargar, this, &TFrmOpciones::cargarPagina);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = make<QPushButton>(this, QStringLiteral("btnOK"));
    ok->setText(QStringLiteral("&Aceptar"));
    ok->setDefault(true);
    auto *cancel = make<QPushButton>(this, QStringLiteral("btnCancelar"));
    cancel->setText(QStringLiteral("&Cancelar"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrmOpciones::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    lenguaje_.apply(this);
    generales_->traducir();
    resize(820, 600);
}

TFrmOpciones::~TFrmOpciones() = default;

// oneBased counts languages from 1; GuardarPagina passes idiomaPos + 1, so position 0 is language
// 1.
void TFrmOpciones::setLanguage(int oneBased)
{
    lenguaje_.setLanguage(oneBased);
    lenguaje_.apply(this);
    // The window lives as long as the program: what was built from the translator follows too,
    // or it would speak the old language until the program starts again.
    for (OpcPagina *p : paginas_)
        p->traducir();
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        // Each tree row is translated again from the key kept under RolClave, with the key itself
        // as fallback.
        const QString key = (*it)->data(0, RolClave).toString();
        (*it)->setText(0, lenguaje_.str(key, key));
    }
    // Only a dialog already prepared for a link has a title and a page to show again.
    if (link_) {
        setWindowTitle(consola_.tituloEnlace(*link_));
        // The page shown again from what is stored: its lists' own items ("(none)", the tariff
        // names) and its amounts in the new language and locale.
        cargarPagina();
    }
    mostrarCabecera();
}

// The header names the page shown; a window of one page is named by its title.
void TFrmOpciones::mostrarCabecera()
{
    const QTreeWidgetItem *it = tree_->currentItem();
    if (!it)
        header_->setText(tr2("SeleccionePagina", "Seleccione una página"));
    else if (tree_->topLevelItemCount() == 1 && it->childCount() == 0)
        header_->setText(windowTitle());
    else
        header_->setText(it->text(0));
}

// The tree is built with its signals blocked, so onTree does not run part-way; each row's
// Qt::UserRole holds its position 0, 1, 2 and so on, and the third row's children hold 100, 101
// and upwards, the numbers that mostrarSubpagina receives.
void TFrmOpciones::preparar(const ConsolaLink &link, const QString &caption)
{
    pagina_ = link.page;
    link_ = consolaLink(link.name);
    setWindowTitle(caption);
    pages_->setCurrentIndex(int(pagina_));
    {
        QSignalBlocker block(tree_);
        tree_->clear();
        int i = 0;
        for (const QString &key : link.treeKeys) {
            auto *it = new QTreeWidgetItem(tree_, {lenguaje_.str(key, key)});
            it->setData(0, Qt::UserRole, i++);
            it->setData(0, RolClave, key);
            // i has already been increased here, so i == 3 means the row just added is the third
            // one (index 2).
            if (i == 3)
                for (int c = 0; c < link.childKeys.size(); ++c) {
                    auto *child = new QTreeWidgetItem(it, {lenguaje_.str(link.childKeys.at(c), link.childKeys.at(c))});
                    child->setData(0, Qt::UserRole, 100 + c);
                    child->setData(0, RolClave, link.childKeys.at(c));
                }
        }
        tree_->expandAll();
        if (tree_->topLevelItemCount())
            tree_->setCurrentItem(tree_->topLevelItem(0));
    }
    mostrarCabecera();
    // Because onTree did not run while the tree was filled, every page is put back on its first
    // sub-page here.
    for (OpcPagina *p : paginas_)
        p->primeraSubpagina();
    cargarPagina();
}

bool TFrmOpciones::abrir(const ConsolaLink &link, const QString &caption)
{
    preparar(link, caption);
    return exec() == QDialog::Accepted;
}

void TFrmOpciones::onTree()
{
    QTreeWidgetItem *it = tree_->currentItem();
    if (!it)
        return;
    mostrarCabecera();
    paginaActual()->mostrarSubpagina(it->data(0, Qt::UserRole).toInt());
}

// If reading fails, the page and the baseline stay as they were. If filling the page fails, the
// baseline is still taken from what the page shows.
void TFrmOpciones::cargarPagina()
{
    try {
        o_ = loadOptions(db());
    } catch (const DbError &e) {
        MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
        return;
    }
    try {
        paginaActual()->cargar(o_);
    } catch (const DbError &e) {
        MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
    }
    mostrado_ = o_;
    // The baseline is o_ as the page gives it back, so a stored value the page cannot show reads
    // back the way the page shows it, and it does not count as a change when saving.
    paginaActual()->leer(mostrado_);
    // The printer settings shown are recorded after every load, whichever page is open.
    printerMostrado_ = tickets_->leerPrinter();
}

bool TFrmOpciones::GuardarPagina()
{
    try {
        // Only what the operator changed is written, over the row as it is now: another program
        // may have changed other columns meanwhile, and a stored value the page cannot offer
        // stays as it is.
        Opciones leido = o_;
        paginaActual()->leer(leido);
        // Only columns of this page whose value differs from the baseline are listed.
        const QStringList cambiadas = changedColumns(mostrado_, leido, columnasPagina(pagina_));
        Opciones o = loadOptions(db());
        copyColumns(o, leido, cambiadas);
        PaginaGeneral general;
        PrinterIni printer;
        const PaginaGeneral *g = nullptr;
        const PrinterIni *p = nullptr;
        int siguiente = -1;
        if (pagina_ == OpcionesPagina::Generales) {
            general = generales_->general(o);
            g = &general;
        } else if (pagina_ == OpcionesPagina::Tickets) {
            printer = tickets_->leerPrinter();
            // p stays null unless the printer settings differ from those last shown.
            if (!(printer == printerMostrado_))
                p = &printer;
            // siguiente stays -1 on every page but Tickets.
            siguiente = tickets_->siguiente();
        }
        const GuardarResultado r = guardarPagina(db(), pagina_, o, ProgramPaths::configIni(), g, p, siguiente, &cambiadas);
        // A refusal returns false before o_ or the baseline change, so onOk leaves the dialog
        // open.
        if (r.rechazo) {
            MessageBox::warning(this, lenguaje_.str(r.rechazo->key, r.rechazo->texto), tr2("Atencion", "Atención"));
            return false;
        }
        // A configuration file that could not be written is warned about, but the save still
        // counts as done.
        if (r.ficheroFallido)
            MessageBox::warning(this, tr2("FicheroNoEscrito", "No se ha podido escribir el fichero de configuración."), tr2("Atencion", "Atención"));
        // The saved values become the new baseline, so saving again with no edits finds no changed
        // columns.
        o_ = o;
        mostrado_ = leido;
        printerMostrado_ = printer;
        if (pagina_ == OpcionesPagina::Generales) {
            // The page's icons become the program's, and its language the active one; the next
            // showing of the page starts from them.
            generales_->aplicarIconos();
            // idiomaPos counts from 0 and the console's language from 1: position 1 becomes
            // language 2, and the console changes only if that differs from its current language.
            if (general.idiomaPos + 1 != consola_.lenguaje().language())
                consola_.setLanguage(general.idiomaPos + 1);
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
        return false;
    }
    return true;
}

// The dialog closes only when the save succeeds; a refusal or a database error keeps it open.
void TFrmOpciones::onOk()
{
    if (GuardarPagina())
        accept();
}

} // namespace orv
