// The main window's status bar: the four panels, their texts and the widths they follow.
#include "console/app/ui/TFrmMain.h"
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>

namespace orv {

void TFrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("JvStatusBar"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("JvStatusBarPanel%1").arg(i));
        l->setMinimumHeight(20);
        if (i < 3)
            bar->addWidget(l);
        else
            bar->addWidget(l, 1);
        panels_[i] = l;
    }
}

void TFrmMain::ActualizarBarraEstado(std::optional<QString> p0, std::optional<QString> p1,
                                     std::optional<QString> p2, std::optional<QString> p3, int tag)
{
    const bool repaint3 = status_.update(std::move(p0), std::move(p1), std::move(p2), std::move(p3), tag);
    for (int i = 0; i < 3; ++i)
        panels_[i]->setText(status_.text(i));
    if (repaint3)
        repaintPanel3();
}

void TFrmMain::repaintPanel3()
{
    // Panel 3 shows the translated text of its key, after the picture the tag names.
    QLabel *l = panels_[3];
    if (!l)
        return;
    const QString key = status_.text(3).trimmed();
    const QString text = key.isEmpty() ? QString() : lenguaje_.str(key, key);
    const QPixmap pic = status_.tag() >= 0 ? IconLists::at(statusImages_, status_.tag()) : QPixmap();
    // The panel takes the room its text needs from the content's two panels (a notice such as
    // the restart one is longer than the right-hand column is wide).
    anchoPanel3_ = text.isEmpty() ? 0 : l->fontMetrics().horizontalAdvance(text) + (pic.isNull() ? 0 : pic.width() + 2) + 12;
    updateStatusWidths();
    if (pic.isNull()) {
        l->setText(text);
        return;
    }
    // As wide as the text needs, not as the panel was: the picture sets the panel's least width.
    QPixmap composed(qMax(1, anchoPanel3_), qMax(1, l->height()));
    composed.fill(Qt::transparent);
    QPainter p(&composed);
    const int y = (composed.height() - pic.height()) / 2;
    if (pic.height() <= composed.height() && pic.width() <= composed.width())
        p.drawPixmap(1, y, pic);
    p.setPen(l->palette().color(QPalette::WindowText));
    p.drawText(QRect(pic.width() + 2, 0, composed.width() - pic.width() - 2, composed.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text);
    p.end();
    l->setPixmap(composed);
}

void TFrmMain::updateStatusWidths()
{
    // With the navigation panel hidden, panel 0 (the operator) keeps its width and the content's
    // two panels take what is left under the content.
    const bool navShown = jvNavegacion_ && !jvNavegacion_->isHidden();
    const int nav = navShown ? jvNavegacion_->width() : anchoNavegacion_;
    int content = spContenido_ ? spContenido_->width() : width();
    if (!navShown)
        content = qMax(-3, content - nav);
    std::array<int, 3> w = statusPanelWidths(nav, content);
    // Fixed widths wider than the bar would overlap there: the two content panels give up the
    // excess, leaving room for the gaps, the last panel's frame and the size grip.
    if (QStatusBar *bar = statusBar(); bar && bar->width() > 0) {
        const int exceso = w[0] + w[1] + w[2] - (bar->width() - 40 - anchoPanel3_);
        if (exceso > 0) {
            w[1] -= exceso / 2;
            w[2] -= exceso - exceso / 2;
        }
    }
    for (int i = 0; i < 3; ++i)
        panels_[i]->setFixedWidth(qMax(0, w[i]));
}

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    updateStatusWidths();
}

} // namespace orv
