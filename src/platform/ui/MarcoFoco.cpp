#include "platform/ui/MarcoFoco.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QWidget>

namespace orv {

namespace {

// The ring itself: a child laid over the whole control, above its own children (a scroll area's
// viewport, a grid's cells), that lets the mouse through.
class Anillo : public QWidget {
public:
    explicit Anillo(QWidget *dueno) : QWidget(dueno)
    {
        setObjectName(QStringLiteral("MarcoFoco"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // As the style does for its own focus marks: only once the keyboard moved the focus in
        // this window, so a window just opened or a mouse click shows no ring.
        if (!window()->testAttribute(Qt::WA_KeyboardFocusChange))
            return;
        QPainter p(this);
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

bool marcaFocoPropia(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QCheckBox *>(w)
        || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QTabBar *>(w)
        || qobject_cast<const QSlider *>(w);
}

void MarcoFoco::instalar()
{
    static MarcoFoco *instalado = nullptr;
    if (instalado || !qApp)
        return;
    instalado = new MarcoFoco(qApp);
    // The ring goes with the focus, whichever way it moved.
    QObject::connect(qApp, &QApplication::focusChanged, instalado,
                     [](QWidget *, QWidget *ahora) { instalado->seguir(ahora); });
}

void MarcoFoco::seguir(QWidget *nuevo)
{
    if (dueno_)
        dueno_->removeEventFilter(this);
    delete anillo_;
    dueno_ = nullptr;
    if (!nuevo || nuevo->isWindow() || marcaFocoPropia(nuevo))
        return;
    dueno_ = nuevo;
    anillo_ = new Anillo(nuevo);
    nuevo->installEventFilter(this);
    colocar();
}

void MarcoFoco::colocar()
{
    if (!dueno_ || !anillo_)
        return;
    anillo_->setGeometry(dueno_->rect());
    anillo_->raise();
    anillo_->show();
}

bool MarcoFoco::eventFilter(QObject *watched, QEvent *event)
{
    // A control that resizes, or gains a child that would cover the ring, keeps it whole and on top.
    if (watched == dueno_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        colocar();
    return QObject::eventFilter(watched, event);
}

} // namespace orv
