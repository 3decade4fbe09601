#include "console/accounts/ui/MarcoRecarga.h"
#include "shared/change/ui/TTrayBtn.h"
#include "shared/icons/IconLibrary.h"
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace orv {

namespace {

constexpr int GlifoCerrar = 45;   // the stop sign among the action pictures

QPixmap cara(const QColor &c)
{
    QPixmap p(1, 1);
    p.fill(c);
    return p;
}

} // namespace

MarcoRecarga::MarcoRecarga(QDialog *ventana, bool arrastrable)
    : QObject(ventana), ventana_(ventana), arrastrable_(arrastrable)
{
}

MarcoRecarga *MarcoRecarga::instalar(QDialog *ventana, QLayout *contenido, bool arrastrable)
{
    auto *m = new MarcoRecarga(ventana, arrastrable);
    // A frameless dialog is still a dialog: modal over the console, centred on it, no popup that
    // would close on a click elsewhere.
    ventana->setWindowFlag(Qt::FramelessWindowHint);

    const QPalette pal = ventana->palette();
    const QColor fondo = pal.color(QPalette::Highlight);
    m->Shape_caption = new QWidget(ventana);
    m->Shape_caption->setObjectName(QStringLiteral("Shape_caption"));
    m->Shape_caption->setAutoFillBackground(true);
    QPalette tira = m->Shape_caption->palette();
    tira.setColor(QPalette::Window, fondo);
    tira.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
    m->Shape_caption->setPalette(tira);

    m->lbl_caption = new QLabel(ventana->windowTitle(), m->Shape_caption);
    m->lbl_caption->setObjectName(QStringLiteral("lbl_caption"));
    QFont negrita = m->lbl_caption->font();
    negrita.setBold(true);
    m->lbl_caption->setFont(negrita);

    m->TrayBtn1 = new TTrayBtn(m->Shape_caption);
    m->TrayBtn1->setObjectName(QStringLiteral("TrayBtn1"));
    m->TrayBtn1->setFixedSize(23, 22);
    m->TrayBtn1->setGlyph(IconLists::at(IconLibrary::load(QString::fromLatin1(IconLibrary::Acciones)), GlifoCerrar));
    m->TrayBtn1->setStretch(true);
    m->TrayBtn1->setMouseOverBitmap(cara(fondo.lighter(130)));
    m->TrayBtn1->setMouseDownBitmap(cara(fondo.darker(130)));
    m->TrayBtn1->setToolTip(QStringLiteral("Cerrar"));
    // Closed as the system's close button would close it: nothing entered is taken.
    m->TrayBtn1->onClick = [ventana] { ventana->close(); };

    auto *fila = new QHBoxLayout(m->Shape_caption);
    const int l = ventana->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    fila->setContentsMargins(l, 2, 2, 2);
    fila->addWidget(m->lbl_caption, 1);
    fila->addWidget(m->TrayBtn1);

    // The strip spans the window's width; the controls keep the margins a window's layout has, and
    // a one-pixel edge is left for the border.
    auto *todo = new QVBoxLayout(ventana);
    todo->setContentsMargins(1, 0, 1, 1);
    todo->setSpacing(0);
    todo->addWidget(m->Shape_caption);
    const QStyle *s = ventana->style();
    contenido->setContentsMargins(s->pixelMetric(QStyle::PM_LayoutLeftMargin), s->pixelMetric(QStyle::PM_LayoutTopMargin),
                                  s->pixelMetric(QStyle::PM_LayoutRightMargin),
                                  s->pixelMetric(QStyle::PM_LayoutBottomMargin));
    todo->addLayout(contenido);

    ventana->installEventFilter(m);
    return m;
}

void MarcoRecarga::pintarBorde()
{
    QPainter p(ventana_);
    p.setPen(Shape_caption->palette().color(QPalette::Window));
    p.drawRect(ventana_->rect().adjusted(0, 0, -1, -1));
}

bool MarcoRecarga::eventFilter(QObject *o, QEvent *e)
{
    if (o != ventana_)
        return false;
    switch (e->type()) {
    case QEvent::Paint:
        pintarBorde();
        return false;
    case QEvent::MouseButtonPress: {
        // Presses on the strip, the caption and the window's labels reach the window too: they
        // do not take the mouse themselves.
        auto *m = static_cast<QMouseEvent *>(e);
        if (!arrastrable_ || m->button() != Qt::LeftButton)
            return false;
        // The window manager moves the window when it can; else it follows the pointer here.
        QWindow *w = ventana_->windowHandle();
        if (w && w->startSystemMove())
            return true;
        arrastrando_ = true;
        agarre_ = m->globalPosition().toPoint() - ventana_->pos();
        return true;
    }
    case QEvent::MouseMove: {
        if (!arrastrando_)
            return false;
        auto *m = static_cast<QMouseEvent *>(e);
        if (!(m->buttons() & Qt::LeftButton)) {
            arrastrando_ = false;
            return false;
        }
        ventana_->move(m->globalPosition().toPoint() - agarre_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!arrastrando_ || static_cast<QMouseEvent *>(e)->button() != Qt::LeftButton)
            return false;
        arrastrando_ = false;
        return true;
    default:
        return false;
    }
}

} // namespace orv
