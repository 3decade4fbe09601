#include "console/accounts/ui/PaginaCuentas.h"
#include "console/accounts/ui/BarraFluida.h"
#include "console/accounts/ModeloLista.h"
#include "console/accounts/ServicioCuentas.h"
#include "console/accounts/ui/TFrmLabelUsr.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "console/accounts/ui/VentanasBusqueda.h"
#include "console/accounts/ui/VentanasCodigos.h"
#include "console/accounts/ui/VentanasRecarga.h"
#include "console/grid/RejillaPuestos.h"
#include "console/receipts/ui/ReciboVentana.h"
#include "console/sessions/Cuentas.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include "shared/db/Database.h"
#include "shared/db/Disponibilidad.h"
#include "shared/db/MensajesBD.h"
#include "shared/options/Options.h"
#include "shared/rights/Derechos.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

namespace {

// Slots of the lower tool bar: 0 sheet, 1 login card, 2 labels, 3 e-mail, 4 separator, 5 time,
// 6 money, 7 copies, 8 separator, 9 search, 10 delete expired.
constexpr int SlotsAbajo = 11;

// The list's section in config.ini: widths only (Width0, Width1, ...).
const QString SeccionAnchos = QStringLiteral("JvContenidoDBGridCuentas0");

class FiltroTeclas : public QObject {
public:
    FiltroTeclas(PaginaCuentas *p) : QObject(p), p_(p) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Left and Right on the list switch between accounts and codes.
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            if (k == Qt::Key_Left || k == Qt::Key_Right) {
                p_->tabs()->setCurrentIndex(p_->tabs()->currentIndex() == 0 ? 1 : 0);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
private:
    PaginaCuentas *p_;
};

} // namespace

PaginaCuentas::PaginaCuentas(Entorno entorno, QWidget *parent) : QWidget(parent), env_(std::move(entorno))
{
    setObjectName(QStringLiteral("JvPaginaCuentas"));
    servicio_ = std::make_unique<ServicioCuentas>(env_.database, *env_.cuentas);
    servicio_->setOperador(env_.operador);
    servicio_->setIdTax(env_.idTax);
    if (!env_.abrirUrl)
        env_.abrirUrl = [](const QString &u) { return QDesktopServices::openUrl(QUrl(u)); };
    // The printed forms go through the report layer unless the caller gives its own; they open in
    // the language active when they open.
    if (!env_.etiquetas)
        env_.etiquetas = [this](QWidget *parent) {
            TFrmLabelUsr w(servicio_->db(), idioma(), parent);
            w.exec();
        };
    if (!env_.vistaPreviaCarnet)
        env_.vistaPreviaCarnet = [this](QWidget *editor) { VistaPreviaCarnet(static_cast<TFrmModusr *>(editor), idioma()); };
    if (!env_.disenarCarnet)
        env_.disenarCarnet = [this](QWidget *editor) { DisenarCarnet(editor, idioma()); };
    marcas_[0] = marcas_[1] = MarcasOrden{0, -1, -1, -1, -1};
    construir();
    LeerAnchos();
}

PaginaCuentas::~PaginaCuentas() = default;

QString PaginaCuentas::t(const QString &key, const QString &fallback) const
{
    return env_.lenguaje ? env_.lenguaje->str(key, fallback) : fallback;
}

int PaginaCuentas::idioma() const
{
    return env_.lenguaje ? env_.lenguaje->language() : 1;
}

QStringList PaginaCuentas::cabeceras() const
{
    return {t(QStringLiteral("ColLogin"), QStringLiteral("Login")), t(QStringLiteral("ColNombre"), QStringLiteral("Nombre")),
            t(QStringLiteral("ColTipo"), QStringLiteral("Tipo")), t(QStringLiteral("ColTarifa"), QStringLiteral("Tarifa")),
            t(QStringLiteral("ColEscritorio"), QStringLiteral("Escritorio"))};
}

void PaginaCuentas::retraducir()
{
    tabs_->setTabText(0, t(QStringLiteral("TabCuentas"), QStringLiteral("Cuentas")));
    tabs_->setTabText(1, t(QStringLiteral("TabCodigos"), QStringLiteral("Códigos")));
    const QStringList cab = cabeceras();
    for (int i = 0; i < cab.size(); ++i)
        modelo_->setHeaderData(i, Qt::Horizontal, cab.at(i));
    grid_->setMinimumWidth(0);   // the titles' new widths decide it again
    ajustarColumnas();
}

void PaginaCuentas::construir()
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("JvTabCuentas"));
    tabs_->addTab(t(QStringLiteral("TabCuentas"), QStringLiteral("Cuentas")));
    tabs_->addTab(t(QStringLiteral("TabCodigos"), QStringLiteral("Códigos")));
    tabs_->setExpanding(false);
    lay->addWidget(tabs_);

    // Wraps like the lower bar: a plain tool bar hid "Eliminar" at the pane's first width.
    arriba_ = new BarraFluida(this);
    arriba_->setObjectName(QStringLiteral("ToolBar_Cuentas_Up"));
    for (int i = 0; i < 3; ++i) {
        QAction *a = arriba_->addAction(QString());
        a->setObjectName(QStringLiteral("TBCU_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] {
            if (vistaCodigos())
                ejecutar(i == 0 ? AccionCodigos::Nuevo : i == 1 ? AccionCodigos::Modificar : AccionCodigos::Borrar);
            else
                ejecutar(i == 0 ? AccionCuentas::Nueva : i == 1 ? AccionCuentas::Modificar : AccionCuentas::Borrar);
        });
    }
    lay->addWidget(arriba_);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("JvContenidoDBGridCuentas"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->installEventFilter(new FiltroTeclas(this));
    modelo_ = new ModeloLista([this] { return env_.database ? env_.database() : nullptr; }, 5, this);
    modelo_->error = [this](const QString &e) { MessageBox::error(this, e); };
    // The kind column names the kind, not its stored code.
    modelo_->mostrar = [this](int columna, const QVariant &v) -> QVariant {
        if (columna != 2)
            return v;
        static const QHash<QString, QString> nombres{
            {QStringLiteral("0"), QStringLiteral("Metálico")}, {QStringLiteral("1"), QStringLiteral("Metálico (franjas)")},
            {QStringLiteral("2"), QStringLiteral("Tiempo")},   {QStringLiteral("3"), QStringLiteral("Sin crédito")},
            {QStringLiteral("9"), QStringLiteral("Código")}};
        const QString k = v.toString().trimmed();
        const auto n = nombres.find(k);
        return n == nombres.end() ? v : QVariant(t(QStringLiteral("TipoCuenta") + k, *n));
    };
    grid_->setModel(modelo_);
    lay->addWidget(grid_, 1);

    abajo_ = new BarraFluida(this);
    abajo_->setObjectName(QStringLiteral("ToolBar_Cuentas_Down"));
    for (int i = 0; i < SlotsAbajo; ++i) {
        QAction *a = (i == 4 || i == 8) ? abajo_->addSeparator() : abajo_->addAction(QString());
        a->setObjectName(QStringLiteral("TBCD_%1").arg(i));
        if (i == 4 || i == 8)
            continue;
        connect(a, &QAction::triggered, this, [this, i] {
            if (vistaCodigos()) {
                for (AccionCodigos c : accionesCodigos())
                    if (definicion(c).boton == i)
                        return ejecutar(c);
            } else {
                for (AccionCuentas c : accionesCuentas())
                    if (definicion(c).boton == i)
                        return ejecutar(c);
            }
        });
    }
    lay->addWidget(abajo_);
    // The buttons get their texts with the actions the operator may use: until then (behind the
    // login) the bars stay hidden rather than show blank buttons.
    arriba_->hide();
    abajo_->hide();

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("JvCuentasPopupMenu"));
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { arriba_->actions().at(1)->trigger(); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &PaginaCuentas::ordenarPorColumna);
    // Only a width the operator drags is kept: not the fitting, nor a stretched column following
    // the pane or another column.
    grid_->horizontalHeader()->viewport()->installEventFilter(this);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int ancho) {
        QHeaderView *h = grid_->horizontalHeader();
        const bool estirada = h->sectionResizeMode(c) == QHeaderView::Stretch
                              || (h->stretchLastSection() && h->visualIndex(c) == h->count() - 1);
        if (arrastrando_ && !estirada && !h->isSectionHidden(c) && ancho > 0 && c < anchosOperador_.size())
            anchosOperador_[c] = ancho;
    });
    connect(tabs_, &QTabBar::currentChanged, this, &PaginaCuentas::JvTabCuentasTabSelected);
}

bool PaginaCuentas::vistaCodigos() const
{
    return tabs_->currentIndex() == 1;
}

QString PaginaCuentas::loginActual() const
{
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid())
        return {};
    return modelo_->data(modelo_->index(i.row(), 0)).toString();
}

int PaginaCuentas::filas() const
{
    return modelo_->rowCount();
}

void PaginaCuentas::JvTabCuentasTabSelected(int tab)
{
    if (tabs_->currentIndex() != tab)
        tabs_->setCurrentIndex(tab);   // runs this again through the signal
    filtro_.clear();
    refrescar();
    ajustarColumnas();   // here, not at every refresh: a column the operator widened stays so
    MostrarAcciones();
}

void PaginaCuentas::MostrarTotalesCuentas()
{
    if (!env_.barraEstado)
        return;
    try {
        env_.barraEstado(t(QStringLiteral("cuentasexistentes"), QStringLiteral("Cuentas: ")) + QString::number(servicio_->contar(false)),
                         t(QStringLiteral("codigosexistentes"), QStringLiteral("Códigos: ")) + QString::number(servicio_->contar(true)));
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void PaginaCuentas::refrescar(const QString &seleccionar)
{
    const bool cod = vistaCodigos();
    const QString mantener = seleccionar.isEmpty() ? loginActual() : seleccionar;
    Database *d = env_.database ? env_.database() : nullptr;
    if (!d)
        return;
    const bool conFiltro = !filtro_.isEmpty();
    try {
        modelo_->setConsulta(ServicioCuentas::sqlLista(cod, orden_[cod], conFiltro, filtroNombre_),
                             conFiltro ? QVariantList{patronBusqueda(filtro_, filtroContiene_)} : QVariantList{});
    } catch (const DbError &e) {
        modelo_->vaciar();
        MessageBox::error(this, mensajeBD(e));
        return;
    }
    const QStringList cab = cabeceras();
    for (int i = 0; i < cab.size(); ++i)
        modelo_->setHeaderData(i, Qt::Horizontal, cab.at(i));
    grid_->setColumnHidden(1, cod);
    const int col = ClaveActual(marcas_[cod]) / 10;
    const int marca = ClaveActual(marcas_[cod]) >= 0 ? marcas_[cod].value(col) : -1;
    grid_->horizontalHeader()->setSortIndicator(marca < 0 ? -1 : col, marca == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Back to the same login, fetching on while it is not reached (lazily, a block at a time).
    int fila = mantener.isEmpty() ? -1 : 0;
    for (bool hallado = false; fila >= 0 && !hallado;) {
        for (; fila < modelo_->rowCount(); ++fila)
            if (modelo_->data(modelo_->index(fila, 0)).toString().compare(mantener, Qt::CaseInsensitive) == 0) {
                hallado = true;
                break;
            }
        if (!hallado) {
            if (!modelo_->canFetchMore() || modelo_->rowCount() > 20000)
                fila = -1;
            else
                modelo_->fetchMore();
        }
    }
    if (fila < 0 && modelo_->rowCount() > 0)
        fila = 0;
    if (fila >= 0) {
        grid_->setCurrentIndex(modelo_->index(fila, 0));
        grid_->scrollTo(modelo_->index(fila, 0));
    }
    emit cambiado();
}

void PaginaCuentas::ajustarColumnas()
{
    // Every column shows at the list's first size (the pane is narrow): each as wide as its title
    // and what its rows hold (up to twice the title), the name taking what is left, and the list
    // never narrower than that, so the pane opens wide enough for all of them. Widths the operator
    // set by dragging (kept in config.ini) are used instead. The list's least width is the
    // accounts view's, name column included, in both views and never less than it was: switching
    // tabs does not move the pane's edge, the buttons below it, nor the station grid beside it.
    QHeaderView *h = grid_->horizontalHeader();
    const bool cod = vistaCodigos();
    h->setStretchLastSection(cod);
    h->setSectionResizeMode(1, cod ? QHeaderView::Interactive : QHeaderView::Stretch);
    int total = 0;
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        QStyleOptionHeader o;
        o.initFrom(h);
        o.orientation = Qt::Horizontal;
        o.section = c;
        o.text = modelo_->headerData(c, Qt::Horizontal).toString();
        o.sortIndicator = QStyleOptionHeader::SortDown;   // room for the sort mark
        const int titulo = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &o, QSize(), h).width();
        int ancho = titulo;
        if (c != 1) {
            int &datos = datosVistos_[c];   // the rows read so far (a block at most)
            if (!cod)   // the accounts view's rows set the widths both views keep
                for (int f = 0; f < std::min(modelo_->rowCount(), 256); ++f)
                    datos = std::max(datos, grid_->fontMetrics().horizontalAdvance(modelo_->index(f, c).data().toString()) + 10);
            ancho = std::max(titulo, std::min(datos, 2 * titulo));
            // A width the operator set stays; the list's minimum still counts the fitted one.
            if (!grid_->isColumnHidden(c))
                grid_->setColumnWidth(c, anchosOperador_.value(c) > 0 ? anchosOperador_.value(c) : ancho);
        }
        total += ancho;
    }
    const int minimo = total + 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    grid_->setMinimumWidth(std::max(minimo, grid_->minimumWidth()));
}

bool PaginaCuentas::eventFilter(QObject *o, QEvent *e)
{
    if (o == grid_->horizontalHeader()->viewport()) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            arrastrando_ = true;
        else if (e->type() == QEvent::MouseButtonRelease)
            arrastrando_ = false;
    }
    return QWidget::eventFilter(o, e);
}

void PaginaCuentas::LeerAnchos()
{
    anchosOperador_ = QList<int>(modelo_->columnCount(), 0);
    const IniFile ini(ProgramPaths::configIni());
    const int minimo = grid_->horizontalHeader()->minimumSectionSize();
    for (int c = 0; c < anchosOperador_.size(); ++c) {
        const QString clave = QStringLiteral("Width%1").arg(c);
        // A width too narrow to show anything (a hand-edited file) would hide the column.
        if (ini.hasKey(SeccionAnchos, clave))
            if (const int a = ini.readInt(SeccionAnchos, clave); a >= minimo)
                anchosOperador_[c] = a;
    }
}

void PaginaCuentas::GuardarAnchos(IniFile &ini) const
{
    // The section holds what is kept and nothing else (a width dropped as unusable goes).
    ini.eraseSection(SeccionAnchos);
    for (int c = 0; c < anchosOperador_.size(); ++c)
        if (anchosOperador_[c] > 0)
            ini.writeInt(SeccionAnchos, QStringLiteral("Width%1").arg(c), anchosOperador_[c]);
}

void PaginaCuentas::RestablecerAnchos()
{
    // Fitted, as on a new venue (the default desktop is also what a new venue starts with, and
    // fixed widths would cut titles in its narrow pane).
    anchosOperador_ = QList<int>(modelo_->columnCount(), 0);
    ajustarColumnas();
}

void PaginaCuentas::ordenarPorColumna(int columna)
{
    const bool cod = vistaCodigos();
    if (cod && columna != 0)
        return;   // the codes list sorts by its first column only
    marcas_[cod] = ClickColumnaContenido(marcas_[cod], columna);
    orden_[cod] = ordenLista(cod, columna, marcas_[cod].value(columna) != 1);
    refrescar();
}

void PaginaCuentas::filtrar(const QString &texto, bool porNombre, bool contiene)
{
    filtro_ = texto;
    filtroNombre_ = porNombre;
    filtroContiene_ = contiene;
    refrescar();
}

void PaginaCuentas::MostrarAcciones()
{
    const bool cod = vistaCodigos();
    popup_->clear();
    const QStringList arribaClaves{QStringLiteral("add"), QStringLiteral("mod"), QStringLiteral("erase")};
    const QStringList arribaTextos{QStringLiteral("Nuevo"), QStringLiteral("Modificar"), QStringLiteral("Eliminar")};
    for (int i = 0; i < 3; ++i)
        arriba_->actions().at(i)->setText(t(arribaClaves.at(i), arribaTextos.at(i)));
    QList<QAction *> abajo = abajo_->actions();
    for (QAction *a : abajo)
        a->setVisible(!cod);
    arriba_->show();
    abajo_->show();
    auto texto = [this](const char *k) {
        static const QHash<QString, QString> f{
            {"add", "Nueva"}, {"mod", "Modificar"}, {"erase", "Eliminar"}, {"fichacliente", "Ficha de cliente"},
            {"implogin", "Imprimir login"}, {"etiquetas", "Etiquetas"}, {"email", "E-mail"},
            {"modCreditoTiempo", "Crédito de tiempo"}, {"modCredito", "Crédito en metálico"},
            {"modCopias", "Crédito de copias"}, {"buscar", "Buscar"}, {"DelcuentaCaducada", "Eliminar caducadas"},
            {"DelCodigosCaducados", "Eliminar caducados"}};
        const QString key = QString::fromLatin1(k);
        return t(key, f.value(key, key));
    };
    auto poner = [&](const DefAccion &d, auto accion, int pos) {
        QAction *p = popup_->addAction(texto(d.clave));
        p->setObjectName(QStringLiteral("Popup_") + QString::fromLatin1(d.clave));
        connect(p, &QAction::triggered, this, [this, accion] { ejecutar(accion); });
        if (pos == 2)
            popup_->addSeparator();
        if (d.boton >= 0) {
            abajo.at(d.boton)->setText(texto(d.clave));
            abajo.at(d.boton)->setVisible(true);
        }
    };
    int pos = 0;
    if (cod) {
        for (AccionCodigos a : accionesCodigos())
            poner(definicion(a), a, pos++);
    } else {
        for (AccionCuentas a : accionesCuentas())
            poner(definicion(a), a, pos++);
        abajo.at(4)->setVisible(true);
        abajo.at(8)->setVisible(true);
    }
    // The labels need the report layer; without it the action is not offered.
    if (!env_.etiquetas) {
        abajo.at(2)->setVisible(false);
        for (QAction *a : popup_->actions())
            if (a->objectName() == u"Popup_etiquetas")
                a->setVisible(false);
    }
}

bool PaginaCuentas::permiso(bool codigos, int derecho, bool mostrar)
{
    if (derecho < 0)
        return true;
    Database *d = env_.database ? env_.database() : nullptr;
    if (!d)
        return false;
    try {
        Derechos r(*d, env_.operador, env_.lenguaje);
        r.setParentWindow(this);
        return r.comprobar(codigos ? RightsCheck::Codigos : RightsCheck::Cuentas, derecho, mostrar);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
        return false;
    }
}

void PaginaCuentas::ejecutar(AccionCuentas a)
{
    const DefAccion d = definicion(a);
    if (a == AccionCuentas::Purgar) {
        // The right first, then the list.
        if (!permiso(false, d.derecho) || filas() == 0)
            return;
        return Purgar(false);
    }
    if (d.necesitaFila && loginActual().isEmpty())
        return;
    if (!permiso(false, d.derecho))
        return;
    switch (a) {
    case AccionCuentas::Nueva: NuevaCuenta(); break;
    case AccionCuentas::Modificar: ModificarCuenta(false); break;
    case AccionCuentas::Borrar: BorrarCuenta(false); break;
    case AccionCuentas::Ficha: ModificarCuenta(true); break;
    case AccionCuentas::ImprimirLogin: ImprimirLogin(false); break;
    case AccionCuentas::Etiquetas: EtiquetasCuentas(); break;
    case AccionCuentas::Email: EmailCuentas(); break;
    case AccionCuentas::RecargaTiempo: abrirRecarga(Credito::Tiempo, false, loginActual()); break;
    case AccionCuentas::RecargaDinero: abrirRecarga(Credito::Dinero, false, loginActual()); break;
    case AccionCuentas::RecargaCopias: abrirRecarga(Credito::Copias, false, loginActual()); break;
    case AccionCuentas::Buscar: Buscar(false); break;
    case AccionCuentas::Purgar: break;
    }
}

void PaginaCuentas::ejecutar(AccionCodigos a)
{
    const DefAccion d = definicion(a);
    if (d.necesitaFila && loginActual().isEmpty())
        return;
    if (!permiso(true, d.derecho))
        return;
    switch (a) {
    case AccionCodigos::Nuevo: NuevoCodigo(); break;
    case AccionCodigos::Modificar: ModificarCodigo(); break;
    case AccionCodigos::Borrar: BorrarCuenta(true); break;
    case AccionCodigos::ImprimirLogin: ImprimirLogin(true); break;
    case AccionCodigos::RecargaTiempo: abrirRecarga(Credito::Tiempo, true, loginActual()); break;
    case AccionCodigos::RecargaCopias: abrirRecarga(Credito::Copias, true, loginActual()); break;
    case AccionCodigos::Buscar: Buscar(true); break;
    case AccionCodigos::Purgar: Purgar(true); break;
    }
}

void PaginaCuentas::RecargarDesdePuesto(const QString &login, const QString &tipoTarifa)
{
    const RecargaPuesto r = recargaParaPuesto(tipoTarifa);
    const bool cod = r == RecargaPuesto::TiempoCodigo;
    const int derecho = cod ? definicion(AccionCodigos::RecargaTiempo).derecho
                      : r == RecargaPuesto::TiempoCuenta ? definicion(AccionCuentas::RecargaTiempo).derecho
                                                         : definicion(AccionCuentas::RecargaDinero).derecho;
    if (!permiso(cod, derecho))
        return;
    abrirRecarga(r == RecargaPuesto::DineroCuenta ? Credito::Dinero : Credito::Tiempo, cod, login);
}

void PaginaCuentas::abrirRecarga(Credito k, bool codigo, const QString &login)
{
    try {
        const auto f = servicio_->leer(login);
        if (!f)
            return;
        TFrmRecarga::Entorno e;
        e.servicio = servicio_.get();
        e.impresion = env_.impresion;
        e.principal = env_.lenguaje;
        e.idioma = env_.lenguaje ? env_.lenguaje->language() : 1;
        e.enSesion = env_.enSesion;
        TFrmRecarga w(k, codigo, *f, servicio_->vales(), e, window());
        w.exec();
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
    refrescar();
}

// --- Accounts --------------------------------------------------------------------------------------

void PaginaCuentas::NuevaCuenta()
{
    try {
        Database &db = servicio_->db();
        const Opciones o = loadOptions(db);
        const Vales v = servicio_->vales();
        const QStringList tarifas = env_.tarifas ? env_.tarifas() : QStringList();
        const DefectoCuenta d = defectoCuenta(o, v, 1 + int(tarifas.size()), [&db] { return nextLoginCounter(db); },
                                              [this](int n) { return servicio_->digitos(n); });
        TFrmModusr::Entorno e;
        e.servicio = servicio_.get();
        e.principal = env_.lenguaje;
        e.idioma = env_.lenguaje ? env_.lenguaje->language() : 1;
        e.tarifas = tarifas;
        e.vales = v;
        e.derecho = [this](int n, bool mostrar) { return permiso(false, n, mostrar); };
        e.abrirUrl = env_.abrirUrl;
        e.vistaPrevia = env_.vistaPreviaCarnet;
        e.disenar = env_.disenarCarnet;
        TFrmModusr w(e, window());
        w.prepararNueva(d);
        bool guardada = false;
        if (o.op2_8 && MessageBox::show(window(), t(QStringLiteral("generacuenta"), QStringLiteral("¿Generar la cuenta sin mostrarla?")),
                                        t(QStringLiteral("atencion"), QStringLiteral("Atención")), MessageBox::Icon::Question,
                                        MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes) {
            if (o.op2_1) {
                guardada = w.BtnAceptarClick();
            } else {
                MessageBox::error(window(), t(QStringLiteral("nologin"), QStringLiteral("No hay login generado.")) + QStringLiteral("\r") +
                                                t(QStringLiteral("randomlogin"), QStringLiteral("Active la generación de logins.")));
                guardada = w.exec() == QDialog::Accepted;
            }
        } else {
            guardada = w.exec() == QDialog::Accepted;
        }
        if (!guardada)
            return;
        const PlanCuenta &p = w.plan();
        MostrarTotalesCuentas();
        refrescar(p.fila.Login);
        if (o.op2_7 && env_.impresion) {
            const QString dinero = p.fila.Credito.toCurrencyString();
            try {
                if (w.guardado().idTick)
                    env_.impresion->recibos().ImprimirTicketCuenta(w.guardado().idTick, false, p.fila.Login, p.fila.Pass,
                                                                   FormatoHMS(p.fila.BonoTiempo),
                                                                   QString::number(p.fila.BonoCopias), dinero);
                else
                    env_.impresion->recibos().ImprimirDatosCuenta(false, p.fila.Login, p.fila.Pass, FormatoHMS(p.fila.BonoTiempo),
                                                                  QString::number(p.fila.BonoCopias), dinero);
            } catch (const ErrorImpresion &x) {
                MessageBox::error(this, x.text());
            }
        }
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void PaginaCuentas::ModificarCuenta(bool soloLectura)
{
    const QString login = loginActual();
    try {
        const auto f = servicio_->leer(login);
        if (!f)
            return;
        TFrmModusr::Entorno e;
        e.servicio = servicio_.get();
        e.principal = env_.lenguaje;
        e.idioma = env_.lenguaje ? env_.lenguaje->language() : 1;
        e.tarifas = env_.tarifas ? env_.tarifas() : QStringList();
        e.vales = servicio_->vales();
        e.derecho = [this](int n, bool mostrar) { return permiso(false, n, mostrar); };
        e.abrirUrl = env_.abrirUrl;
        e.vistaPrevia = env_.vistaPreviaCarnet;
        e.disenar = env_.disenarCarnet;
        TFrmModusr *editor = nullptr;
        e.recargaDirecta = [this, login, &editor](Credito k) -> QString {
            abrirRecarga(k, false, login);
            const auto g = servicio_->leer(login);
            Q_UNUSED(editor);
            if (!g)
                return {};
            return k == Credito::Tiempo ? FormatoHMS(g->d.BonoTiempo)
                 : k == Credito::Dinero ? g->d.Credito.toCurrencyString()
                                        : QString::number(g->d.BonoCopias);
        };
        TFrmModusr w(e, window());
        editor = &w;
        if (soloLectura)
            w.prepararFicha(*f);
        else
            w.prepararModificar(*f, servicio_->puedeCambiarFechas(env_.operador ? env_.operador() : QString()));
        // While the editor shows the account, a station may not change its password.
        env_.cuentas->setEditorMuestra([login](const QString &l) { return l.compare(login, Qt::CaseInsensitive) == 0; });
        const int r = w.exec();
        env_.cuentas->setEditorMuestra({});
        if (r == QDialog::Accepted && !soloLectura)
            refrescar(login);
    } catch (const DbError &e) {
        env_.cuentas->setEditorMuestra({});
        MessageBox::error(this, mensajeBD(e));
    }
}

void PaginaCuentas::BorrarCuenta(bool codigo)
{
    const QString login = loginActual();
    const QString atencion = t(QStringLiteral("Atencion"), QStringLiteral("Atención"));
    const QString pregunta = codigo ? t(QStringLiteral("elim_cod"), QStringLiteral("¿Eliminar el código?")) + QStringLiteral("  ") + login.trimmed()
                                    : t(QStringLiteral("Elim_Reg"), QStringLiteral("¿Eliminar la cuenta?")) + QLatin1Char(' ') + login;
    if (MessageBox::show(window(), pregunta, atencion, MessageBox::Icon::Warning, MessageBox::Buttons::YesNo)
        != MessageBox::Answer::Yes)
        return;
    try {
        if (!servicio_->borrar(login)) {
            MessageBox::warning(window(), codigo ? t(QStringLiteral("CuentaUso"), QStringLiteral("El código está en uso en un puesto."))
                                                 : t(QStringLiteral("cuentaenuso"), QStringLiteral("La cuenta está en uso en un puesto.")),
                                atencion);
            return;
        }
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
        return;
    }
    refrescar();
    MostrarTotalesCuentas();
}

void PaginaCuentas::ImprimirLogin(bool codigo)
{
    if (!env_.impresion)
        return;
    try {
        const auto f = servicio_->leer(loginActual());
        if (!f)
            return;
        env_.impresion->recibos().ImprimirDatosCuenta(codigo, f->d.Login, f->d.Pass, FormatoHMS(f->d.BonoTiempo),
                                                      QString::number(f->d.BonoCopias),
                                                      codigo ? QString() : f->d.Credito.toCurrencyString());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    } catch (const ErrorImpresion &e) {
        MessageBox::error(this, e.text());
    }
}

void PaginaCuentas::EmailCuentas()
{
    QStringList logins;
    QList<int> filasSel;
    for (const QModelIndex &i : grid_->selectionModel()->selectedRows())
        filasSel << i.row();
    if (grid_->currentIndex().isValid() && !filasSel.contains(grid_->currentIndex().row()))
        filasSel << grid_->currentIndex().row();
    for (int f : filasSel)
        logins << modelo_->data(modelo_->index(f, 0)).toString();
    try {
        const QString lista = servicio_->emails(logins);
        if (lista.isEmpty()) {
            MessageBox::info(window(), t(QStringLiteral("MensajeMail"), QStringLiteral("No hay ninguna dirección de correo.")));
            return;
        }
        if (!env_.abrirUrl(QStringLiteral("mailto:") + lista + QStringLiteral("?subject=")))
            MessageBox::error(window(), t(QStringLiteral("Errormensaje1"), QStringLiteral("Error enviando el mensaje.")) + QStringLiteral("\r\n") +
                                            t(QStringLiteral("errormensaje2"), QStringLiteral("Verifique que existe un cliente de correo.")));
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void PaginaCuentas::EtiquetasCuentas()
{
    try {
        if (env_.etiquetas)
            env_.etiquetas(window());
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void PaginaCuentas::Buscar(bool codigos)
{
    const QString antes = loginActual();
    TFrmbusq w(*this, codigos, env_.lenguaje ? env_.lenguaje->language() : 1, window());
    const int r = w.exec();
    if (!codigos)
        return;   // the accounts list keeps its filter and row
    const QString elegido = r == QDialog::Accepted ? loginActual() : antes;
    filtro_.clear();
    refrescar(elegido);
}

void PaginaCuentas::Purgar(bool codigos)
{
    int dias = 0;
    try {
        const Opciones o = loadOptions(servicio_->db());
        dias = codigos ? o.dias_cad_cod : o.dias_cad_cue;
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
        return;
    }
    TFrmCodigoscaducidad w(*this, codigos, dias, env_.lenguaje ? env_.lenguaje->language() : 1, window());
    w.exec();
    MostrarTotalesCuentas();
}

// --- Codes -----------------------------------------------------------------------------------------

bool PaginaCuentas::CrearCodigoRapido()
{
    Database &db = servicio_->db();
    const Opciones o = loadOptions(db);
    if (!o.op3_3)
        return false;
    const Vales v = servicio_->vales();
    const DefectoCodigo dc = defectoCodigoRapido(o, [this](int n) { return servicio_->digitos(n); });
    ServicioCuentas::PeticionCodigos p;
    p.digitos = digitosCodigo(o, true);
    const QString pass = dc.password;
    p.password = [pass] { return pass; };
    p.intropass = dc.intropass;
    p.nomodpass = dc.nomodpass;
    p.nivel = o.ini_level_cod;
    p.copiasAct = o.ini_copias_cod_act;
    p.pausar = o.ini_pausar_imp_cod;
    p.tiempo = v.buscar(Credito::Tiempo, o.ini_time_cod);
    p.ud = 1;
    // The initial copies are sold whether the copies credit starts active or not.
    if (auto b = v.buscar(Credito::Copias, o.ini_copias_cod))
        p.copias << LineaPendiente{b->codigo, b->descripcion, 1, b->precio, b->cantidad};
    p.contabilizado = false;
    p.ticketSinCredito = false;
    const auto r = servicio_->crearCodigos(p);
    if (r.isEmpty())
        return false;
    const auto &c = r.first();
    MostrarTotalesCuentas();
    refrescar(c.login);
    if (o.op3_4 && env_.impresion) {
        try {
            env_.impresion->recibos().ImprimirCodigos(c.idTick, tarjetasDe(r));
        } catch (const ErrorImpresion &e) {
            MessageBox::error(this, e.text());
        }
    }
    return true;
}

void PaginaCuentas::NuevoCodigo()
{
    try {
        if (CrearCodigoRapido())
            return;
        Tfrmcodigostiempo::Entorno e;
        e.servicio = servicio_.get();
        e.impresion = env_.impresion;
        e.principal = env_.lenguaje;
        e.idioma = env_.lenguaje ? env_.lenguaje->language() : 1;
        e.derecho = [this](int n, bool mostrar) { return permiso(true, n, mostrar); };
        e.creado = [this] {
            MostrarTotalesCuentas();
            refrescar();
        };
        Tfrmcodigostiempo w(e, window());
        w.exec();
        if (!w.creados().isEmpty())
            refrescar(w.creados().last().login);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

void PaginaCuentas::ModificarCodigo()
{
    const QString login = loginActual();
    try {
        const auto f = servicio_->leer(login);
        if (!f)
            return;
        const QStringList niveles{t(QStringLiteral("level_pre"), QStringLiteral("Predeterminado")),
                                  t(QStringLiteral("level_des"), QStringLiteral("Desactivado")),
                                  t(QStringLiteral("level_bajo"), QStringLiteral("Bajo")),
                                  t(QStringLiteral("level_medio"), QStringLiteral("Medio")),
                                  t(QStringLiteral("level_alto"), QStringLiteral("Alto"))};
        TFrmCodigosTiempo_m w(*f, niveles, servicio_->puedeCambiarFechas(env_.operador ? env_.operador() : QString()),
                              permiso(true, 8, false), env_.lenguaje ? env_.lenguaje->language() : 1, window());
        if (w.exec() != QDialog::Accepted)
            return;
        servicio_->modificarCodigo(login, w.EditNpassword->text(), w.op1->currentIndex() == 0, w.op2->currentIndex() == 1,
                                   w.cmb_level->currentIndex(), w.Dateultima->date(), w.DateAlta->date());
        refrescar(login);
    } catch (const DbError &e) {
        MessageBox::error(this, mensajeBD(e));
    }
}

} // namespace orv
