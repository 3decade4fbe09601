/*
 * The point of sale's settings dialog. A list on the left picks one of six pages in a stacked
 * widget; the list row and the page index are the same number. The constructor builds every page,
 * then cargar fills the widgets from conftpv::cargar and keeps the result in a_. Accept copies the
 * widgets back into a_ and saves them through conftpv::guardar, and the dialog closes only if that
 * succeeds. The tax rates and cash shifts are written to the database as soon as their own buttons
 * are used, not at Accept, and each page reloads its table afterwards.
 */
#include "pos/settings/ui/TFrmconftpv.h"
#include "platform/TextoSinControles.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include "platform/MessageBox.h"
#include "platform/RawPrinter.h"
#include "pos/articles/ArticulosStore.h"
#include "pos/printing/Visor.h"
#include "pos/sale/Catalogo.h"
#include "shared/change/ui/TFrmcambio.h"
#include "shared/db/Database.h"
#include "shared/db/MensajesBD.h"

namespace orv {

namespace {

// A push button parented to p whose object name comes from a Latin-1 literal, so each button can
// be found by that fixed name.
QPushButton *boton(QWidget *p, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, p);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The port names "COM 1" to "COM n" in order, so a combo index is the port number minus one: index
// 2 is "COM 3".
QStringList puertos(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("COM %1").arg(i);
    return l;
}

// A read-only table that selects one whole row at a time, has no row header and starts with zero
// rows until llenarTasas or llenarTurnos fills it.
QTableWidget *tabla(QWidget *p, const char *name, const QStringList &titulos)
{
    auto *t = new QTableWidget(0, int(titulos.size()), p);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(titulos);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(false);   // Tab goes on to the next control; arrows move in the list
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

} // namespace

// store_ is built with an empty operator name and serves only the tax-rate page. lenguaje_ follows
// the sale window's language.
TFrmconftpv::TFrmconftpv(Database &db, QString printerIni, const Translator &trVenta, QWidget *parent)
    : QDialog(parent), db_(db), printerIni_(std::move(printerIni)), tr_(trVenta), lenguaje_(QStringLiteral("Frmconftpv")),
      store_(std::make_unique<ArticulosStore>(db, QString()))
{
    setObjectName(QStringLiteral("Frmconftpv"));
    setWindowTitle(QStringLiteral("Configuración de TPV"));
    lenguaje_.setLanguage(trVenta.language());
    auto *root = new QVBoxLayout(this);
    auto *h = new QHBoxLayout;
    TreeView1 = new QListWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setMaximumWidth(180);
    // The six captions must stay in the order the pages are added below, because the list row
    // selects the stacked page with the same index.
    const char *const claves[] = {"op_1", "op_2", "op_3", "op_4", "op_5", "op_6"};
    const char *const defs[] = {"Generales", "Impresora", "Textos", "Tasas", "Display LCD", "Turnos de caja"};
    for (int i = 0; i < 6; ++i)
        TreeView1->addItem(trVenta.str(QString::fromLatin1(claves[i]), QString::fromUtf8(defs[i])));
    h->addWidget(TreeView1);
    auto *right = new QVBoxLayout;
    auto *header = new QLabel(QStringLiteral("Seleccione una página"), this);
    header->setObjectName(QStringLiteral("JvHeaderPanel"));
    header->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #3465a4, stop:1 #729fcf);"
                                         " color: white; font-weight: bold; padding: 6px; }"));
    right->addWidget(header);
    pages_ = new QStackedWidget(this);
    right->addWidget(pages_, 1);
    h->addLayout(right, 1);
    root->addLayout(h, 1);

    pages_->addWidget(paginaGenerales());
    pages_->addWidget(paginaImpresora());
    pages_->addWidget(paginaTextos());
    pages_->addWidget(paginaTasas());
    pages_->addWidget(paginaVisor());
    pages_->addWidget(paginaTurnos());
    connect(TreeView1, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);
    // The header names the page shown; "Seleccione una página" only while none is.
    const QString sinPagina = header->text();
    // The header shows the selected item's text. With no item it shows the translated caption,
    // falling back to the header's starting text.
    const auto titular = [this, header, sinPagina] {
        const QListWidgetItem *item = TreeView1->currentItem();
        header->setText(item ? item->text() : lenguaje_.text(QStringLiteral("Captions"), QStringLiteral("JvHeaderPanel.Caption"), sinPagina));
    };
    connect(TreeView1, &QListWidget::currentRowChanged, this, titular);
    auto *bb = new QDialogButtonBox(this);
    auto *ok = bb->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *cancel = bb->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    connect(bb, &QDialogButtonBox::accepted, this, &TFrmconftpv::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(bb);
    // The language file is applied only after every page exists, and before the first row is
    // selected.
    lenguaje_.apply(this);
    TreeView1->setCurrentRow(0);
    // titular is also called directly, so the header is set even if selecting row 0 emitted no
    // change signal.
    titular();
    resize(820, 520);
    // If loading throws, ejecutar shows the error and the dialog still opens, with its widgets
    // left at their defaults.
    ejecutar([this] { cargar(); });
}

TFrmconftpv::~TFrmconftpv() = default;

// The general page: tax breakdown and ticket numbers.
QWidget *TFrmconftpv::paginaGenerales()
{
    auto *p = new QWidget(pages_);
    auto *f = new QFormLayout(p);
    cmbIVA = new QComboBox(p);
    cmbIVA->setObjectName(QStringLiteral("cmbIVA"));
    cmbIVA->addItems({QStringLiteral("Sí"), QStringLiteral("No")});
    SpinEdit1 = new QSpinBox(p);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 2000000000);
    // The last ticket number is shown but cannot be edited; only the next number (minimum 1) is
    // saved.
    SpinEdit1->setEnabled(false);
    SpinEdit2 = new QSpinBox(p);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    SpinEdit2->setRange(1, 2000000000);
    f->addRow(namedLabel(p, "LblDesglose", QStringLiteral("Desglose de impuestos")), cmbIVA);
    f->addRow(namedLabel(p, "LblUltimo", QStringLiteral("Último número de ticket emitido ......")), SpinEdit1);
    f->addRow(namedLabel(p, "LblProximo", QStringLiteral("Próximo número de ticket .............")), SpinEdit2);
    return p;
}

// The printer page: the ticket printer, its cut and drawer codes, and the drawer's port.
QWidget *TFrmconftpv::paginaImpresora()
{
    auto *p = new QWidget(pages_);
    auto *v = new QVBoxLayout(p);
    auto *f = new QFormLayout;
    cbPrinters = new QComboBox(p);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    cbPrinters->setEditable(true);   // a queue, or a device or file path
    // The installed printers are offered, but any other name can be typed into the editable combo.
    cbPrinters->addItems(RawPrinter::installedPrinters());
    f->addRow(namedLabel(p, "LblImpresora", QStringLiteral("Impresora de tickets")), cbPrinters);
    v->addLayout(f);
    auto *g = new QGridLayout;
    g->addWidget(namedLabel(p, "LblCorte", QStringLiteral("Códigos de corte")), 0, 0, 1, 15);
    g->addWidget(namedLabel(p, "LblCajon", QStringLiteral("Códigos del cajón")), 2, 0, 1, 15);
    // 25 byte fields (0 to 255, at most three characters). Edit1 to Edit15 fill row 1 in columns 0
    // to 14, and Edit16 to Edit25 fill row 3 in columns 0 to 9. For example, Edit16 goes to row 3,
    // column 0.
    for (int i = 1; i <= 25; ++i) {
        auto *e = new QLineEdit(p);
        e->setObjectName(QStringLiteral("Edit%1").arg(i));
        e->setMaxLength(3);
        e->setValidator(new QIntValidator(0, 255, e));
        e->setMaximumWidth(44);
        g->addWidget(e, i <= 15 ? 1 : 3, i <= 15 ? i - 1 : i - 16);
        // codigos_[i - 1] is Edit i. Both cargar and GuardarConfiguracion index the 25 fields in
        // this order.
        codigos_ << e;
    }
    v->addLayout(g);
    RadioCash1 = new QRadioButton(QStringLiteral("Cajón RJ45"), p);
    RadioCash1->setObjectName(QStringLiteral("RadioCash1"));
    RadioCash2 = new QRadioButton(QStringLiteral("Cajón puerto COM"), p);
    RadioCash2->setObjectName(QStringLiteral("RadioCash2"));
    cmbpuerto1 = new QComboBox(p);
    cmbpuerto1->setObjectName(QStringLiteral("cmbpuerto1"));
    // Four drawer ports, matching the range 0 to 3 that cargar accepts for a_.port.
    cmbpuerto1->addItems(puertos(4));
    auto *hc = new QHBoxLayout;
    hc->addWidget(RadioCash1);
    hc->addWidget(RadioCash2);
    hc->addWidget(cmbpuerto1);
    hc->addStretch();
    v->addLayout(hc);
    v->addStretch();
    return p;
}

// The texts page: the ticket's header and footer.
QWidget *TFrmconftpv::paginaTextos()
{
    auto *p = new QWidget(pages_);
    auto *v = new QVBoxLayout(p);
    Re_Txt_1 = new QPlainTextEdit(p);
    Re_Txt_1->setObjectName(QStringLiteral("Re_Txt_1"));
    Re_Txt_2 = new QPlainTextEdit(p);
    Re_Txt_2->setObjectName(QStringLiteral("Re_Txt_2"));
    // A receipt text has no use for a tab character: Tab goes on to the next control.
    Re_Txt_1->setTabChangesFocus(true);
    Re_Txt_2->setTabChangesFocus(true);
    v->addWidget(namedLabel(p, "LblCabecera", QStringLiteral("Cabecera del ticket")));
    v->addWidget(Re_Txt_1);
    v->addWidget(namedLabel(p, "LblPie", QStringLiteral("Pie del ticket")));
    v->addWidget(Re_Txt_2);
    return p;
}

// The tax rates page and its buttons.
QWidget *TFrmconftpv::paginaTasas()
{
    auto *p = new QWidget(pages_);
    auto *v = new QVBoxLayout(p);
    gridTasas_ = tabla(p, "DBGridTasas", {lenguaje_.str(QStringLiteral("ColDescripcion"), QStringLiteral("Descripción")),
                                          lenguaje_.str(QStringLiteral("ColValor"), QStringLiteral("Valor (%)"))});
    v->addWidget(gridTasas_);
    auto *hb = new QHBoxLayout;
    auto *a = boton(p, "Btn9_1", QStringLiteral("&Añadir"));
    auto *m = boton(p, "Btn9_2", QStringLiteral("&Modificar"));
    auto *b = boton(p, "Btn9_3", QStringLiteral("&Borrar"));
    for (auto *x : {a, m, b})
        hb->addWidget(x);
    hb->addStretch();
    v->addLayout(hb);
    connect(a, &QPushButton::clicked, this, [this] { tasa(true); });
    connect(m, &QPushButton::clicked, this, [this] { tasa(false); });
    // Delete asks for confirmation, then removes the rate by the id stored in column 0's UserRole.
    // The table is reloaded whether or not anything was deleted.
    connect(b, &QPushButton::clicked, this, [this] {
        const int r = gridTasas_->currentRow();
        if (r < 0)
            return;
        if (MessageBox::confirm(this, tr_.str(QStringLiteral("elim_reg"), QStringLiteral("¿Desea eliminar el registro?")),
                                tr_.str(QStringLiteral("Atencion"), QStringLiteral("Atención"))))
            ejecutar([&] { store_->borrarTasa(gridTasas_->item(r, 0)->data(Qt::UserRole).toInt()); });
        llenarTasas();
    });
    return p;
}

// The pole display page: its settings, the alignment buttons and a preview.
QWidget *TFrmconftpv::paginaVisor()
{
    auto *p = new QWidget(pages_);
    auto *v = new QVBoxLayout(p);
    chkVisor = new QCheckBox(QStringLiteral("Activar Visor"), p);
    chkVisor->setObjectName(QStringLiteral("chkVisor"));
    v->addWidget(chkVisor);
    auto *f = new QFormLayout;
    spinCaracter = new QSpinBox(p);
    spinCaracter->setObjectName(QStringLiteral("spinCaracter"));
    spinCaracter->setRange(1, 80);
    cmbModo = new QComboBox(p);
    cmbModo->setObjectName(QStringLiteral("cmbModo"));
    cmbModo->addItems(visor::modos());
    cmbPuerto = new QComboBox(p);
    cmbPuerto->setObjectName(QStringLiteral("cmbPuerto"));
    cmbPuerto->addItems(puertos(10));
    editAling = new QLineEdit(p);
    editAling->setObjectName(QStringLiteral("editAling"));
    // The hidden edit holds the alignment value that the three buttons set. It is what the preview
    // reads and what is saved as alineacion.
    editAling->setVisible(false);
    f->addRow(namedLabel(p, "LblCaracteres", QStringLiteral("Caracteres por línea")), spinCaracter);
    f->addRow(namedLabel(p, "LblModo", QStringLiteral("Modo")), cmbModo);
    f->addRow(namedLabel(p, "LblPuerto", QStringLiteral("Puerto")), cmbPuerto);
    v->addLayout(f);
    auto *ha = new QHBoxLayout;
    const struct { const char *name, *text, *valor; } alin[] = {
        {"btnIzquierda", "Izquierda", "izquierda"}, {"btnCentro", "Centro", "centro"}, {"btnDerecha", "Derecha", "derecha"}};
    for (const auto &x : alin) {
        auto *b = boton(p, x.name, QString::fromLatin1(x.text));
        const QString valor = QString::fromLatin1(x.valor);
        // Each alignment button stores its value, and it redraws the preview only if the screen
        // already shows lines.
        connect(b, &QPushButton::clicked, this, [this, valor] {
            editAling->setText(valor);
            if (!LCDScreen->lines().isEmpty())
                btnVistaClick();
        });
        ha->addWidget(b);
        visorWidgets_ << b;
    }
    v->addLayout(ha);
    // The preview screen is built with 3 lines of 20 characters.
    LCDScreen = new LcdScreen(3, 20, p);
    LCDScreen->setObjectName(QStringLiteral("LCDScreen"));
    v->addWidget(LCDScreen);
    auto *hb = new QHBoxLayout;
    auto *vista = boton(p, "btnVista", QStringLiteral("&Vista preliminar"));
    auto *limpiar = boton(p, "btnLimpiar", QStringLiteral("&Limpiar"));
    hb->addWidget(vista);
    hb->addWidget(limpiar);
    hb->addStretch();
    v->addLayout(hb);
    v->addStretch();
    connect(vista, &QPushButton::clicked, this, &TFrmconftpv::btnVistaClick);
    connect(limpiar, &QPushButton::clicked, this, &TFrmconftpv::btnLimpiarClick);
    // The checkbox enables or disables everything in visorWidgets_. The checkbox itself is not in
    // that list, so it can always be toggled back.
    connect(chkVisor, &QCheckBox::toggled, this, &TFrmconftpv::aplicarVisor);
    visorWidgets_ << spinCaracter << cmbModo << cmbPuerto << vista << limpiar;
    return p;
}

// The cash shifts page and its buttons.
QWidget *TFrmconftpv::paginaTurnos()
{
    auto *p = new QWidget(pages_);
    auto *v = new QVBoxLayout(p);
    gridTurnos_ = tabla(p, "DBGridTurnos", {lenguaje_.str(QStringLiteral("ColTurno"), QStringLiteral("Turno")),
                                            lenguaje_.str(QStringLiteral("ColInicio"), QStringLiteral("Hora inicio")),
                                            lenguaje_.str(QStringLiteral("ColFin"), QStringLiteral("Hora fin"))});
    v->addWidget(gridTurnos_);
    auto *hb = new QHBoxLayout;
    auto *a = boton(p, "Btn11_1", QStringLiteral("&Añadir"));
    auto *m = boton(p, "Btn11_2", QStringLiteral("&Modificar"));
    auto *b = boton(p, "Btn11_3", QStringLiteral("&Borrar"));
    for (auto *x : {a, m, b})
        hb->addWidget(x);
    hb->addStretch();
    v->addLayout(hb);
    connect(a, &QPushButton::clicked, this, [this] { turno(true); });
    connect(m, &QPushButton::clicked, this, [this] { turno(false); });
    // A double-click edits the shift in the current row, the same as the Modify button.
    connect(gridTurnos_, &QTableWidget::doubleClicked, this, [this] { turno(false); });
    connect(b, &QPushButton::clicked, this, [this] {
        const int r = gridTurnos_->currentRow();
        if (r < 0)
            return;
        if (MessageBox::confirm(this, tr_.str(QStringLiteral("BorrarTurno"), QStringLiteral("¿Desea eliminar el turno?")),
                                tr_.str(QStringLiteral("Atencion"), QStringLiteral("Atención"))))
            ejecutar([&] { conftpv::borrarTurno(db_, gridTurnos_->item(r, 0)->text()); });
        llenarTurnos();
    });
    return p;
}

// Runs f and returns true. A std::exception becomes an error box worded by mensajeError, and false
// is returned.
bool TFrmconftpv::ejecutar(const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        MessageBox::error(this, mensajeError(e), tr_.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
    }
    return false;
}

void TFrmconftpv::cargar()
{
    // a_ is kept after loading: GuardarConfiguracion overwrites its fields, so the ticket number
    // read here is what guardar compares against.
    a_ = conftpv::cargar(db_, printerIni_);
    SpinEdit1->setValue(a_.ultimoTicket);
    SpinEdit2->setValue(a_.proximoTicket);
    cmbIVA->setCurrentIndex(a_.desglose ? 0 : 1);
    // A stored printer that is not installed is added to the list so it stays selected. With no
    // printer, the combo has no selection and an empty text.
    if (!RawPrinter::isNoPrinter(a_.impresora)) {
        if (cbPrinters->findText(a_.impresora) < 0)
            cbPrinters->addItem(a_.impresora);
        cbPrinters->setCurrentText(a_.impresora);
    } else {
        cbPrinters->setCurrentIndex(-1);
        cbPrinters->setEditText(QString());
    }
    for (int i = 0; i < 25; ++i)
        codigos_.at(i)->setText(a_.codigos.value(i));
    (a_.cashDrawer == 1 ? RadioCash1 : RadioCash2)->setChecked(true);
    // A stored port outside 0 to 3 leaves the drawer-port combo with no selection.
    cmbpuerto1->setCurrentIndex(a_.port >= 0 && a_.port < 4 ? a_.port : -1);
    Re_Txt_1->setPlainText(a_.cabecera);
    Re_Txt_2->setPlainText(a_.pie);
    chkVisor->setChecked(a_.visor);
    spinCaracter->setValue(qMax(1, a_.ancho));
    editAling->setText(a_.alineacion);
    // Mode is clamped to 0–6 and the display port to 0–9, the ten COM entries. The width is kept
    // at least 1, the spin box's minimum.
    cmbModo->setCurrentIndex(qBound(0, a_.modo, 6));
    cmbPuerto->setCurrentIndex(qBound(0, a_.puertoVisor, 9));
    // setChecked emits toggled only when the value changes. An unchecked box loaded as false would
    // emit nothing, so aplicarVisor is called directly.
    aplicarVisor();
    llenarTasas();
    llenarTurnos();
}

void TFrmconftpv::aplicarVisor()
{
    for (QWidget *w : visorWidgets_)
        w->setEnabled(chkVisor->isChecked());
}

// One row per rate. Column 0 holds the name with the rate's id in UserRole, and column 1 holds the
// value in the default locale, which tasa reads back with the same locale.
void TFrmconftpv::llenarTasas()
{
    ejecutar([this] {
        const QList<TasaTPV> ts = store_->tasas();
        gridTasas_->setRowCount(int(ts.size()));
        for (int i = 0; i < ts.size(); ++i) {
            auto *n = new QTableWidgetItem(ts.at(i).nombre);
            n->setData(Qt::UserRole, ts.at(i).id);
            gridTasas_->setItem(i, 0, n);
            gridTasas_->setItem(i, 1, new QTableWidgetItem(QLocale().toString(ts.at(i).valor)));
        }
    });
}

void TFrmconftpv::llenarTurnos()
{
    ejecutar([this] {
        const auto ts = conftpv::turnos(db_);
        gridTurnos_->setRowCount(int(ts.size()));
        for (int i = 0; i < ts.size(); ++i) {
            gridTurnos_->setItem(i, 0, new QTableWidgetItem(ts.at(i).nombre));
            gridTurnos_->setItem(i, 1, new QTableWidgetItem(ts.at(i).inicio.toString(QStringLiteral("HH:mm"))));
            gridTurnos_->setItem(i, 2, new QTableWidgetItem(ts.at(i).fin.toString(QStringLiteral("HH:mm"))));
        }
    });
}

// Adds a rate, or edits the one in the selected row. The name can be typed only for a new rate; an
// edit changes just the value (0 to 100, two decimals) of that id.
void TFrmconftpv::tasa(bool nueva)
{
    const int r = gridTasas_->currentRow();
    if (!nueva && r < 0)
        return;
    QDialog d(this);
    d.setObjectName(QStringLiteral("FrmNRate"));
    d.setWindowTitle(QStringLiteral("Impuesto"));
    Translator trd(d.objectName());
    trd.setLanguage(tr_.language());
    auto *f = new QFormLayout(&d);
    auto *nombre = new QLineEdit(nueva ? QString() : gridTasas_->item(r, 0)->text(), &d);
    nombre->setObjectName(QStringLiteral("EditNombre"));
    nombre->setMaxLength(25);
    nombre->setEnabled(nueva);
    auto *valor = new QDoubleSpinBox(&d);
    valor->setObjectName(QStringLiteral("EditValor"));
    valor->setRange(0, 100);
    valor->setDecimals(2);
    if (!nueva)
        valor->setValue(QLocale().toDouble(gridTasas_->item(r, 1)->text()));
    f->addRow(namedLabel(&d, "LblNombre", QStringLiteral("Descripción")), nombre);
    f->addRow(namedLabel(&d, "LblValor", QStringLiteral("Valor (%)")), valor);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    f->addRow(bb);
    connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // An empty name shows a message and leaves the dialog open.
    connect(bb, &QDialogButtonBox::accepted, &d, [&] {
        if (nombre->text().trimmed().isEmpty()) {
            MessageBox::info(&d, trd.str(QStringLiteral("NombreTasa"), QStringLiteral("Introduzca el nombre del impuesto.")),
                             trd.str(QStringLiteral("Atencion"), QStringLiteral("Atención")));
            return;
        }
        // Checked and saved while the dialog is open: a refused name keeps what was typed.
        bool guardada = false;
        ejecutar([&] {
            // An existing name shows a message, moves focus back to the name and leaves guardada
            // false, so the dialog stays open.
            if (nueva && store_->existeTasa(nombre->text())) {
                MessageBox::info(&d, tr_.str(QStringLiteral("existe"), QStringLiteral("Ya existe un impuesto con ese nombre.")));
                nombre->setFocus();
                return;
            }
            if (nueva)
                store_->anadirTasa(nombre->text().trimmed(), valor->value());
            else
                store_->modificarTasa(gridTasas_->item(r, 0)->data(Qt::UserRole).toInt(), valor->value());
            guardada = true;
        });
        if (guardada)
            d.accept();
    });
    trd.apply(&d);
    // The rate table is reloaded only when the dialog was accepted.
    if (d.exec() != QDialog::Accepted)
        return;
    llenarTasas();
}

// Adds a shift, or edits the times of the selected one. The times are parsed from the table's
// HH:mm text, and a new shift starts at 00:00 for both.
void TFrmconftpv::turno(bool nuevo)
{
    const int r = gridTurnos_->currentRow();
    if (!nuevo && r < 0)
        return;
    QDialog d(this);
    d.setObjectName(QStringLiteral("Frmnturno"));
    d.setWindowTitle(QStringLiteral("Turno de caja"));
    Translator trd(d.objectName());
    trd.setLanguage(tr_.language());
    auto *f = new QFormLayout(&d);
    auto *nombre = new QLineEdit(nuevo ? QString() : gridTurnos_->item(r, 0)->text(), &d);
    nombre->setObjectName(QStringLiteral("EditTurno"));
    nombre->setMaxLength(50);
    nombre->setEnabled(nuevo);
    auto *ini = new QTimeEdit(nuevo ? QTime(0, 0) : QTime::fromString(gridTurnos_->item(r, 1)->text(), QStringLiteral("HH:mm")), &d);
    ini->setObjectName(QStringLiteral("DateTimePicker1"));
    auto *fin = new QTimeEdit(nuevo ? QTime(0, 0) : QTime::fromString(gridTurnos_->item(r, 2)->text(), QStringLiteral("HH:mm")), &d);
    fin->setObjectName(QStringLiteral("DateTimePicker2"));
    f->addRow(namedLabel(&d, "LblTurno", QStringLiteral("Turno :")), nombre);
    f->addRow(namedLabel(&d, "LblInicio", QStringLiteral("Hora de inicio :")), ini);
    f->addRow(namedLabel(&d, "LblFin", QStringLiteral("Hora de fin :")), fin);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    f->addRow(bb);
    connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    connect(bb, &QDialogButtonBox::accepted, &d, [&] {
        const QString atencion = trd.str(QStringLiteral("Atencion"), QStringLiteral("Atención"));
        if (nombre->text().trimmed().isEmpty()) {
            MessageBox::info(&d, trd.str(QStringLiteral("NombreTurno"), QStringLiteral("Introduzca el nombre del turno.")), atencion);
            return;
        }
        bool ok = true;
        ejecutar([&] {
            if (nuevo) {
                const auto res = conftpv::anadirTurno(db_, {nombre->text(), ini->time(), fin->time()});
                // A duplicate name keeps the dialog open with what was typed. An empty name was
                // already refused above, so SinNombre cannot come back here.
                if (res == conftpv::ResultadoTurno::Duplicado) {
                    MessageBox::info(&d, trd.str(QStringLiteral("TurnoDuplicado"), QStringLiteral("Ya existe un turno con ese nombre.")), atencion);
                    ok = false;
                }
            } else {
                conftpv::modificarTurno(db_, {nombre->text(), ini->time(), fin->time()});
            }
        });
        if (ok)
            d.accept();
    });
    trd.apply(&d);
    d.exec();
    // The shifts are reloaded whether the dialog was accepted or cancelled.
    llenarTurnos();
}

// The preview uses the first article by codigo, then id. With no articles it shows the "Sin
// artículos" text and a zero amount. Both lines are aligned to the chosen width, and the middle
// line of the three stays blank.
void TFrmconftpv::btnVistaClick()
{
    QString l1 = tr_.str(QStringLiteral("str_1"), QStringLiteral("Sin artículos"));
    QString l2 = Money().toCurrencyString();
    ejecutar([&] {
        Query q = db_.query(QStringLiteral("SELECT des, precio FROM articulos ORDER BY codigo, id LIMIT 1"));
        q.exec();
        if (q.next()) {
            l1 = q.value(0).toString();
            l2 = Dialect::toMoney(q.value(1)).toCurrencyString();
        }
    });
    const int ancho = spinCaracter->value();
    const QString alin = editAling->text();
    LCDScreen->setLines({visor::alinear(l1, ancho, alin), QString(), visor::alinear(l2, ancho, alin)});
    visor::Ajustes a;
    a.modo = cmbModo->currentIndex();
    a.ancho = ancho;
    a.alineacion = alin;
    // The combo index plus one is the port number: "COM 3" at index 2 becomes 3.
    visor::enviar(dispositivoCom(cmbPuerto->currentIndex() + 1), a, l1, l2);   // errors ignored
}

void TFrmconftpv::btnLimpiarClick()
{
    // Clears both the on-screen preview and the display on the selected port, using the selected
    // mode.
    LCDScreen->clear();
    visor::limpiar(dispositivoCom(cmbPuerto->currentIndex() + 1), cmbModo->currentIndex());
}

bool TFrmconftpv::GuardarConfiguracion()
{
    a_.desglose = cmbIVA->currentIndex() == 0;
    // Only the next number is taken from the form. ultimoTicket keeps its loaded value, and
    // guardar raises the counter only past it.
    a_.proximoTicket = SpinEdit2->value();
    a_.impresora = cbPrinters->currentText().trimmed();
    for (int i = 0; i < 25; ++i)
        a_.codigos[i] = codigos_.at(i)->text();
    a_.cashDrawer = RadioCash1->isChecked() ? 1 : 2;
    a_.port = cmbpuerto1->currentIndex();
    // The memos print on every receipt: no printer codes hidden in them.
    a_.cabecera = sinControles(Re_Txt_1->toPlainText(), true);
    a_.pie = sinControles(Re_Txt_2->toPlainText(), true);
    a_.visor = chkVisor->isChecked();
    a_.ancho = spinCaracter->value();
    a_.alineacion = editAling->text();
    a_.modo = cmbModo->currentIndex();
    a_.puertoVisor = cmbPuerto->currentIndex();
    bool ok = false;
    ejecutar([&] {
        QString error;
        // A false from guardar is turned into an exception, so ejecutar shows its error text; ok
        // stays false.
        ok = conftpv::guardar(db_, printerIni_, a_, &error);
        if (!ok)
            throw std::runtime_error(error.toStdString());
    });
    return ok;
}

void TFrmconftpv::accept()
{
    // The dialog closes only when everything was saved.
    if (GuardarConfiguracion())
        QDialog::accept();
}

} // namespace orv
