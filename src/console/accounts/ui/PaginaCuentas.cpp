#include "console/accounts/ui/PaginaCuentas.h"
#include "console/accounts/ui/BarraFluida.h"
#include "console/accounts/ModeloLista.h"
#include "console/accounts/ServicioCuentas.h"
#include "console/accounts/ui/TFrmLabelUsr.h"
#include "console/accounts/ui/TFrmModusr.h"
#include "console/accounts/ui/VentanasBusqueda.h"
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
constexpr int NombreLegible = 24;   // characters of a name a new desktop shows whole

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
        const bool estirada = h->sectionResizeMode(c) == QHeaderView::Stretch;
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

int PaginaCuentas::anchoTitulo(int columna, const QString &texto) const
{
    QHeaderView *h = grid_->horizontalHeader();
    QStyleOptionHeader o;
    o.initFrom(h);
    o.orientation = Qt::Horizontal;
    o.section = columna;
    o.text = texto;
    o.sortIndicator = QStyleOptionHeader::SortDown;   // room for the sort mark
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &o, QSize(), h).width();
}

int PaginaCuentas::anchoAjustado(int columna, int titulo) const
{
    // As wide as the title and what the rows hold, up to twice the title.
    return std::max(titulo, std::min(datosVistos_.value(columna), 2 * titulo));
}

int PaginaCuentas::anchoPreferido() const
{
    const QStringList cab = cabeceras();
    const int nombre = grid_->fontMetrics().horizontalAdvance(QLatin1Char('n')) * NombreLegible + 10;
    int total = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < cab.size(); ++c) {
        const int titulo = anchoTitulo(c, cab.at(c));
        total += c == 1 ? std::max(titulo, nombre) : anchoAjustado(c, titulo);
    }
    return std::max(total, grid_->minimumWidth());
}

void PaginaCuentas::ajustarColumnas()
{
    // Every column shows at the list's first size (the pane is narrow): each as wide as its title
    // and what its rows hold (up to twice the title), the name taking what is left, and the list
    // never narrower than that, so the pane opens wide enough for all of them. Widths the operator
    // set by dragging (kept in config.ini) are used instead. The list's least width is the
    // accounts view's, name column included, in both views and never less than it was: switching
    // tabs does not move the pane's edge, the buttons below it, nor the station grid beside it.
    // The codes view hides the name: its room goes to the codes themselves (longer than the
    // accounts' logins the column was fitted to).
    QHeaderView *h = grid_->horizontalHeader();
    const bool cod = vistaCodigos();
    h->setSectionResizeMode(0, cod ? QHeaderView::Stretch : QHeaderView::Interactive);
    h->setSectionResizeMode(1, cod ? QHeaderView::Interactive : QHeaderView::Stretch);
    int total = 0;
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        const int titulo = anchoTitulo(c, modelo_->headerData(c, Qt::Horizontal).toString());
        int ancho = titulo;
        if (c != 1) {
            int &datos = datosVistos_[c];   // the rows read so far (a block at most)
            if (!cod)   // the accounts view's rows set the widths both views keep
                for (int f = 0; f < std::min(modelo_->rowCount(), 256); ++f)
                    datos = std::max(datos, grid_->fontMetrics().horizontalAdvance(modelo_->index(f, c).data().toString()) + 10);
            ancho = anchoAjustado(c, titulo);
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

} // namespace orv
