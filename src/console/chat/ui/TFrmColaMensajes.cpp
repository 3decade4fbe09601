/*
 * Draws the queue's entries in a two-column list and keeps one floating chat window per station,
 * keyed by station number. The queue's cambiado signal drives Reconstruir, which patches the list
 * rows in place, and its mostrar signal hands a text to that station's open window. A 500 ms timer
 * calls the queue's Parpadear, so the 120 blink ticks last one minute. Deleting an entry, from the
 * tool bar or the context menu, deletes its chat window first; the destructor deletes every window
 * left, as they have no parent.
 */
#include "console/chat/ui/TFrmColaMensajes.h"
#include "console/chat/ColaMensajes.h"
#include "console/app/ImagenesBarraEstado.h"
#include "console/chat/ui/TFrmMen.h"
#include "console/grid/RejillaPuestos.h"
#include "console/layout/ui/ColumnasQueCaben.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/Translator.h"
#include <QPlainTextEdit>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

TFrmColaMensajes::TFrmColaMensajes(ColaMensajes &cola, int lenguaje, QList<QPixmap> imagenesBarra,
                                   QList<QPixmap> imagenesMensajes, QWidget *parent)
    : QWidget(parent), cola_(cola), lenguajeNum_(lenguaje), imagenesMensajes_(std::move(imagenesMensajes))
{
    setObjectName(QStringLiteral("FrmColaMensajes"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBarConversaciones"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(2, 2, 2, 2);
    auto *tm3 = new QToolButton(bar);
    tm3->setObjectName(QStringLiteral("TM_3"));
    tm3->setAutoRaise(true);
    auto *tm6 = new QToolButton(bar);
    tm6->setObjectName(QStringLiteral("TM_6"));
    tm6->setAutoRaise(true);
    // TM_3 deletes the selected conversation (picture 12), TM_6 every one (picture 3).
    for (auto [b, n] : {std::pair{tm3, int(ImagenBarra::Cancelar)}, std::pair{tm6, int(ImagenBarra::Eliminar)}}) {
        b->setIconSize(QSize(16, 16));
        if (n < imagenesBarra.size())
            b->setIcon(QIcon(imagenesBarra.at(n)));
    }
    bl->addWidget(tm3);
    bl->addWidget(tm6);
    bl->addStretch(1);
    l->addWidget(bar);
    connect(tm3, &QToolButton::clicked, this, &TFrmColaMensajes::BorrarConversacionClick);
    connect(tm6, &QToolButton::clicked, this, &TFrmColaMensajes::BorrartodaslasconversacionesClick);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("JvListViewMensajes"));
    lista_->setRootIsDecorated(false);
    lista_->setColumnCount(2);
    lista_->setColumnWidth(0, 120);
    lista_->setColumnWidth(1, 100);
    columnas_ = new ColumnasQueCaben(lista_, lista_->header());   // no sideways scrolling in a narrow pane
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setIconSize(QSize(16, 16));
    lista_->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(lista_, 1);
    connect(lista_, &QTreeWidget::itemDoubleClicked, this, [this] { JvListViewMensajesDblClick(); });

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("JvPopupMenu"));
    QAction *b1 = menu->addAction(QString());
    b1->setObjectName(QStringLiteral("BorrarConversacion"));
    QAction *b2 = menu->addAction(QString());
    b2->setObjectName(QStringLiteral("Borrartodaslasconversaciones"));
    connect(b1, &QAction::triggered, this, &TFrmColaMensajes::BorrarConversacionClick);
    connect(b2, &QAction::triggered, this, &TFrmColaMensajes::BorrartodaslasconversacionesClick);
    // A right click off any row clears the selection and shows no menu; on a row it first makes
    // that row current, so the menu's delete acts on the row clicked.
    connect(lista_, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) {
        QTreeWidgetItem *it = lista_->itemAt(p);
        if (!it) {
            lista_->clearSelection();
            lista_->setCurrentItem(nullptr);
            return;
        }
        lista_->setCurrentItem(it);
        menu->popup(lista_->viewport()->mapToGlobal(p));
    });

    timer_.setObjectName(QStringLiteral("TimerMensajes"));
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, &cola_, &ColaMensajes::Parpadear);
    timer_.start();

    // Which chat window is the application's active one decides whether a text goes straight in.
    cola_.setPuestoActivo([this] {
        auto *w = qobject_cast<TFrmMen *>(QApplication::activeWindow());
        return w && ventanas_.value(w->PuestoChat()) == w ? w->PuestoChat() : 0;
    });
    connect(&cola_, &ColaMensajes::cambiado, this, &TFrmColaMensajes::Reconstruir);
    connect(&cola_, &ColaMensajes::mostrar, this, [this](int n, const QString &texto) {
        if (TFrmMen *w = ventanas_.value(n))
            w->MostrarRecibido(texto);
    });
    // Rows come first, then the captions (which also set the header labels), then the stored
    // widths over the defaults set above.
    Reconstruir();
    aplicarTextos();
    LeerAnchos();
}

void TFrmColaMensajes::setLenguaje(int lenguaje)
{
    lenguajeNum_ = lenguaje;
    aplicarTextos();
}

void TFrmColaMensajes::aplicarTextos()
{
    Translator tr(QStringLiteral("FrmColaMensajes"));
    tr.setLanguage(lenguajeNum_);
    for (const char *n : {"TM_3", "TM_6"}) {
        auto *b = findChild<QToolButton *>(QString::fromLatin1(n));
        // The fallbacks are the Spanish texts, used when the translation has no entry.
        const bool uno = QLatin1String(n) == QLatin1String("TM_3");
        const QString hint = tr.text(QStringLiteral("Hints"), QString::fromLatin1(n) + QStringLiteral(".Hint"),
                                     uno ? QStringLiteral("Borrar conversación") : QStringLiteral("Borrar todas"));
        // With its picture a button shows only the picture; the hint tells what it does.
        if (b->icon().isNull())
            b->setText(hint);
        b->setToolTip(hint);
    }
    lista_->setHeaderLabels({tr.str(QStringLiteral("HeaderConversacion"), QStringLiteral("Conversación")),
                             tr.str(QStringLiteral("HeaderHora"), QStringLiteral("Hora"))});
    if (auto *a = findChild<QAction *>(QStringLiteral("BorrarConversacion")))
        a->setText(tr.text(QStringLiteral("Captions"), QStringLiteral("BorrarConversacion.Caption"),
                           QStringLiteral("Borrar conversación")));
    if (auto *a = findChild<QAction *>(QStringLiteral("Borrartodaslasconversaciones")))
        a->setText(tr.text(QStringLiteral("Captions"), QStringLiteral("Borrartodaslasconversaciones.Caption"),
                           QStringLiteral("Borrar todas las conversaciones")));
}

namespace {
const QString SeccionAnchos = QStringLiteral("JvListViewMensajes0");
}

void TFrmColaMensajes::LeerAnchos()
{
    const IniFile ini(ProgramPaths::configIni());
    // Without the section, the widths set in the constructor stay; a stored width of zero or less
    // is also skipped.
    if (!ini.hasSection(SeccionAnchos))
        return;
    const AnchosColumnas a = LeerAnchosColumnas(ini, SeccionAnchos, 2);
    for (int c = 0; c < 2 && c < a.anchos.size(); ++c)
        if (a.anchos[c] > 0)
            lista_->setColumnWidth(c, a.anchos[c]);
}

void TFrmColaMensajes::RestablecerAnchos()
{
    lista_->setColumnWidth(0, 120);
    lista_->setColumnWidth(1, 100);
}

void TFrmColaMensajes::GuardarAnchos()
{
    AnchosColumnas a;
    for (int c = 0; c < 2; ++c) {
        a.anchos << columnas_->anchoQuerido(c);
        // Each column stores ColumnasQueCaben's anchoQuerido, with -1 as its mark.
        a.marcas << -1;
    }
    IniFile ini(ProgramPaths::configIni());
    GuardarAnchosColumnas(ini, SeccionAnchos, a);
}

TFrmColaMensajes::~TFrmColaMensajes()
{
    // The callback captures this, so it is cleared before this object goes; after that, every
    // received text waits in its entry.
    cola_.setPuestoActivo({});
    // A window already destroyed leaves a null QPointer, and deleting null does nothing.
    for (const QPointer<TFrmMen> &w : std::as_const(ventanas_))
        delete w.data();
}

void TFrmColaMensajes::Reconstruir()
{
    // The entries are updated in place: rebuilt at every blink step they lost double clicks and
    // scrolled the list back to the selection.
    const int sel = seleccionado();
    const QList<Conversacion> &cs = cola_.conversaciones();
    for (int i = 0; i < cs.size(); ++i) {
        const Conversacion &c = cs.at(i);
        QTreeWidgetItem *it = lista_->topLevelItem(i);
        // When this row belongs to another station, the station's row is searched further down and
        // moved up, or a new row is made. With rows 5 and 7 and only entry 7 left, row 7 moves to
        // the top and the leftover row 5 is deleted below.
        if (!it || it->data(0, Qt::UserRole).toInt() != c.NPuesto) {
            int j = i + 1;
            while (j < lista_->topLevelItemCount() && lista_->topLevelItem(j)->data(0, Qt::UserRole).toInt() != c.NPuesto)
                ++j;
            it = j < lista_->topLevelItemCount() ? lista_->takeTopLevelItem(j) : new QTreeWidgetItem;
            lista_->insertTopLevelItem(i, it);
            it->setData(0, Qt::UserRole, c.NPuesto);
        }
        if (it->text(0) != c.titulo())
            it->setText(0, c.titulo());
        if (it->text(1) != c.Hora)
            it->setText(1, c.Hora);
        // A new row has no stored picture, and an invalid value reads as 0, so the validity check
        // makes it get its icon and font even for picture 0.
        if (it->data(0, Qt::UserRole + 1).toInt() != c.Imagen || !it->data(0, Qt::UserRole + 1).isValid()) {
            it->setData(0, Qt::UserRole + 1, c.Imagen);
            if (c.Imagen >= 0 && c.Imagen < imagenesMensajes_.size())
                it->setIcon(0, QIcon(imagenesMensajes_.at(c.Imagen)));
            QFont f = it->font(0);
            // The blink picture also sets the title in bold, so the entry still blinks when there
            // are no pictures.
            f.setBold(c.Imagen == 1);
            it->setFont(0, f);
        }
    }
    while (lista_->topLevelItemCount() > cs.size())
        delete lista_->takeTopLevelItem(int(cs.size()));
    // Moving rows can change the current row, so it is found again by station number; if that
    // station is gone, the current row is left as it is.
    if (sel != 0 && seleccionado() != sel) {
        for (int i = 0; i < lista_->topLevelItemCount(); ++i)
            if (lista_->topLevelItem(i)->data(0, Qt::UserRole).toInt() == sel)
                lista_->setCurrentItem(lista_->topLevelItem(i));
    }
}

int TFrmColaMensajes::seleccionado() const
{
    QTreeWidgetItem *it = lista_->currentItem();
    // 0 means no row is current; each row keeps its station number in UserRole.
    return it ? it->data(0, Qt::UserRole).toInt() : 0;
}

void TFrmColaMensajes::colocar(QWidget *w, int orden) const
{
    // Below the main window's menu bar, at its right edge, each new chat a step down and left: a
    // window that stays on top must not cover the menu nor hide the one opened before.
    QWidget *principal = window();
    // With no visible main window, or when this widget is itself the top-level window, the chat
    // window stays where it was made.
    if (!principal || principal == this || !principal->isVisible())
        return;
    int arriba = principal->mapToGlobal(QPoint(0, 0)).y();
    if (auto *mw = qobject_cast<QMainWindow *>(principal); mw && mw->menuWidget())
        arriba = mw->menuWidget()->mapToGlobal(QPoint(0, mw->menuWidget()->height())).y();
    const QRect marco = principal->frameGeometry();
    const QSize t = w->frameGeometry().size().expandedTo(w->size());
    // Window number 3 steps 84 pixels left and down; the ninth window (orden 8) goes back to the
    // first place.
    const int paso = 28 * (orden % 8);
    QPoint p(marco.right() - t.width() - 24 - paso, arriba + 48 + paso);
    if (QScreen *s = principal->screen()) {
        const QRect zona = s->availableGeometry();
        p.setX(qBound(zona.left(), p.x(), qMax(zona.left(), zona.right() - t.width())));
        // The position is clamped to the screen's free area, and never higher than 8 pixels below
        // the menu bar, even on a short screen.
        p.setY(qBound(qMax(zona.top(), arriba + 8), p.y(), qMax(arriba + 8, zona.bottom() - t.height())));
    }
    w->move(p);
}

TFrmMen *TFrmColaMensajes::MuestraConversacion(int npuesto, const QStringList &pendientes)
{
    // An existing window is reused and keeps its conversation.
    TFrmMen *w = ventanas_.value(npuesto);
    if (!w) {
        // Owned by the application (not this window), as the chat windows float on their own.
        w = new TFrmMen(cola_, npuesto, lenguajeNum_);
        if (!imagenesMensajes_.isEmpty())
            w->setWindowIcon(QIcon(imagenesMensajes_.first()));
        // It is placed by how many windows exist before it, so the first one gets order 0.
        colocar(w, int(ventanas_.size()));
        ventanas_.insert(npuesto, w);
    }
    // Empty texts are skipped, so no empty received block is drawn.
    for (const QString &p : pendientes)
        if (!p.isEmpty())
            w->MostrarRecibido(p);
    w->show();
    w->raise();
    w->activateWindow();
    // The operator answers at once: what is typed goes into the reply box, never the history.
    w->editDown()->setFocus();
    return w;
}

void TFrmColaMensajes::IniciarConversacion(int npuesto)
{
    // This refreshes the entry's time and stops its blink, but texts already waiting stay in the
    // entry.
    cola_.LoadListViewConversacion(npuesto, QString(), false);
    MuestraConversacion(npuesto, {});
}

void TFrmColaMensajes::JvListViewMensajesDblClick()
{
    const int n = seleccionado();
    // With no row current nothing opens; otherwise the texts taken out of the entry are shown in
    // the window in order.
    if (n == 0 && !lista_->currentItem())
        return;
    MuestraConversacion(n, cola_.AbrirConversacion(n));
}

void TFrmColaMensajes::BorrarConversacionClick()
{
    if (!lista_->currentItem())
        return;
    const int n = seleccionado();
    // The window leaves the hash before it is deleted, and before the entry goes, whose cambiado
    // then redraws the list.
    delete ventanas_.take(n).data();
    cola_.BorrarConversacion(n);
}

void TFrmColaMensajes::BorrartodaslasconversacionesClick()
{
    // Windows are deleted while the entries still exist to name them; BorrarTodas then empties the
    // list.
    for (const Conversacion &c : cola_.conversaciones())
        delete ventanas_.take(c.NPuesto).data();
    cola_.BorrarTodas();
}

} // namespace orv
