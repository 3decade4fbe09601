#include "console/layout/ui/LayoutAnclaje.h"
#include "console/layout/ui/CuerpoPanel.h"
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace orv {

namespace {
QVBoxLayout *cuerpoDe(QWidget *panel)
{
    return CuerpoPanel(panel, panel->objectName() + QStringLiteral("Body"));
}
} // namespace

LayoutAnclaje::LayoutAnclaje(QWidget *panel, QWidget *header, const QString &zona, const QString &titulo,
                             const QString &texto)
    : QObject(panel), panel_(panel), header_(header)
{
    QVBoxLayout *l = cuerpoDe(panel_);
    zona_ = new QWidget(l ? l->parentWidget() : panel_);
    zona_->setObjectName(zona);
    auto *zl = new QVBoxLayout(zona_);
    zl->setContentsMargins(0, 0, 0, 0);
    auto *cab = new QLabel(zona_);
    cabeceraZona_ = cab;
    cab->setObjectName(zona + QStringLiteral("Header"));
    cab->setStyleSheet(QStringLiteral("background: #dde3ec; color: #3465a4; font-weight: bold; padding: 3px 8px;"));
    etiqueta_ = new QLabel(zona_);
    etiqueta_->setObjectName(zona + QStringLiteral("Label"));
    etiqueta_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    etiqueta_->setAlignment(Qt::AlignCenter);
    etiqueta_->setWordWrap(true);
    setTextos(titulo, texto);
    connect(etiqueta_, &QLabel::linkActivated, this, &LayoutAnclaje::acoplar);
    zl->addWidget(cab);
    zl->addWidget(etiqueta_, 1);
    // The zone stays visible and clickable while the panel is at its smallest.
    zona_->setMinimumHeight(60);
    if (l)
        l->addWidget(zona_);
    zona_->hide();
    if (header_)
        header_->installEventFilter(this);
    panel_->installEventFilter(this);   // a bar of another splitter above it, after a move
    // Named for the stall log, which names the timer that held the main thread.
    soltado_.setObjectName(QStringLiteral("TimerSoltado"));
    soltado_.setSingleShot(true);
    soltado_.setInterval(300);
    connect(&soltado_, &QTimer::timeout, this, &LayoutAnclaje::trasMover);
}

void LayoutAnclaje::trasMover()
{
    if (!flotante_ || !flotando_ || !zona_->isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // Where the window is held while it is moved: the middle of its title bar.
    const QRect marco = flotando_->frameGeometry(), dentro = flotando_->geometry();
    const QPoint asa(marco.center().x(), marco.top() + std::max(1, dentro.top() - marco.top()) / 2);
    if (QRect(zona_->mapToGlobal(QPoint(0, 0)), zona_->size()).contains(asa))
        acoplar();
}

QWidget *LayoutAnclaje::ventana() const
{
    if (flotando_)
        return flotando_;
    QVBoxLayout *l = cuerpoDe(panel_);
    for (int i = 0; l && i < l->count(); ++i)
        if (QWidget *w = l->itemAt(i)->widget(); w && w != zona_)
            return w;
    return nullptr;
}

void LayoutAnclaje::setTextos(const QString &titulo, const QString &texto)
{
    cabeceraZona_->setText(titulo);
    etiqueta_->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(texto.toHtmlEscaped()));
}

void LayoutAnclaje::desacoplar(const QRect &geometria)
{
    QWidget *w = ventana();
    if (!w || flotante_)
        return;
    flotando_ = w;
    flotante_ = true;
    minimoAcoplada_ = w->minimumSize();
    maximoAcoplada_ = w->maximumSize();
    w->setParent(panel_->window(), Qt::Tool);
    w->installEventFilter(this);
    if (auto *cab = qobject_cast<QLabel *>(header_); cab && w->windowTitle().isEmpty())
        w->setWindowTitle(cab->text());
    w->setGeometry(geometria);
    // A floating window is never narrower than its title beside the title bar's buttons.
    w->resize(qMax(w->width(), w->fontMetrics().horizontalAdvance(w->windowTitle()) + 160), w->height());
    if (!panel_->isHidden())
        w->show();
    zona_->show();
    habilitarSeparador(false);
    emit desacoplada();
}

void LayoutAnclaje::acoplar()
{
    soltado_.stop();
    if (!flotante_ || !flotando_)
        return;
    QWidget *w = flotando_;
    w->removeEventFilter(this);
    w->hide();
    w->setWindowFlags(Qt::Widget);
    // Docked, it is as narrow as its panel lets it be again, whatever its title asked of it.
    w->setMinimumSize(minimoAcoplada_);
    w->setMaximumSize(maximoAcoplada_);
    if (QVBoxLayout *l = cuerpoDe(panel_)) {
        w->setParent(l->parentWidget());
        l->insertWidget(0, w, 1);
    }
    w->show();
    flotando_ = nullptr;
    flotante_ = false;
    zona_->hide();
    habilitarSeparador(true);
    emit acoplada();
}

void LayoutAnclaje::habilitarSeparador(bool on)
{
    // Only the bar above the panel: disabling the splitter itself would disable its panels too.
    QSplitter *sp = splitter();
    const int i = sp ? sp->indexOf(panel_) : -1;
    if (i > 0 && sp->handle(i))
        sp->handle(i)->setEnabled(on);
}

bool LayoutAnclaje::separadorHabilitado() const
{
    QSplitter *sp = splitter();
    const int i = sp ? sp->indexOf(panel_) : -1;
    return i > 0 && sp->handle(i) && sp->handle(i)->isEnabled();
}

QSplitter *LayoutAnclaje::splitter() const
{
    return qobject_cast<QSplitter *>(panel_->parentWidget());
}

void LayoutAnclaje::panelVisible(bool shown)
{
    if (flotante_ && flotando_)
        flotando_->setVisible(shown);
}

bool LayoutAnclaje::eventFilter(QObject *o, QEvent *e)
{
    if (flotante_ && o == flotando_ && e->type() == QEvent::Close) {
        emit cerrada();
        return QObject::eventFilter(o, e);
    }
    if (flotante_ && o == flotando_ && e->type() == QEvent::Move && flotando_->isVisible())
        soltado_.start();
    // The splitter makes the bar above a panel it takes only after the panel is its child.
    if (o == panel_ && e->type() == QEvent::ParentChange)
        QMetaObject::invokeMethod(this, [this] { habilitarSeparador(!flotante_); }, Qt::QueuedConnection);
    if (o == header_ && !flotante_) {
        auto *m = static_cast<QMouseEvent *>(e);
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            arrastre_ = true;
            inicio_ = m->globalPosition().toPoint();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            arrastre_ = false;
        } else if (e->type() == QEvent::MouseMove && arrastre_) {
            // Dragged out of the panel: the window floats under the cursor at the panel's size.
            const QPoint p = m->globalPosition().toPoint();
            const QRect host(panel_->mapToGlobal(QPoint(0, 0)), panel_->size());
            if (!host.contains(p) && (p - inicio_).manhattanLength() >= QApplication::startDragDistance()) {
                arrastre_ = false;
                const QSize s = panel_->size();
                desacoplar(QRect(p - QPoint(s.width() / 2, 10), s));
            }
        }
    }
    return QObject::eventFilter(o, e);
}

} // namespace orv
