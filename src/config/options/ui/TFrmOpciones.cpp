#include "config/options/ui/TFrmOpciones.h"
#include "platform/TextoSinControles.h"
#include "config/app/ui/FormDialog.h"
#include "config/app/ui/TFrmConsola.h"
#include "config/languages/Plantillas.h"
#include "config/languages/ui/DisenoPlantillas.h"
#include "config/languages/ui/TFrmLanguages.h"
#include "config/options/Impresoras.h"
#include "config/options/ui/Paginas.h"
#include "config/options/ui/TFrmIcons.h"
#include "config/vouchers/Bonos.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/db/Database.h"
#include "shared/icons/IconLibrary.h"
#include "shared/receipts/ui/CajaImpresora.h"
#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

namespace {

const char *const EstadoNombres[8] = {"", "", "Desactivado", "Administrador", "Libre", "Ocupado", "Detenido", "UsoLibre"};
const char *const EstadoTextos[8] = {"", "", "Desactivado", "Administrador", "Libre", "Ocupado", "Detenido", "Uso libre"};

template <typename W>
W *make(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

QCheckBox *check(QWidget *parent, const char *name, const char *text)
{
    auto *c = make<QCheckBox>(parent, QString::fromLatin1(name));
    c->setText(QString::fromUtf8(text));
    return c;
}

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = make<QComboBox>(parent, QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QLabel *label(QWidget *parent, const char *name, const char *text)
{
    auto *l = make<QLabel>(parent, QString::fromLatin1(name));
    l->setText(QString::fromUtf8(text));
    return l;
}

void setCombo(QComboBox *c, int pos) { c->setCurrentIndex(pos >= 0 && pos < c->count() ? pos : (c->count() ? 0 : -1)); }

// An item standing for a stored value that no item of the list means: it reads back as that value.
constexpr int RolValor = Qt::UserRole + 1;
// The language file's key of a tree row's text.
constexpr int RolClave = Qt::UserRole + 2;

void quitarValorGuardado(QComboBox *c)
{
    for (int i = c->count() - 1; i >= 0; --i)
        if (c->itemData(i, RolValor).isValid())
            c->removeItem(i);
}

// Selects the item at the stored position; a position no item stands for is shown as itself.
void setPosicion(QComboBox *c, int pos, const QString &otro)
{
    quitarValorGuardado(c);
    if (pos >= 0 && pos < c->count()) {
        c->setCurrentIndex(pos);
        return;
    }
    c->addItem(otro.arg(pos));
    c->setItemData(c->count() - 1, pos, RolValor);
    c->setCurrentIndex(c->count() - 1);
}

int posicion(const QComboBox *c)
{
    const QVariant v = c->currentData(RolValor);
    return v.isValid() ? v.toInt() : c->currentIndex();
}

// Selects the item whose data is the code; "none" (position 0) for a blank code. A code that is
// not in the list (its row was deleted) is shown as itself, so it is kept unless changed.
void setComboData(QComboBox *c, const QString &code, const QString &noExiste)
{
    const QString k = code.trimmed();
    int i = k.isEmpty() ? 0 : c->findData(k, Qt::UserRole, Qt::MatchFixedString);
    if (i < 0) {
        c->addItem(noExiste.arg(k), k);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

QString textoImporte(Money m) { return m.toString(m.raw() % 100 == 0 ? 2 : 4); }


} // namespace

QString TFrmOpciones::tr2(const char *key, const char *fallback) const
{
    return lenguaje_.str(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

Database &TFrmOpciones::db() const { return *consola_.database(); }

TFrmOpciones::TFrmOpciones(TFrmConsola &consola)
    : QDialog(&consola), consola_(consola), lenguaje_(QStringLiteral("FrmOpciones")), banderas_(FlagsImageList::delPrograma())
{
    setObjectName(QStringLiteral("FrmOpciones"));
    setWindowTitle(QStringLiteral("Parámetros generales"));
    lenguaje_.setLanguage(consola.lenguaje().language());
    rutasIconosPagina_.fill(QStringLiteral(","));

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
    header_ = label(this, "JvHeaderPanel", "Seleccione una página");
    header_->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #3465a4, stop:1 #729fcf);"
                                          " color: white; font-weight: bold; padding: 6px; }"));
    right->addWidget(header_);
    pages_ = make<QStackedWidget>(this, QStringLiteral("Pages"));
    right->addWidget(pages_, 1);

    Database &database = db();
    pages_->addWidget(buildGenerales());                 // 0
    pages_->addWidget(buildCuentas(false));              // 1
    pages_->addWidget(buildCuentas(true));               // 2
    pages_->addWidget(buildTarifas());                   // 3

    auto listaBonos = [this, &database](ListaBonos l, const char *page, const char *grid, std::function<QStringList()> headers) {
        auto *p = new PaginaLista(
            {QString::fromLatin1(grid), headers, QStringLiteral("BtnAdd"), QStringLiteral("BtnMod"), QStringLiteral("BtnDel"),
             [this, l] {
                 QList<PaginaLista::Row> rows;
                 for (const BonoRow &b : BonosEditor(db()).lista(l)) {
                     QStringList cells{b.codigo, b.descripcion};
                     if (l == ListaBonos::Tiempo)
                         cells << b.precio.toString(2) << FormatoHMS(qint64(b.minutos) * 60);
                     else if (l == ListaBonos::Copias)
                         cells << QString::number(b.copias) << b.precio.toString(2);
                     else
                         cells << b.precio.toString(2);
                     rows.append({b.codigo, cells});
                 }
                 return rows;
             },
             nullptr, nullptr, nullptr},
            lenguaje_, pages_);
        p->setObjectName(QString::fromLatin1(page));
        (void)database;
        return p;
    };
    bonos_ = listaBonos(ListaBonos::Tiempo, "TBonosTiempo", "DBGridbonos",
                        [this] { return QStringList{tr2("ColCodigo", "Código"), tr2("ColDescripcion", "Descripción"), tr2("ColPrecioBono", "Precio bono"), tr2("ColTiempoBono", "Tiempo bono")}; });
    recargas_ = listaBonos(ListaBonos::Recargas, "TRecargas", "DBGridRecargas",
                           [this] { return QStringList{tr2("ColCodigo", "Código"), tr2("ColDescripcion", "Descripción"), tr2("ColImporteRecarga", "Importe recarga")}; });
    copias_ = listaBonos(ListaBonos::Copias, "TBonosCopias", "DBGridCopias",
                         [this] { return QStringList{tr2("ColCodigo", "Código"), tr2("ColDescripcion", "Descripción"), tr2("ColNumCopias", "Número de copias"), tr2("ColPrecio", "Precio")}; });
    pages_->addWidget(bonos_);      // 4
    pages_->addWidget(recargas_);   // 5
    pages_->addWidget(buildTickets());   // 6

    // Taxes and the general tax.
    auto *iva = make<QWidget>(pages_, QStringLiteral("TIVA"));
    auto *il = new QVBoxLayout(iva);
    tasas_ = new PaginaLista({QStringLiteral("DBGridTasas"), [this] { return QStringList{tr2("ColDescripcion", "Descripción"), tr2("ColValor", "Valor (%)")}; },
                              QStringLiteral("BtnAddTasa"), QStringLiteral("BtnModTasa"), QStringLiteral("BtnDelTasa"),
                              [this] {
                                  QList<PaginaLista::Row> rows;
                                  for (const TasaRow &t : BonosEditor(db()).tasas())
                                      rows.append({t.id, {t.nombre, QLocale().toString(t.valor, 'f', 2)}});
                                  return rows;
                              },
                              nullptr, nullptr, nullptr},
                             lenguaje_, iva);
    il->addWidget(tasas_, 1);
    auto *gen = new QHBoxLayout;
    gen->addWidget(label(iva, "LblIvaGen", "Impuesto general :"));
    ivaGen_ = make<QComboBox>(iva, QStringLiteral("DBCombo"));
    gen->addWidget(ivaGen_, 1);
    auto *delGen = make<QPushButton>(iva, QStringLiteral("BtnDel_IVA_gen"));
    delGen->setText(QStringLiteral("Quitar"));
    gen->addWidget(delGen);
    il->addLayout(gen);
    connect(delGen, &QPushButton::clicked, this, [this] {
        try {
            BonosEditor(db()).setIvaGeneral(-1);
            ivaGen_->setCurrentIndex(-1);
        } catch (const DbError &e) {
            MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
        }
    });
    pages_->addWidget(iva);            // 7
    pages_->addWidget(buildMonitor()); // 8
    pages_->addWidget(copias_);        // 9

    // The voucher and tax dialogs.
    auto bonoDialog = [this](ListaBonos l, PaginaLista *page, bool nuevo) {
        BonoRow row;
        if (!nuevo) {
            const QVariant key = page->currentKey();
            if (!key.isValid())
                return;
            for (const BonoRow &b : BonosEditor(db()).lista(l))
                if (b.codigo == key.toString())
                    row = b;
        }
        const QString form = l == ListaBonos::Tiempo ? QStringLiteral("FrmNBonos") : l == ListaBonos::Copias ? QStringLiteral("FrmNCopias") : QStringLiteral("FrmNRecargas");
        const QString title = l == ListaBonos::Tiempo ? tr2("TitBono", "Bono de tiempo") : l == ListaBonos::Copias ? tr2("TitCopias", "Bono de copias") : tr2("TitRecarga", " Recargas en metálico ");
        FormDialog dlg(form, title, lenguaje_.language(), this);
        auto *codigo = dlg.addText(QStringLiteral("EditCodigo"), tr2("LblCodigo", "Código :"), 20);
        auto *desc = dlg.addText(QStringLiteral("EditDescripcion"), tr2("LblDescripcion", "Descripción :"), 50);
        codigo->setText(row.codigo);
        desc->setText(row.descripcion);
        codigo->setEnabled(nuevo);
        desc->setEnabled(nuevo);
        QSpinBox *horas = nullptr, *mins = nullptr, *copias = nullptr;
        QString precioName = QStringLiteral("DBPrecio");
        if (l == ListaBonos::Tiempo) {
            horas = dlg.addSpin(QStringLiteral("Spinhoras"), tr2("LblHoras", "Horas :"), 0, 500, row.minutos / 60);
            mins = dlg.addSpin(QStringLiteral("spinminutos"), tr2("LblMinutos", "Minutos :"), 0, 59, row.minutos % 60);
        } else if (l == ListaBonos::Copias) {
            copias = dlg.addSpin(QStringLiteral("DBEditCopias"), tr2("LblCopias", "Número de copias :"), 0, 100000, row.copias);
            precioName = QStringLiteral("DBEdit1");
        } else {
            precioName = QStringLiteral("DBEdit3");
        }
        auto *precio = dlg.addMoney(precioName, l == ListaBonos::Recargas ? tr2("LblImporteRecarga", "Importe recarga :") : tr2("LblPrecio", "Precio :"), row.precio);
        if (l == ListaBonos::Recargas) {
            // The price of a top-up is always its amount.
            auto *mirror = dlg.addMoney(QStringLiteral("DBEdit1"), tr2("LblPrecioRecarga", "Precio recarga :"), row.precio);
            mirror->setEnabled(false);
            connect(precio, &QLineEdit::textChanged, mirror, &QLineEdit::setText);
        }
        dlg.finish();
        (nuevo ? static_cast<QWidget *>(codigo) : static_cast<QWidget *>(precio))->setFocus();
        dlg.setCheck([&, l, nuevo]() -> Comprobacion {
            BonoRow r;
            r.codigo = codigo->text();
            r.descripcion = desc->text();
            if (auto bad = dlg.money(precioName, r.precio))
                return bad;
            if (horas)
                r.minutos = MinutosDe(horas->value(), mins->value());
            if (copias)
                r.copias = copias->value();
            return BonosEditor(db()).guardar(l, nuevo, r);
        });
        if (dlg.exec() == QDialog::Accepted) {
            page->reload();
            page->selectKey(codigo->text().trimmed());
        }
    };
    auto wire = [this, bonoDialog](PaginaLista *page, ListaBonos l, const char *keyMsg) {
        const QString msg = QString::fromLatin1(keyMsg);
        connect(page->findChild<QPushButton *>(QStringLiteral("BtnAdd")), &QPushButton::clicked, this, [=, this] { bonoDialog(l, page, true); });
        connect(page->findChild<QPushButton *>(QStringLiteral("BtnMod")), &QPushButton::clicked, this, [=, this] { bonoDialog(l, page, false); });
        connect(page->grid(), &QTableWidget::cellDoubleClicked, this, [=, this] { bonoDialog(l, page, false); });
        connect(page->findChild<QPushButton *>(QStringLiteral("BtnDel")), &QPushButton::clicked, this, [=, this] {
            const QVariant key = page->currentKey();
            if (!key.isValid())
                return;
            if (MessageBox::show(this, lenguaje_.str(msg, QStringLiteral("¿Desea eliminar el registro?")), tr2("Atencion", "Atención"),
                                 MessageBox::Icon::Question, MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
                return;
            try {
                BonosEditor(db()).borrar(l, key.toString());
            } catch (const DbError &e) {
                MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
            }
            page->reload();
        });
    };
    wire(bonos_, ListaBonos::Tiempo, "MensajeEliminar");
    wire(recargas_, ListaBonos::Recargas, "elim_reg");
    wire(copias_, ListaBonos::Copias, "MensajeEliminar");

    auto tasaDialog = [this](bool nuevo) {
        TasaRow row;
        if (!nuevo) {
            const QVariant key = tasas_->currentKey();
            if (!key.isValid())
                return;
            for (const TasaRow &t : BonosEditor(db()).tasas())
                if (t.id == key.toInt())
                    row = t;
        }
        FormDialog dlg(QStringLiteral("Frmnimpuestos"), tr2("TitImpuesto", "Impuesto"), lenguaje_.language(), this);
        auto *nombre = dlg.addText(QStringLiteral("EditNombre"), tr2("LblNombreImp", "Nombre :"), 20);
        nombre->setText(row.nombre);
        nombre->setEnabled(nuevo);
        auto *valor = dlg.addNumber(QStringLiteral("DBEdit3"), tr2("LblValor", "Valor (%) :"), row.valor);
        dlg.finish();
        (nuevo ? static_cast<QWidget *>(nombre) : static_cast<QWidget *>(valor))->setFocus();
        dlg.setCheck([&]() -> Comprobacion {
            TasaRow r{row.id, nombre->text(), 0};
            if (auto bad = dlg.number(QStringLiteral("DBEdit3"), r.valor))
                return bad;
            return BonosEditor(db()).guardarTasa(nuevo, r);
        });
        if (dlg.exec() == QDialog::Accepted) {
            tasas_->reload();
            cargarPagina();
        }
    };
    connect(tasas_->findChild<QPushButton *>(QStringLiteral("BtnAddTasa")), &QPushButton::clicked, this, [=, this] { tasaDialog(true); });
    connect(tasas_->findChild<QPushButton *>(QStringLiteral("BtnModTasa")), &QPushButton::clicked, this, [=, this] { tasaDialog(false); });
    connect(tasas_->grid(), &QTableWidget::cellDoubleClicked, this, [=, this] { tasaDialog(false); });
    connect(tasas_->findChild<QPushButton *>(QStringLiteral("BtnDelTasa")), &QPushButton::clicked, this, [this] {
        const QVariant key = tasas_->currentKey();
        if (!key.isValid() || MessageBox::show(this, tr2("elim_reg", "¿Desea eliminar el registro?"), tr2("Atencion", "Atención"),
                                               MessageBox::Icon::Question, MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
            return;
        try {
            BonosEditor(db()).borrarTasa(key.toInt());
        } catch (const DbError &e) {
            MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
        }
        tasas_->reload();
    });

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

    // Languages of config.ini.
    IniFile ini(ProgramPaths::configIni());
    QList<QPair<QString, int>> langs;
    for (const QString &k : ini.keyNames(QStringLiteral("Languages")))
        langs.append({k, ini.readInt(QStringLiteral("Languages"), k, 0)});
    setIdiomas(langs);
    lenguaje_.apply(this);
    traducirFicherosIdioma();
    resize(820, 600);
}

TFrmOpciones::~TFrmOpciones() = default;

void TFrmOpciones::setLanguage(int oneBased)
{
    lenguaje_.setLanguage(oneBased);
    lenguaje_.apply(this);
    traducirFicherosIdioma();
    // The window lives as long as the program: what was built from the translator follows too,
    // or it would speak the old language until the program starts again.
    for (PaginaLista *l : {bonos_, recargas_, copias_, tasas_, impresoras_})
        l->traducir();
    tarifas_->traducir();
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const QString key = (*it)->data(0, RolClave).toString();
        (*it)->setText(0, lenguaje_.str(key, key));
    }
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

// The "Módulo" column: each window's name in the active language.
void TFrmOpciones::traducirFicherosIdioma()
{
    ptsl_->setHeaderLabels({tr2("ColNombre", "Nombre"), tr2("ColModulo", "Módulo")});
    for (int i = 0; i < ptsl_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ptsl_->topLevelItem(i);
        row->setText(1, lenguaje_.str(row->data(0, Qt::UserRole).toString()));
    }
}

// A listed window without its file yet gets one holding the language names (as the language
// editor creates it), so the outside editor has a file to open.
void TFrmOpciones::editarFicheroIdioma()
{
    const QTreeWidgetItem *row = ptsl_->currentItem();
    if (!row)
        return;
    const QString path = ProgramPaths::languageFile(row->data(0, Qt::UserRole).toString());
    if (!QFileInfo::exists(path)) {
        QStringList names;
        for (const auto &idioma : std::as_const(idiomas_))
            names << idioma.first;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (names.isEmpty() || !reescribirFicheroIdioma(path, names)) {
            MessageBox::warning(this, tr2("NoFichero", "No se pudo crear el fichero de idioma.") + QStringLiteral("\n") + path,
                                tr2("Atencion", "Atención"));
            return;
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TFrmOpciones::setIdiomas(const QList<QPair<QString, int>> &list)
{
    idiomas_ = list;
    refreshIdiomas();
}

void TFrmOpciones::refreshIdiomas()
{
    QComboBox *pt = gen_.idioma;
    if (!pt)
        return;
    const int keep = pt->currentIndex();
    pt->clear();
    IniFile ini(ProgramPaths::configIni());
    for (const auto &[name, flag] : idiomas_) {
        const QString file = flag >= FlagsIncorporadas ? ini.readString(QStringLiteral("ExtraIcons"), QString::number(flag)) : QString();
        pt->addItem(FlagsImageList::icono(banderas_.imagenIdioma(flag, file)), name, flag);
    }
    setCombo(pt, keep);
}

// --- Page 0 ---------------------------------------------------------------------------------

QWidget *TFrmOpciones::buildGenerales()
{
    auto *page = make<QWidget>(pages_, QStringLiteral("TGenerales"));
    auto *lay = new QVBoxLayout(page);
    auto *sub = make<QStackedWidget>(page, QStringLiteral("PagesGenerales"));
    lay->addWidget(sub);
    subPages_ << sub;

    auto *gen = make<QWidget>(sub, QStringLiteral("TTabGenerales"));
    auto *gl = new QVBoxLayout(gen);
    auto *alarms = make<QGroupBox>(gen, QStringLiteral("GroupAlarmas"));
    alarms->setTitle(QStringLiteral("Alarmas"));
    auto *af = new QFormLayout(alarms);
    auto *credito = make<QLineEdit>(alarms, QStringLiteral("MinimoCredito"));
    credito->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}([.,][0-9]{0,4})?")), credito));
    // Seconds, as the console compares it with the time left of a prepaid session.
    auto *tiempo = make<QLineEdit>(alarms, QStringLiteral("MinimoTiempo"));
    tiempo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), tiempo));
    af->addRow(label(alarms, "LblMinimoCredito", "Crédito mínimo :"), credito);
    af->addRow(label(alarms, "LblMinimoTiempo", "Alarma de fin de prepago (segundos) :"), tiempo);
    gen_.minimoCredito = credito;
    gen_.minimoTiempo = tiempo;
    gen_.ping = combo(alarms, "cmb_ping", {});
    af->addRow(label(alarms, "LblPing", "Comprobar los puestos cada (segundos) :"), gen_.ping);
    auto *season = combo(alarms, "cbPrinters_1", {});
    gen_.impresoraSesion = season;
    auto *sesion = make<QPushButton>(alarms, QStringLiteral("BtnSesion"));
    sesion->setText(QStringLiteral("&Diseñar"));
    connect(sesion, &QPushButton::clicked, this, [this] { disenarPlantilla(disenoTarjetaSesion(), lenguaje_.language(), this); });
    auto *sr = new QHBoxLayout;
    sr->addWidget(season, 1);
    sr->addWidget(sesion);
    af->addRow(label(alarms, "LblImpresoraSesion", "Impresora de tarjetas de sesión :"), sr);
    gl->addWidget(alarms);

    auto *icons = make<QGroupBox>(gen, QStringLiteral("GroupIconos"));
    icons->setTitle(QStringLiteral("Iconos de estado de los puestos"));
    auto *ig = new QGridLayout(icons);
    for (int n = 2; n < 8; ++n) {
        const int row = (n - 2) / 2, col = ((n - 2) % 2) * 3;
        auto *img = make<QLabel>(icons, QStringLiteral("Image") + QString::fromLatin1(EstadoNombres[n]));
        img->setFixedSize(20, 20);
        imagenes_[size_t(n)] = img;
        auto *btn = make<QPushButton>(icons, QStringLiteral("Button") + QString::fromLatin1(EstadoNombres[n]));
        btn->setText(QStringLiteral("..."));
        btn->setFixedWidth(32);
        connect(btn, &QPushButton::clicked, this, [this, n] { elegirIcono(n); });
        ig->addWidget(img, row, col);
        ig->addWidget(make<QLabel>(icons, QStringLiteral("Lbl") + QString::fromLatin1(EstadoNombres[n])), row, col + 1);
        static_cast<QLabel *>(ig->itemAtPosition(row, col + 1)->widget())->setText(QString::fromUtf8(EstadoTextos[n]));
        ig->addWidget(btn, row, col + 2);
    }
    auto *restore = make<QPushButton>(icons, QStringLiteral("Restore"));
    restore->setText(QStringLiteral("&Restaurar valores predeterminados"));
    connect(restore, &QPushButton::clicked, this, &TFrmOpciones::restaurarIconos);
    ig->addWidget(restore, 3, 0, 1, 6);
    gl->addWidget(icons);
    gl->addStretch();
    sub->addWidget(gen);

    auto *idioma = make<QWidget>(sub, QStringLiteral("TIdioma"));
    auto *il = new QVBoxLayout(idioma);
    auto *ir = new QHBoxLayout;
    ir->addWidget(label(idioma, "LblIdioma", "Idioma :"));
    gen_.idioma = make<QComboBox>(idioma, QStringLiteral("PTIdioma"));
    ir->addWidget(gen_.idioma, 1);
    auto *btnLang = make<QPushButton>(idioma, QStringLiteral("BtnLanguages"));
    btnLang->setText(QStringLiteral("Avanzado..."));
    ir->addWidget(btnLang);
    il->addLayout(ir);
    ptsl_ = make<QTreeWidget>(idioma, QStringLiteral("PTSL"));
    ptsl_->setRootIsDecorated(false);
    ptsl_->setColumnCount(2);
    for (const QString &form : formulariosIdioma()) {
        auto *row = new QTreeWidgetItem(ptsl_, {form + QStringLiteral(".sil")});
        row->setData(0, Qt::UserRole, form);
        row->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
    ptsl_->setColumnWidth(0, 230);
    il->addWidget(ptsl_, 1);
    auto *edit = make<QPushButton>(idioma, QStringLiteral("BtnEdit"));
    edit->setText(QStringLiteral("Editar fichero"));
    il->addWidget(edit, 0, Qt::AlignLeft);
    connect(edit, &QPushButton::clicked, this, &TFrmOpciones::editarFicheroIdioma);
    connect(btnLang, &QPushButton::clicked, this, [this] {
        TFrmLanguages dlg(idiomas_, lenguaje_.language(), this);
        if (dlg.exec() == QDialog::Accepted) {
            const int keep = gen_.idioma->currentIndex();
            setIdiomas(dlg.idiomas());
            setCombo(gen_.idioma, std::min(keep, int(idiomas_.size()) - 1));
        }
    });
    sub->addWidget(idioma);

    auto *apertura = make<QWidget>(sub, QStringLiteral("TOpcionesApertura"));
    auto *al = new QFormLayout(apertura);
    auto *op41 = combo(apertura, "op4_1", {QStringLiteral("Contador"), QStringLiteral("Prepago por importe"),
                                           QStringLiteral("Prepago por tiempo"), QStringLiteral("Crear una cuenta")});
    al->addRow(label(apertura, "LblOp4_1", "Operación preseleccionada :"), op41);
    gen_.op4_1 = op41;
    gen_.op4_2 = check(apertura, "op4_2", "Aplicar la preselección al abrir los puestos");
    gen_.op4_3 = check(apertura, "op4_3", "Mostrar solo las operaciones seleccionadas");
    al->addRow(gen_.op4_2);
    al->addRow(gen_.op4_3);
    auto *tar2 = make<QComboBox>(apertura, QStringLiteral("ini_tarifa_2"));
    gen_.tarifaContador = tar2;
    al->addRow(label(apertura, "LblTarifa2", "Tarifa del contador :"), tar2);
    connect(op41, &QComboBox::currentIndexChanged, this, [tar2](int i) {
        const bool prepaid = i == 2 || i == 3;
        tar2->setEnabled(!prepaid);
        if (prepaid)
            tar2->setCurrentIndex(0);
    });
    sub->addWidget(apertura);
    return page;
}

void TFrmOpciones::elegirIcono(int n)
{
    // Opens on the state's current file, so another picture of it is one click away.
    const StatusIconSpec actual = parseStatusIconSpec(rutasIconosPagina_[size_t(n)]);
    TFrmIcons dlg(actual.file, actual.index, lenguaje_.language(), this);
    if (dlg.exec() != QDialog::Accepted || dlg.indice() < 0)
        return;
    const QPixmap pic = IconLibrary::extractSmallIcon(ProgramPaths::resolveIn(ProgramPaths::home(), dlg.fichero()), dlg.indice());
    if (pic.isNull())
        return;
    imagenes_[size_t(n)]->setPixmap(pic);
    rutasIconosPagina_[size_t(n)] = textoIcono(dlg.fichero(), dlg.indice());
}

void TFrmOpciones::restaurarIconos()
{
    for (int n = 2; n < 8; ++n) {
        const QPixmap pic = IconLists::at(consola_.iconosCore(), statusIconFallback(n));
        consola_.setIconoEstado(n, pic);
        imagenes_[size_t(n)]->setPixmap(pic);
    }
    rutasIconosPagina_.fill(QString());
}

// --- Pages 1 and 2 --------------------------------------------------------------------------

QWidget *TFrmOpciones::buildCuentas(bool cod)
{
    auto n = [cod](const char *cue, const char *codigo) { return cod ? codigo : cue; };
    Cuentas &c = cod ? cod_ : cue_;
    auto *page = make<QWidget>(pages_, cod ? QStringLiteral("TCodigos") : QStringLiteral("TCuentas"));
    auto *lay = new QVBoxLayout(page);
    auto *sub = make<QStackedWidget>(page, cod ? QStringLiteral("PagesCodigos") : QStringLiteral("PagesCuentas"));
    lay->addWidget(sub);
    subPages_ << sub;

    auto *login = make<QWidget>(sub, cod ? QStringLiteral("TabLoginCod") : QStringLiteral("TabLogin"));
    auto *lf = new QFormLayout(login);
    c.generarLogin = check(login, n("op2_1", "op3_1"), "Generar el nombre de usuario automáticamente");
    lf->addRow(c.generarLogin);
    c.longitud = combo(login, n("cmb_1", "cmb_2"), {QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")});
    lf->addRow(label(login, n("LblCmb1", "LblCmb2"), "Longitud del nombre :"), c.longitud);
    auto *pw = combo(login, n("op2_2", "op3_2"), {QStringLiteral("El usuario la elige en su primer acceso"),
                                                   QStringLiteral("Cuatro cifras al azar"), QStringLiteral("Contraseña fija")});
    lf->addRow(label(login, n("LblOp2_2", "LblOp3_2"), "Contraseña :"), pw);
    c.password = pw;
    auto *fixed = make<QLineEdit>(login, QString::fromLatin1(n("pass_ini", "pass_ini2")));
    c.passFija = fixed;
    fixed->setMaxLength(cod ? 9 : 10);
    lf->addRow(label(login, n("LblPassIni", "LblPassIni2"), "Contraseña fija :"), fixed);
    auto *nomod = check(login, n("op2_6", "op3_6"), "El usuario no puede cambiar la contraseña");
    c.noCambiarPass = nomod;
    lf->addRow(nomod);
    connect(pw, &QComboBox::currentIndexChanged, this, [nomod](int i) {
        if (i == 0)
            nomod->setChecked(false);
        nomod->setEnabled(i != 0);
    });
    sub->addWidget(login);

    auto *credito = make<QWidget>(sub, cod ? QStringLiteral("TabCreditoCod") : QStringLiteral("TabCredito"));
    auto *cf = new QFormLayout(credito);
    QCheckBox *tiempo = cod ? nullptr : check(credito, "chk_ini_tiempo", "Crédito inicial de tiempo");
    auto *cmbTime = make<QComboBox>(credito, QString::fromLatin1(n("cmb_ini_time", "cmb_ini_time_cod")));
    c.tiempo = tiempo;
    c.bonoTiempo = cmbTime;
    if (tiempo)
        cf->addRow(tiempo, cmbTime);
    else
        cf->addRow(label(credito, "LblIniTimeCod", "Crédito inicial de tiempo :"), cmbTime);
    if (!cod) {
        auto *met = check(credito, "chk_ini_met", "Crédito inicial en metálico");
        auto *cmbMet = make<QComboBox>(credito, QStringLiteral("cmb_ini_met"));
        cf->addRow(met, cmbMet);
        auto *op25 = make<QComboBox>(credito, QStringLiteral("op2_5"));
        auto *lbl31 = label(credito, "Label31", "Tarifa :");
        cf->addRow(lbl31, op25);
        auto *op24 = check(credito, "op2_4", "Terminar la sesión cuando el crédito llega a cero");
        cf->addRow(op24);
        c.met = met;
        c.recarga = cmbMet;
        c.tarifa = op25;
        c.finCreditoCero = op24;
        auto link = [=](bool timeOn) {
            cmbTime->setEnabled(timeOn);
            cmbMet->setEnabled(!timeOn);
            lbl31->setEnabled(!timeOn);
            op25->setEnabled(!timeOn);
            op24->setEnabled(!timeOn);
        };
        connect(tiempo, &QCheckBox::toggled, this, [=, this](bool on) {
            if (on) {
                QSignalBlocker b(met);
                met->setChecked(false);
            }
            link(on);
        });
        connect(met, &QCheckBox::toggled, this, [=, this](bool on) {
            if (on) {
                QSignalBlocker b(tiempo);
                tiempo->setChecked(false);
            }
            link(!on);
        });
    }
    auto *copias = check(credito, n("chk_ini_copias", "chk_ini_copias_cod"), "Crédito inicial de copias");
    c.copias = copias;
    c.bonoCopias = make<QComboBox>(credito, QString::fromLatin1(n("cmb_ini_copias", "cmb_ini_copias_cod")));
    cf->addRow(copias, c.bonoCopias);
    auto *pausar = check(credito, n("chk_ini_pausar_imp", "chk_ini_pausar_imp_cod"), "Retener siempre los trabajos de impresión");
    c.pausar = pausar;
    cf->addRow(pausar);
    connect(copias, &QCheckBox::toggled, this, [pausar](bool on) {
        if (!on)
            pausar->setChecked(false);
        pausar->setEnabled(on);
    });
    sub->addWidget(credito);

    auto *otros = make<QWidget>(sub, cod ? QStringLiteral("TabOtrosCod") : QStringLiteral("TabOtros"));
    auto *of = new QFormLayout(otros);
    c.nivel = combo(otros, n("ini_level", "ini_level_cod"),
                    {tr2("level_pre", "Predeterminado"), tr2("level_des", "Desactivado"), tr2("level_bajo", "Bajo"),
                     tr2("level_medio", "Medio"), tr2("level_alto", "Alto")});
    of->addRow(label(otros, n("LblLevel", "LblLevelCod"), "Nivel de seguridad :"), c.nivel);
    auto *dias = make<QSpinBox>(otros, QString::fromLatin1(n("dias_cad_cue", "dias_cad_cod")));
    dias->setRange(0, 999);
    c.dias = dias;
    of->addRow(label(otros, n("LblDiasCad", "LblDiasCadCod"), "Días hasta la caducidad :"), dias);
    // The third choice is the stored "nothing expires" (any value but 0 and 1), which a new venue has.
    c.caducidad = combo(otros, n("cad_cue", "cad_cod"), {QStringLiteral("El día del alta"), QStringLiteral("La última visita"),
                                                        tr2("NuncaCaducan", "Nunca caducan")});
    of->addRow(label(otros, n("LblCadCue", "LblCadCod"), "Contar desde :"), c.caducidad);
    connect(c.caducidad, &QComboBox::currentIndexChanged, dias, [dias](int i) { dias->setEnabled(i != 2); });
    if (!cod) {
        c.mostrar = combo(otros, "cmbmostrar", {QStringLiteral("El crédito sin gastar"), QStringLiteral("El tiempo restante")});
        of->addRow(label(otros, "LblMostrar", "Los puestos muestran :"), c.mostrar);
    }
    c.imprimir = check(otros, n("op2_7", "op3_4"), "Imprimir la tarjeta de acceso al crear");
    c.sinVista = check(otros, n("op2_8", "op3_3"), "Crear sin vista previa");
    of->addRow(c.imprimir);
    of->addRow(c.sinVista);
    sub->addWidget(otros);
    return page;
}

// --- Page 3 ---------------------------------------------------------------------------------

QWidget *TFrmOpciones::buildTarifas()
{
    auto *page = make<QWidget>(pages_, QStringLiteral("TTarifas"));
    auto *lay = new QVBoxLayout(page);
    tarifas_ = new PaginaTarifas(db(), lenguaje_, page);
    lay->addWidget(tarifas_, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(label(page, "LblCambioTarifa", "Los puestos ocupados cambian de tarifa al cambiar la franja :"));
    cambioTarifa_ = combo(page, "cmbopciones", {QStringLiteral("Si "), QStringLiteral("No")});
    row->addWidget(cambioTarifa_);
    row->addStretch();
    lay->addLayout(row);
    return page;
}

// --- Page 6 ---------------------------------------------------------------------------------

QWidget *TFrmOpciones::buildTickets()
{
    auto *page = make<QWidget>(pages_, QStringLiteral("TTickets"));
    auto *lay = new QVBoxLayout(page);
    auto *sub = make<QStackedWidget>(page, QStringLiteral("PagesTickets"));
    lay->addWidget(sub);
    subPages_ << sub;

    auto *gen = make<QWidget>(sub, QStringLiteral("TTicketsGenerales"));
    auto *gf = new QFormLayout(gen);
    auto *s1 = make<QSpinBox>(gen, QStringLiteral("SpinEdit1"));
    s1->setRange(0, 2147483647);
    s1->setReadOnly(true);
    auto *s2 = make<QSpinBox>(gen, QStringLiteral("SpinEdit2"));
    s2->setRange(0, 2147483647);
    tic_.ultimo = s1;
    tic_.siguiente = s2;
    tic_.desglose = combo(gen, "desgloseiva", {QStringLiteral("Sí"), QStringLiteral("No")});
    tic_.cargo = combo(gen, "tick_cargo", {QStringLiteral("Sí"), QStringLiteral("No")});
    gf->addRow(label(gen, "LblUltimo", "Último ticket emitido :"), s1);
    gf->addRow(label(gen, "LblSiguiente", "Siguiente ticket :"), s2);
    gf->addRow(label(gen, "LblDesglose", "Desglosar impuestos :"), tic_.desglose);
    gf->addRow(label(gen, "LblCargo", "Ticket de cargo :"), tic_.cargo);
    sub->addWidget(gen);

    auto *imp = make<QWidget>(sub, QStringLiteral("TTicketsImpresora"));
    auto *il = new QVBoxLayout(imp);
    auto *pf = new QFormLayout;
    tic_.impresora = combo(imp, "cbPrinters", {});
    pf->addRow(label(imp, "LblImpresoraTick", "Impresora de tickets :"), tic_.impresora);
    il->addLayout(pf);
    auto *codes = make<QGroupBox>(imp, QStringLiteral("GroupCodigos"));
    codes->setTitle(QStringLiteral("Códigos ASCII"));
    auto *cg = new QGridLayout(codes);
    cg->addWidget(label(codes, "LblCorte", "Corte de papel :"), 0, 0, 1, 15);
    cg->addWidget(label(codes, "LblCajon", "Apertura del cajón :"), 2, 0, 1, 15);
    for (int i = 1; i <= 25; ++i) {
        auto *e = make<QLineEdit>(codes, QStringLiteral("Edit%1").arg(i));
        e->setMaxLength(3);
        e->setFixedWidth(40);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), e));
        tic_.codigos[size_t(i - 1)] = e;
        if (i <= 15)
            cg->addWidget(e, 1, i - 1);
        else
            cg->addWidget(e, 3, i - 16);
    }
    il->addWidget(codes);
    auto *cash = new QHBoxLayout;
    auto *r1 = make<QRadioButton>(imp, QStringLiteral("RadioCash1"));
    r1->setText(QStringLiteral("Cajón RJ45"));
    auto *r2 = make<QRadioButton>(imp, QStringLiteral("RadioCash2"));
    r2->setText(QStringLiteral("Cajón puerto COM"));
    cash->addWidget(r1);
    cash->addWidget(r2);
    tic_.cajon1 = r1;
    tic_.cajon2 = r2;
    tic_.puerto = combo(imp, "cmbpuerto1", {QStringLiteral("COM 1"), QStringLiteral("COM 2"), QStringLiteral("COM 3"), QStringLiteral("COM 4")});
    cash->addWidget(tic_.puerto);
    cash->addStretch();
    il->addLayout(cash);
    il->addStretch();
    sub->addWidget(imp);

    auto *textos = make<QWidget>(sub, QStringLiteral("TTicketTextos"));
    auto *tl = new QVBoxLayout(textos);
    auto *pt = make<QStackedWidget>(textos, QStringLiteral("PageTexts"));
    textosTicket_ = pt;
    tl->addWidget(pt);
    auto textPage = [&](const char *name, const char *a, const char *b, int n) {
        auto *w = make<QWidget>(pt, QString::fromLatin1(name));
        auto *l = new QVBoxLayout(w);
        tic_.textos[size_t(n)] = make<QPlainTextEdit>(w, QString::fromLatin1(a));
        tic_.textos[size_t(n + 1)] = make<QPlainTextEdit>(w, QString::fromLatin1(b));
        l->addWidget(label(w, (QByteArray("Lbl") + a).constData(), "Texto inicial :"));
        l->addWidget(tic_.textos[size_t(n)]);
        l->addWidget(label(w, (QByteArray("Lbl") + b).constData(), "Texto final :"));
        l->addWidget(tic_.textos[size_t(n + 1)]);
        pt->addWidget(w);
    };
    textPage("TabSaldo", "Re_Txt_3", "Re_Txt_4", 0);
    textPage("TabComprobante", "Re_Txt_5", "Re_Txt_6", 2);
    sub->addWidget(textos);
    return page;
}

// --- Page 8 ---------------------------------------------------------------------------------

QWidget *TFrmOpciones::buildMonitor()
{
    auto *page = make<QWidget>(pages_, QStringLiteral("TMonitorImp"));
    auto *lay = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    monitor_ = check(page, "chk_act_imp", "Activar el monitor de impresiones");
    top->addWidget(monitor_);
    top->addStretch();
    auto *resumen = make<QPushButton>(page, QStringLiteral("BtnResumen"));
    resumen->setText(QStringLiteral("&Diseñar hoja resumen"));
    connect(resumen, &QPushButton::clicked, this, [this] { disenarPlantilla(disenoHojaResumen(), lenguaje_.language(), this); });
    top->addWidget(resumen);
    lay->addLayout(top);
    auto *lista = new PaginaLista({QStringLiteral("DBGrid_Imp"), [this] { return QStringList{tr2("Titimp", "Impresora"), tr2("ColArticulo", "Artículo"), tr2("ColGenTick", "Genera ticket")}; },
                                   QStringLiteral("AddPrinter"), QStringLiteral("ModPrinter"), QStringLiteral("DelPrinter"),
                                   [this] {
                                       QList<PaginaLista::Row> rows;
                                       for (const ImpresoraRow &r : ImpresorasEditor(db()).lista())
                                           rows.append({r.id, {r.nom, r.codArt, r.genTick ? tr2("Si", "Sí") : tr2("No", "No")}});
                                       return rows;
                                   },
                                   nullptr, nullptr, nullptr},
                                  lenguaje_, page);
    lista->setObjectName(QStringLiteral("ListaImpresoras"));
    impresoras_ = lista;
    lay->addWidget(lista, 1);
    auto dialog = [this, lista](bool nuevo) {
        ImpresoraRow row;
        if (!nuevo) {
            const QVariant key = lista->currentKey();
            if (!key.isValid())
                return;
            for (const ImpresoraRow &r : ImpresorasEditor(db()).lista())
                if (r.id == key.toInt())
                    row = r;
        }
        FormDialog dlg(QStringLiteral("FrmNImp"), tr2("FrmNImp", "Monitorizar impresora"), lenguaje_.language(), this);
        auto *printers = dlg.addCombo(QStringLiteral("cbPrinters"), tr2("LblImpresora", "Impresora :"),
                                      nuevo ? PrinterCatalog::names() : QStringList{row.nom});
        if (nuevo) {
            // A queue not installed on this machine yet can be typed.
            printers->setEditable(true);
            printers->setInsertPolicy(QComboBox::NoInsert);
            printers->setCurrentIndex(int(PrinterCatalog::names().indexOf(PrinterCatalog::defaultName())));
        }
        printers->setEnabled(nuevo);
        dlg.beginGroup(QStringLiteral("GrupoAnonimos"), QStringLiteral(" Usuarios anónimos "),
                       QStringLiteral("Para poder contabilizar las impresiones que realizan usuarios anónimos, debe seleccionar un "
                                      "artículo de TPV"));
        auto *art = dlg.addCombo(QStringLiteral("DBArticulos"), tr2("LblArticulo", "Artículo :"), {});
        for (const auto &[codigo, nombre] : ImpresorasEditor(db()).articulos())
            art->addItem(nombre, codigo);
        art->setCurrentIndex(art->findData(row.codArt));
        auto *gen = dlg.addCombo(QStringLiteral("Cmb_Gen_Tick"), tr2("LblGenTick", "Genera ticket :"), {tr2("No", "No"), tr2("Si", "Sí")});
        gen->setCurrentIndex(row.genTick ? 1 : 0);
        dlg.endGroup();
        // Kept with the printer's row but not offered.
        gen->hide();
        if (auto *l = dlg.findChild<QLabel *>(QStringLiteral("LblCmb_Gen_Tick")))
            l->hide();
        dlg.finish();
        dlg.setCheck([&]() -> Comprobacion {
            ImpresoraRow r{row.id, printers->currentText().trimmed(), art->currentData().toString(), gen->currentIndex() == 1};
            return ImpresorasEditor(db()).guardar(nuevo, r);
        });
        if (dlg.exec() == QDialog::Accepted)
            lista->reload();
    };
    connect(lista->findChild<QPushButton *>(QStringLiteral("AddPrinter")), &QPushButton::clicked, this, [=, this] { dialog(true); });
    connect(lista->findChild<QPushButton *>(QStringLiteral("ModPrinter")), &QPushButton::clicked, this, [=, this] { dialog(false); });
    connect(lista->grid(), &QTableWidget::cellDoubleClicked, this, [=, this] { dialog(false); });
    connect(lista->findChild<QPushButton *>(QStringLiteral("DelPrinter")), &QPushButton::clicked, this, [this, lista] {
        const QVariant key = lista->currentKey();
        if (!key.isValid() || MessageBox::show(this, tr2("BorrarImpresora", "¿Desea dejar de vigilar la impresora?"), tr2("Atencion", "Atención"),
                                               MessageBox::Icon::Question, MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
            return;
        try {
            ImpresorasEditor(db()).borrar(key.toInt());
        } catch (const DbError &e) {
            MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
        }
        lista->reload();
    });
    return page;
}

// --- Showing and saving ---------------------------------------------------------------------

void TFrmOpciones::cargarCombosCodigos()
{
    BonosEditor ed(db());
    auto fill = [](QComboBox *c, const QList<BonoRow> &rows, const QString &none) {
        if (!c)
            return;
        c->clear();
        c->addItem(none, QString());
        for (const BonoRow &b : rows)
            c->addItem(b.descripcion, b.codigo);
    };
    const QString none = tr2("ninguno", "(ninguno)");
    const QList<BonoRow> bonos = ed.lista(ListaBonos::Tiempo);
    fill(cue_.bonoTiempo, bonos, none);
    fill(cod_.bonoTiempo, bonos, none);
    fill(cue_.recarga, ed.lista(ListaBonos::Recargas), none);
    const QList<BonoRow> copias = ed.lista(ListaBonos::Copias);
    fill(cue_.bonoCopias, copias, none);
    fill(cod_.bonoCopias, copias, none);
}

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
    for (QStackedWidget *s : subPages_)
        s->setCurrentIndex(0);
    if (tarifas_)
        tarifas_->setSubPage(0);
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
    const int n = it->data(0, Qt::UserRole).toInt();
    QStackedWidget *sub = nullptr;
    switch (pagina_) {
    case OpcionesPagina::Tarifas:
        if (tarifas_)
            tarifas_->setSubPage(n);
        return;
    case OpcionesPagina::Generales: sub = subPages_.value(0); break;
    case OpcionesPagina::Cuentas: sub = subPages_.value(1); break;
    case OpcionesPagina::Codigos: sub = subPages_.value(2); break;
    case OpcionesPagina::Tickets: sub = subPages_.value(3); break;
    default: return;
    }
    if (!sub)
        return;
    if (n >= 100) {
        sub->setCurrentIndex(2);
        if (textosTicket_)
            textosTicket_->setCurrentIndex(n - 100);
    } else if (n < sub->count()) {
        sub->setCurrentIndex(n);
    }
}

void TFrmOpciones::cargarPagina()
{
    try {
        o_ = loadOptions(db());
    } catch (const DbError &e) {
        MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
        return;
    }
    auto printers = [this](QComboBox *c, const QString &current) {
        llenarCajaImpresora(c, PrinterCatalog::names(), current, tr2("ninguna", "(ninguna)"));
    };
    // A stored value that no item of a list means is shown as itself.
    const QString guardado = tr2("ValorGuardado", "Valor guardado: %1");
    const QString noExiste = tr2("NoExiste", "%1 (no existe)");
    try {
        switch (pagina_) {
        case OpcionesPagina::Generales: {
            gen_.minimoCredito->setText(textoImporte(o_.alarmacredito));
            gen_.minimoTiempo->setText(QString::number(o_.alarmaprepago));
            gen_.ping->clear();
            for (int p : valoresPing())
                gen_.ping->addItem(QString::number(p), p);
            if (posicionPing(o_.ping) < 0 && o_.ping > 0)
                gen_.ping->addItem(QString::number(o_.ping), o_.ping);
            gen_.ping->setCurrentIndex(gen_.ping->findData(o_.ping));
            printers(gen_.impresoraSesion, o_.impresora_season_tick);
            refreshIdiomas();
            setCombo(gen_.idioma, o_.idioma);
            setPosicion(gen_.op4_1, o_.op4_1, guardado);
            gen_.op4_2->setChecked(o_.op4_2);
            gen_.op4_3->setChecked(o_.op4_3);
            QComboBox *tar2 = gen_.tarifaContador;
            tar2->clear();
            tar2->addItem(tr2("ninguna", "(ninguna)"));
            tar2->addItem(tr2("tar_franjas", "Franjas horarias"));
            tar2->addItems(listaTarifas(db()));
            const QString nombre = o_.ini_tarifa_2.trimmed();
            int pos = isBlankSetting(o_.ini_tarifa_2) ? 0 : tar2->findText(nombre);
            if (pos < 0) {
                tar2->addItem(nombre);   // a tariff deleted since: its name is what is stored
                pos = tar2->count() - 1;
            }
            tar2->setCurrentIndex(pos);
            tar2->setEnabled(true);
            if (posicion(gen_.op4_1) == 2 || posicion(gen_.op4_1) == 3) {
                tar2->setCurrentIndex(0);
                tar2->setEnabled(false);
            }
            rutasIconosPagina_ = {};
            for (int n = 0; n < 8; ++n)
                rutasIconosPagina_[size_t(n)] = consola_.rutasIconos()[size_t(n)];
            for (int n = 2; n < 8; ++n)
                imagenes_[size_t(n)]->setPixmap(consola_.iconosEstado()[size_t(n)]);
            break;
        }
        case OpcionesPagina::Cuentas:
        case OpcionesPagina::Codigos: {
            cargarCombosCodigos();
            if (pagina_ == OpcionesPagina::Cuentas) {
                const Cuentas &c = cue_;
                c.generarLogin->setChecked(o_.op2_1);
                setPosicion(c.longitud, o_.cmb_1, guardado);
                setPosicion(c.password, o_.op2_2, guardado);
                c.noCambiarPass->setChecked(o_.op2_6);
                c.noCambiarPass->setEnabled(o_.op2_2 != 0);
                c.passFija->setText(o_.pass_ini.trimmed());
                c.tiempo->setChecked(o_.ini_time_act);
                c.met->setChecked(o_.ini_met_act && !o_.ini_time_act);
                setComboData(c.bonoTiempo, o_.ini_time, noExiste);
                setComboData(c.recarga, o_.ini_met, noExiste);
                c.finCreditoCero->setChecked(o_.op2_4);
                c.tarifa->clear();
                c.tarifa->addItem(tr2("franjas", "Franjas horarias"));
                for (const QString &t : listaTarifas(db()))
                    c.tarifa->addItem(tr2("tarifa", "Tarifa ") + t, t);
                setPosicion(c.tarifa, o_.op2_5, guardado);
                c.bonoTiempo->setEnabled(o_.ini_time_act);
                c.recarga->setEnabled(!o_.ini_time_act);
                c.tarifa->setEnabled(!o_.ini_time_act);
                c.finCreditoCero->setEnabled(!o_.ini_time_act);
                c.copias->setChecked(o_.ini_copias_act);
                setComboData(c.bonoCopias, o_.ini_copias, noExiste);
                c.pausar->setChecked(o_.ini_pausar_imp && o_.ini_copias_act);
                c.pausar->setEnabled(o_.ini_copias_act);
                setPosicion(c.nivel, o_.ini_level, guardado);
                c.dias->setValue(o_.dias_cad_cue);
                c.caducidad->setCurrentIndex(o_.cad_cue == 0 || o_.cad_cue == 1 ? o_.cad_cue : 2);
                c.mostrar->setCurrentIndex(o_.tiemporestante ? 1 : 0);
                c.imprimir->setChecked(o_.op2_7);
                c.sinVista->setChecked(o_.op2_8);
            } else {
                const Cuentas &c = cod_;
                c.generarLogin->setChecked(o_.op3_1);
                setPosicion(c.longitud, o_.cmb_2, guardado);
                setPosicion(c.password, o_.op3_2, guardado);
                c.noCambiarPass->setChecked(o_.op3_6);
                c.noCambiarPass->setEnabled(o_.op3_2 != 0);
                c.passFija->setText(o_.pass_ini2.trimmed());
                setComboData(c.bonoTiempo, o_.ini_time_cod, noExiste);
                c.copias->setChecked(o_.ini_copias_cod_act);
                setComboData(c.bonoCopias, o_.ini_copias_cod, noExiste);
                c.pausar->setChecked(o_.ini_pausar_imp_cod && o_.ini_copias_cod_act);
                c.pausar->setEnabled(o_.ini_copias_cod_act);
                setPosicion(c.nivel, o_.ini_level_cod, guardado);
                c.dias->setValue(o_.dias_cad_cod);
                c.caducidad->setCurrentIndex(o_.cad_cod == 0 || o_.cad_cod == 1 ? o_.cad_cod : 2);
                c.sinVista->setChecked(o_.op3_3);
                c.imprimir->setChecked(o_.op3_4);
            }
            break;
        }
        case OpcionesPagina::Tarifas:
            tarifas_->setDatabase(db());
            tarifas_->setDia(QDate::currentDate().dayOfWeek() - 1);
            tarifas_->reload();
            setPosicion(cambioTarifa_, o_.cambiotarifa, guardado);
            break;
        case OpcionesPagina::BonosTiempo: bonos_->reload(); break;
        case OpcionesPagina::Recargas: recargas_->reload(); break;
        case OpcionesPagina::BonosCopias: copias_->reload(); break;
        case OpcionesPagina::Iva: {
            tasas_->reload();
            ivaGen_->clear();
            for (const TasaRow &t : BonosEditor(db()).tasas())
                ivaGen_->addItem(t.nombre, t.id);
            ivaGen_->setCurrentIndex(ivaGen_->findData(o_.iva_gen));
            break;
        }
        case OpcionesPagina::Tickets: {
            const int last = ultimoTicket(db());
            tic_.ultimo->setValue(last);
            tic_.siguiente->setValue(last + 1);
            tic_.desglose->setCurrentIndex(o_.desgloseiva ? 0 : 1);
            tic_.cargo->setCurrentIndex(o_.tick_cargo ? 0 : 1);
            tic_.textos[0]->setPlainText(o_.TXTCUENTA_INI);
            tic_.textos[1]->setPlainText(o_.TXTCUENTA_FIN);
            tic_.textos[2]->setPlainText(o_.TXTCIBER_INI);
            tic_.textos[3]->setPlainText(o_.TXTCIBER_FIN);
            printers(tic_.impresora, o_.impresoratick);
            const PrinterIni p = leerPrinterIni(printerIniPath());
            for (int i = 0; i < 25; ++i)
                tic_.codigos[size_t(i)]->setText(p.codes[size_t(i)]);
            (p.cashDrawer == 2 ? tic_.cajon2 : tic_.cajon1)->setChecked(true);
            setCombo(tic_.puerto, p.port);
            break;
        }
        case OpcionesPagina::MonitorImp:
            monitor_->setChecked(o_.Activar_Monitor);
            impresoras_->reload();
            break;
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
    }
    mostrado_ = o_;
    leerControles(mostrado_);
    printerMostrado_ = leerPrinterControles();
}

void TFrmOpciones::leerControles(Opciones &o) const
{
    auto combo = [](const QComboBox *c) { return c->currentIndex() <= 0 ? QString() : c->currentData().toString(); };
    auto caducidad = [](const QComboBox *c) { return c->currentIndex(); };   // 2: nothing expires
    switch (pagina_) {
    case OpcionesPagina::Generales: {
        // An empty amount is 0; one that does not read as an amount is refused by the page's check.
        const QString credito = gen_.minimoCredito->text();
        o.alarmacredito = credito.trimmed().isEmpty() ? Money() : Money::parseBounded(credito).value.value_or(Money::fromRaw(-1));
        bool ok = false;
        o.alarmaprepago = gen_.minimoTiempo->text().toInt(&ok);
        if (!ok)
            o.alarmaprepago = gen_.minimoTiempo->text().isEmpty() ? 0 : -1;
        o.ping = gen_.ping->currentIndex() >= 0 ? gen_.ping->currentData().toInt() : -1;
        if (gen_.idioma->count() > 0)
            o.idioma = gen_.idioma->currentIndex();
        o.op4_1 = posicion(gen_.op4_1);
        o.op4_2 = gen_.op4_2->isChecked();
        o.op4_3 = gen_.op4_3->isChecked();
        o.ini_tarifa_2 = gen_.tarifaContador->currentIndex() <= 0 ? QString() : gen_.tarifaContador->currentText();
        o.impresora_season_tick = impresoraDeCaja(gen_.impresoraSesion);
        break;
    }
    case OpcionesPagina::Cuentas: {
        const Cuentas &c = cue_;
        o.op2_1 = c.generarLogin->isChecked();
        o.cmb_1 = posicion(c.longitud);
        o.cmb_1_val = c.longitud->currentData(RolValor).isValid() ? o.cmb_1_val : longitudLogin(o.cmb_1);
        o.op2_2 = posicion(c.password);
        o.op2_6 = c.noCambiarPass->isChecked();
        o.pass_ini = c.passFija->text().toUpper();
        o.ini_time_act = c.tiempo->isChecked();
        o.ini_met_act = c.met->isChecked();
        o.op2_4 = c.finCreditoCero->isChecked();
        o.op2_5 = std::max(0, posicion(c.tarifa));
        o.ini_pausar_imp = c.pausar->isChecked();
        o.ini_copias_act = c.copias->isChecked();
        o.ini_time = combo(c.bonoTiempo);
        o.ini_met = combo(c.recarga);
        o.ini_copias = combo(c.bonoCopias);
        o.ini_level = posicion(c.nivel);
        o.dias_cad_cue = c.dias->value();
        o.cad_cue = caducidad(c.caducidad);
        o.tiemporestante = c.mostrar->currentIndex() == 1;
        o.op2_7 = c.imprimir->isChecked();
        o.op2_8 = c.sinVista->isChecked();
        break;
    }
    case OpcionesPagina::Codigos: {
        const Cuentas &c = cod_;
        o.op3_1 = c.generarLogin->isChecked();
        o.cmb_2 = posicion(c.longitud);
        o.cmb_2_val = c.longitud->currentData(RolValor).isValid() ? o.cmb_2_val : longitudLogin(o.cmb_2);
        o.op3_2 = posicion(c.password);
        o.op3_6 = c.noCambiarPass->isChecked();
        o.pass_ini2 = c.passFija->text().toUpper();
        o.ini_time_cod = combo(c.bonoTiempo);
        o.ini_pausar_imp_cod = c.pausar->isChecked();
        o.ini_copias_cod_act = c.copias->isChecked();
        o.ini_copias_cod = combo(c.bonoCopias);
        o.ini_level_cod = posicion(c.nivel);
        o.dias_cad_cod = c.dias->value();
        o.cad_cod = caducidad(c.caducidad);
        o.op3_3 = c.sinVista->isChecked();
        o.op3_4 = c.imprimir->isChecked();
        break;
    }
    case OpcionesPagina::Tarifas: o.cambiotarifa = posicion(cambioTarifa_); break;
    case OpcionesPagina::Tickets:
        o.desgloseiva = tic_.desglose->currentIndex() == 0;
        o.tick_cargo = tic_.cargo->currentIndex() == 0;
        o.TXTCUENTA_INI = sinControles(tic_.textos[0]->toPlainText(), true);
        o.TXTCUENTA_FIN = sinControles(tic_.textos[1]->toPlainText(), true);
        o.TXTCIBER_INI = sinControles(tic_.textos[2]->toPlainText(), true);
        o.TXTCIBER_FIN = sinControles(tic_.textos[3]->toPlainText(), true);
        o.impresoratick = impresoraDeCaja(tic_.impresora);
        break;
    case OpcionesPagina::MonitorImp: o.Activar_Monitor = monitor_->isChecked(); break;
    case OpcionesPagina::Iva: o.iva_gen = ivaGen_->currentIndex() < 0 ? o_.iva_gen : ivaGen_->currentData().toInt(); break;
    default: break;
    }
}

PrinterIni TFrmOpciones::leerPrinterControles() const
{
    PrinterIni printer;
    for (int i = 0; i < 25; ++i)
        printer.codes[size_t(i)] = tic_.codigos[size_t(i)]->text();
    printer.cashDrawer = tic_.cajon2->isChecked() ? 2 : 1;
    printer.port = tic_.puerto->currentIndex();
    return printer;
}

bool TFrmOpciones::GuardarPagina()
{
    try {
        // Only what the operator changed is written, over the row as it is now: another program
        // may have changed other columns meanwhile, and a stored value the page cannot offer
        // stays as it is.
        Opciones leido = o_;
        leerControles(leido);
        const QStringList cambiadas = changedColumns(mostrado_, leido, columnasPagina(pagina_));
        Opciones o = loadOptions(db());
        copyColumns(o, leido, cambiadas);
        PaginaGeneral general;
        PrinterIni printer;
        const PaginaGeneral *g = nullptr;
        const PrinterIni *p = nullptr;
        int siguiente = -1;
        if (pagina_ == OpcionesPagina::Generales) {
            general.idiomaPos = gen_.idioma->currentIndex();
            general.numIdiomas = int(idiomas_.size());
            // Without a language list the active language stays as it is.
            if (general.numIdiomas == 0) {
                general.idiomaPos = std::max(0, o.idioma);
                general.numIdiomas = general.idiomaPos + 1;
            }
            general.rutasIconos = rutasIconosPagina_;
            g = &general;
        } else if (pagina_ == OpcionesPagina::Tickets) {
            printer = leerPrinterControles();
            if (!(printer == printerMostrado_))
                p = &printer;
            siguiente = tic_.siguiente->value();
        }
        const GuardarResultado r = guardarPagina(db(), pagina_, o, ProgramPaths::configIni(), g, p, siguiente, &cambiadas);
        if (r.rechazo) {
            MessageBox::warning(this, lenguaje_.str(r.rechazo->key, r.rechazo->texto), tr2("Atencion", "Atención"));
            return false;
        }
        if (r.ficheroFallido)
            MessageBox::warning(this, tr2("FicheroNoEscrito", "No se ha podido escribir el fichero de configuración."), tr2("Atencion", "Atención"));
        o_ = o;
        mostrado_ = leido;
        printerMostrado_ = printer;
        if (pagina_ == OpcionesPagina::Generales) {
            // The page's icons become the program's (pictures and the texts written), and its
            // language the active one; the next showing of the page starts from them.
            for (int n = 2; n < 8; ++n)
                consola_.setIconoEstado(n, imagenes_[size_t(n)]->pixmap());
            for (int n = 0; n < 8; ++n)
                consola_.setRutaIcono(n, rutasIconosPagina_[size_t(n)]);
            if (general.idiomaPos + 1 != consola_.lenguaje().language())
                consola_.setLanguage(general.idiomaPos + 1);
        }
    } catch (const DbError &e) {
        MessageBox::error(this, e.text(), tr2("Atencion", "Atención"));
        return false;
    }
    return true;
}

void TFrmOpciones::onOk()
{
    if (GuardarPagina())
        accept();
}

} // namespace orv
