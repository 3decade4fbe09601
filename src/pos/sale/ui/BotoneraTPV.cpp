/*
 * Builds a text panel and a picture panel and drives both from one pair of Paginador states, so a
 * page turned on either shows on both. refrescar must come first: it sets the catalogue, reads the
 * families and shows every article, and until then family clicks do nothing. A click maps its slot
 * through the paginator's visible list, whose entries are 1-based positions in familias_ or
 * articulos_. An article click emits articulo with the catalogue entry. Each repaint rewrites both
 * panels' captions, icons and arrow states, then the picture arrows' icons.
 */
#include "pos/sale/ui/BotoneraTPV.h"
#include "platform/ProgramPaths.h"
#include "pos/articles/Imagenes.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// The picture panel's paging arrows: the venue's own picture in icon/ when it ships one,
// otherwise drawn here.
QIcon dibujoFlecha(bool arriba)
{
    // A picture that loads (non-null pixmap) is used as it is; otherwise a 32×32 arrow is drawn.
    const QString propia = ProgramPaths::resolve(arriba ? QStringLiteral("icon/arrowup.bmp") : QStringLiteral("icon/arrowdown.bmp"));
    const QPixmap leida(propia);
    if (!leida.isNull())
        return QIcon(leida);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x3d, 0x7a), 1.5));
    p.setBrush(QColor(0x3d, 0x6a, 0xb3));
    // Up is a triangle with its tip at the top and a shaft below it; down is the same shape
    // mirrored.
    const QPolygonF punta = arriba ? QPolygonF({QPointF(16, 4), QPointF(29, 18), QPointF(3, 18)})
                                   : QPolygonF({QPointF(16, 28), QPointF(29, 14), QPointF(3, 14)});
    p.drawPolygon(punta);
    p.drawRect(arriba ? QRectF(11, 18, 10, 10) : QRectF(11, 4, 10, 10));
    return QIcon(pm);
}

} // namespace

QPushButton *botonTPV(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

PanelBotones::PanelBotones(bool imagenes, QWidget *parent) : QWidget(parent), imagenes_(imagenes)
{
    setObjectName(imagenes ? QStringLiteral("Panel_img") : QStringLiteral("Panel_btn"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    auto *fam = new QVBoxLayout;
    auto *arts = new QGridLayout;
    // Picture buttons carry an "I" prefix ("IF3", "IA12"), text buttons none ("F3", "A12").
    const QString pre = imagenes ? QStringLiteral("I") : QString();
    auto make = [this, imagenes](const QString &name, const QString &text) -> QAbstractButton * {
        if (imagenes) {
            auto *t = new QToolButton(this);
            t->setObjectName(name);
            t->setText(text);
            t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            t->setIconSize(QSize(40, 40));
            t->setFocusPolicy(Qt::NoFocus);
            t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            return t;
        }
        auto *b = botonTPV(this, name, text);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return b;
    };
    auto *fu = make(imagenes ? QStringLiteral("IF_UP") : QStringLiteral("BtnFUp"), QStringLiteral("Inicio"));
    fam->addWidget(fu);
    for (int i = 1; i <= 8; ++i) {
        auto *b = make(pre + QStringLiteral("F%1").arg(i), QString());
        b->setProperty("slot", i);
        fam->addWidget(b);
        // Slots are 1-based for callers and stored 0-based here.
        familias_[size_t(i - 1)] = b;
    }
    auto *fd = make(imagenes ? QStringLiteral("IF_DOWN") : QStringLiteral("BtnFDown"), QStringLiteral("Fin"));
    fam->addWidget(fd);
    auto *au = make(imagenes ? QStringLiteral("IA_UP") : QStringLiteral("BtnAup"), QStringLiteral("Up"));
    auto *ad = make(imagenes ? QStringLiteral("IA_DOWN") : QStringLiteral("BtnADown"), QStringLiteral("Down"));
    for (int i = 1; i <= 28; ++i) {
        auto *b = make(pre + QStringLiteral("A%1").arg(i), QString());
        // Four columns by seven rows: slot 6 is row 1, column 1. The arrows fill row 7, each
        // spanning two columns.
        arts->addWidget(b, (i - 1) / 4, (i - 1) % 4);
        articulos_[size_t(i - 1)] = b;
    }
    arts->addWidget(au, 7, 0, 1, 2);
    arts->addWidget(ad, 7, 2, 1, 2);
    h->addLayout(fam, 1);
    h->addLayout(arts, 4);
    // This order must match the Flecha enum, because flecha() indexes this array by the enum's
    // value.
    flechas_ = {fu, fd, au, ad};
}

BotoneraTPV::BotoneraTPV(QWidget *parent, Ejecutar ejecutar, Texto str)
    : QObject(parent), ejecutar_(std::move(ejecutar)), str_(std::move(str))
{
    // Both panels are children of parent, not of this object; this object only connects and
    // repaints them.
    botones_ = new PanelBotones(false, parent);
    imagenes_ = new PanelBotones(true, parent);
    conectar(botones_);
    conectar(imagenes_);
}

void BotoneraTPV::conectar(PanelBotones *p)
{
    using F = PanelBotones::Flecha;
    for (int i = 1; i <= 8; ++i)
        connect(p->familia(i), &QAbstractButton::clicked, this, [this, i] { familia(i); });
    for (int i = 1; i <= 28; ++i)
        connect(p->articulo(i), &QAbstractButton::clicked, this, [this, i] {
            // A slot past the visible entries does nothing. Otherwise slot i is the article at
            // position visibles()[i-1], 1-based, in articulos_.
            if (i <= pagArticulos_.visibles().size())
                emit articulo(articulos_.at(pagArticulos_.visibles().at(i - 1) - 1));
        });
    // Each arrow moves the shared page, then repaints both panels.
    connect(p->flecha(F::FamiliasArriba), &QAbstractButton::clicked, this, [this] { pagFamilias_.arriba(); pintarFamilias(); });
    connect(p->flecha(F::FamiliasAbajo), &QAbstractButton::clicked, this, [this] { pagFamilias_.abajo(); pintarFamilias(); });
    connect(p->flecha(F::ArticulosArriba), &QAbstractButton::clicked, this, [this] { pagArticulos_.arriba(); pintarArticulos(); });
    connect(p->flecha(F::ArticulosAbajo), &QAbstractButton::clicked, this, [this] { pagArticulos_.abajo(); pintarArticulos(); });
}

// click() emits clicked, so keys take the same connected path as the mouse.
void BotoneraTPV::pulsarFamilia(int slot, bool imagenes) { panel(imagenes)->familia(slot)->click(); }
void BotoneraTPV::pulsarArticulo(int slot, bool imagenes) { panel(imagenes)->articulo(slot)->click(); }

void BotoneraTPV::pulsarFlecha(PanelBotones::Flecha f, bool imagenes)
{
    QAbstractButton *b = panel(imagenes)->flecha(f);
    if (b->isEnabled())
        b->click();
}

// Family slot 1 shows the articles of every family.
void BotoneraTPV::familia(int slot)
{
    // Before refrescar there is no catalogue to read.
    if (!catalogo_)
        return;
    ejecutar_([&] {
        // Slot 1 reads every family's articles (idFam 0). Slot k reads the family at visible entry
        // k-2, so slot 3 is the page's second family; an empty slot does nothing.
        if (slot == 1)
            mostrarArticulos(0);
        else if (slot - 2 < pagFamilias_.visibles().size())
            mostrarArticulos(familias_.at(pagFamilias_.visibles().at(slot - 2) - 1).id);
    });
}

void BotoneraTPV::refrescar(Catalogo &catalogo)
{
    catalogo_ = &catalogo;
    familias_ = catalogo.familias();
    pagFamilias_.inicio(int(familias_.size()));
    pintarFamilias();
    // These reads run outside ejecutar_, so a DbError from either reaches refrescar's caller.
    mostrarArticulos(0);
}

void BotoneraTPV::mostrarArticulos(int idFam)
{
    articulos_ = catalogo_->articulosBotones(idFam);
    pagArticulos_.inicio(int(articulos_.size()));
    pintarArticulos();
}

void BotoneraTPV::pintarFamilias()
{
    using F = PanelBotones::Flecha;
    const QString todas = str_(QStringLiteral("todas"), QStringLiteral("Todas"));
    for (PanelBotones *p : {botones_, imagenes_}) {
        for (int i = 0; i < 8; ++i) {
            QAbstractButton *b = p->familia(i + 1);
            QString caption, label;
            QIcon icon;
            // The text panel shows the keypad keys that press the button ("3/" is 3 then "/"), the
            // picture panel only the name, cut to 10 characters. Slots beyond the page get empty
            // text and no icon, which clears the previous page.
            if (i == 0) {
                caption = QStringLiteral("1/\n") + todas;
                label = todas;
            } else if (i - 1 < pagFamilias_.visibles().size()) {
                const FamiliaTPV &f = familias_.at(pagFamilias_.visibles().at(i - 1) - 1);
                caption = QStringLiteral("%1/\n").arg(i + 1) + f.familia.left(10);
                label = f.familia.left(10);
                if (p->imagenes())
                    icon = QIcon(imagenes::cargar(f.img, b->iconSize()));
            }
            b->setText(p->imagenes() ? label : caption);
            b->setIcon(icon);
        }
        p->flecha(F::FamiliasArriba)->setEnabled(pagFamilias_.puedeSubir());
        p->flecha(F::FamiliasAbajo)->setEnabled(pagFamilias_.puedeBajar());
    }
    pintarFlechas();
}

void BotoneraTPV::pintarArticulos()
{
    using F = PanelBotones::Flecha;
    for (PanelBotones *p : {botones_, imagenes_}) {
        for (int i = 0; i < 28; ++i) {
            QAbstractButton *b = p->articulo(i + 1);
            QString caption, label;
            QIcon icon;
            if (i < pagArticulos_.visibles().size()) {
                const ArticuloTPV &a = articulos_.at(pagArticulos_.visibles().at(i) - 1);
                // The number before the name is the keypad number followed by Enter that presses
                // this button.
                caption = QStringLiteral("%1\n").arg(i + 1) + a.des.left(10);
                label = a.des.left(10);
                if (p->imagenes())
                    icon = QIcon(imagenes::cargar(a.img, b->iconSize()));
            }
            b->setText(p->imagenes() ? label : caption);
            b->setIcon(icon);
        }
        p->flecha(F::ArticulosArriba)->setEnabled(pagArticulos_.puedeSubir());
        p->flecha(F::ArticulosAbajo)->setEnabled(pagArticulos_.puedeBajar());
    }
    pintarFlechas();
}

// The picture panel's arrows; a disabled arrow shows no picture.
void BotoneraTPV::pintarFlechas()
{
    using F = PanelBotones::Flecha;
    // Static, so the arrow pictures are loaded or drawn once, on the first repaint.
    static const QIcon arriba = dibujoFlecha(true), abajo = dibujoFlecha(false);
    for (F f : {F::FamiliasArriba, F::ArticulosArriba}) {
        QAbstractButton *b = imagenes_->flecha(f);
        b->setIcon(b->isEnabled() ? arriba : QIcon());
    }
    for (F f : {F::FamiliasAbajo, F::ArticulosAbajo}) {
        QAbstractButton *b = imagenes_->flecha(f);
        b->setIcon(b->isEnabled() ? abajo : QIcon());
    }
}

} // namespace orv
