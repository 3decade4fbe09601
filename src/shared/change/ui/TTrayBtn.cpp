/*
 * Implements the picture button and its layout. trayBtnLayout places the glyph and caption from
 * the button size, layout, margin and spacing. paintEvent draws the face or hover picture, adds
 * the pressed picture when down, then draws the glyph and caption at those places. Mouse events
 * move state_ between Up, Down and Exclusive, and a release inside calls onClick. Siblings under
 * one parent with the same non-zero group index are told of changes through botonPulsado, which
 * lifts a sibling that is down when the sender is down and copies the sender's allowAllUp.
 */
#include "shared/change/ui/TTrayBtn.h"
#include <QMouseEvent>
#include <QPainter>

namespace orv {

// Right-to-left swaps Left and Right. Glyph and text are centred on the cross axis, rounding up,
// and spacing drops to 0 when either has no width. With margin and spacing both -1, the free space
// is split in three: width 60, glyph 16 and text 20 give margin = spacing = 8, the glyph at x 8
// and the text at x 32.
TrayBtnPlacement trayBtnLayout(QSize client, QSize g, QSize t, TrayGlyphLayout layout, int margin, int spacing,
                               bool rightToLeft)
{
    if (rightToLeft) {
        if (layout == TrayGlyphLayout::Left)
            layout = TrayGlyphLayout::Right;
        else if (layout == TrayGlyphLayout::Right)
            layout = TrayGlyphLayout::Left;
    }
    const int W = client.width(), H = client.height();
    const bool horizontal = layout == TrayGlyphLayout::Left || layout == TrayGlyphLayout::Right;
    const bool conTexto = t.width() > 0 || t.height() > 0;
    TrayBtnPlacement r;
    if (horizontal) {
        r.glyph.setY((H - g.height() + 1) / 2);
        r.text.setY((H - t.height() + 1) / 2);
    } else {
        r.glyph.setX((W - g.width() + 1) / 2);
        r.text.setX((W - t.width() + 1) / 2);
    }
    if (t.width() == 0 || g.width() == 0)
        spacing = 0;
    if (margin == -1) {
        if (spacing == -1) {
            margin = horizontal ? (W - g.width() - t.width()) / 3 : (H - g.height() - t.height()) / 3;
            spacing = margin;
        } else if (horizontal) {
            margin = conTexto ? 0 : (W - g.width() - spacing - t.width() + 1) / 2;
        } else {
            margin = (H - g.height() - spacing - t.height() + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = horizontal ? (W - margin - g.width() - t.width()) / 2 : (H - margin - g.height() - t.height()) / 2;
    }
    // The text is placed relative to the glyph, so with Right and Bottom it stands before the
    // glyph.
    switch (layout) {
    case TrayGlyphLayout::Left:
        r.glyph.setX(margin);
        r.text.setX(r.glyph.x() + g.width() + spacing);
        break;
    case TrayGlyphLayout::Right:
        r.glyph.setX(W - margin - g.width());
        r.text.setX(r.glyph.x() - spacing - t.width());
        break;
    case TrayGlyphLayout::Top:
        r.glyph.setY(margin);
        r.text.setY(r.glyph.y() + g.height() + spacing);
        break;
    case TrayGlyphLayout::Bottom:
        r.glyph.setY(H - margin - g.height());
        r.text.setY(r.glyph.y() - spacing - t.height());
        break;
    }
    return r;
}

TTrayBtn::TTrayBtn(QWidget *parent) : QWidget(parent), color_(palette().color(QPalette::Button))
{
    resize(23, 22);
    setMouseTracking(true);
}

void TTrayBtn::setGlyph(const QPixmap &p)
{
    glyph_ = p;
    // A strip of square glyphs says how many it holds.
    if (p.height() > 0 && p.width() % p.height() == 0) {
        const int n = p.width() / p.height();
        if (n != 0 && n != numGlyphs_)
            numGlyphs_ = n;
    }
    update();
}

void TTrayBtn::setCaption(const QString &c)
{
    if (caption_ != c) {
        caption_ = c;
        update();
    }
}

void TTrayBtn::setColor(const QColor &c)
{
    if (color_ != c) {
        color_ = c;
        update();
    }
}

void TTrayBtn::setStretch(bool on)
{
    if (stretch_ != on) {
        stretch_ = on;
        update();
    }
}

void TTrayBtn::setLayout(TrayGlyphLayout l)
{
    if (layout_ != l) {
        layout_ = l;
        update();
    }
}

void TTrayBtn::setMargin(int m)
{
    // Values below -1 are ignored; -1 tells trayBtnLayout to centre.
    if (m >= -1 && m != margin_) {
        margin_ = m;
        update();
    }
}

void TTrayBtn::setSpacing(int s)
{
    if (s != spacing_) {
        spacing_ = s;
        update();
    }
}

void TTrayBtn::setNumGlyphs(int n)
{
    if (n <= 0)
        return;
    n = std::min(n, 4);
    if (n != numGlyphs_) {
        numGlyphs_ = n;
        update();
    }
}

void TTrayBtn::setTransparent(bool on)
{
    if (transparent_ != on) {
        transparent_ = on;
        // An opaque button is marked as painting every pixel itself, while a transparent one lets
        // the parent show through.
        setAttribute(Qt::WA_OpaquePaintEvent, !on);
        update();
    }
}

void TTrayBtn::setGroupIndex(int g)
{
    if (groupIndex_ != g) {
        groupIndex_ = g;
        notificarGrupo();
    }
}

void TTrayBtn::setAllowAllUp(bool on)
{
    if (allowAllUp_ != on) {
        allowAllUp_ = on;
        notificarGrupo();
    }
}

// Outside a group, nothing can stay down. A down button can only be lifted when allowAllUp_ is
// set. Going down shows Exclusive and lifts the group's other down button through notificarGrupo.
void TTrayBtn::setDown(bool on)
{
    if (groupIndex_ == 0)
        on = false;
    if (on == down_ || (down_ && !allowAllUp_))
        return;
    down_ = on;
    if (on) {
        state_ = State::Exclusive;
        update();
        notificarGrupo();
    } else {
        state_ = State::Up;
        repaint();
    }
}

void TTrayBtn::notificarGrupo()
{
    // Only direct children of the same parent are reached, so buttons under different parents
    // never form one group.
    if (groupIndex_ == 0 || !parentWidget())
        return;
    for (TTrayBtn *b : parentWidget()->findChildren<TTrayBtn *>(QString(), Qt::FindDirectChildrenOnly))
        if (b != this)
            b->botonPulsado(this);
}

void TTrayBtn::botonPulsado(TTrayBtn *emisor)
{
    if (emisor->groupIndex_ != groupIndex_)
        return;
    if (emisor->down_ && down_) {
        down_ = false;
        state_ = State::Up;
        update();
    }
    // Every sibling of the same group takes the sender's allowAllUp_, keeping the setting shared
    // across the group.
    allowAllUp_ = emisor->allowAllUp_;
}

bool TTrayBtn::dentro(QPoint p) const
{
    // The bottom edge counts as inside, as it always has.
    return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
}

void TTrayBtn::dibujar(QPainter &p, const QPixmap &pic)
{
    if (pic.isNull())
        return;
    // Without stretch, the picture is drawn at its own size from the top-left corner.
    if (stretch_)
        p.drawPixmap(rect(), pic);
    else
        p.drawPixmap(0, 0, pic);
}

void TTrayBtn::paintEvent(QPaintEvent *)
{
    // Disabled is never kept at paint time: it becomes Exclusive for a down button in a group,
    // otherwise Up.
    if (state_ == State::Disabled)
        state_ = down_ && groupIndex_ != 0 ? State::Exclusive : State::Up;
    QPainter p(this);
    p.setFont(font());
    // The pen is the button-text colour, switched to color_ while hovered or pressed.
    QColor pen = palette().color(QPalette::ButtonText);
    if (over_)
        pen = color_;
    dibujar(p, over_ ? overBitmap_ : mainBitmap_);
    if (state_ == State::Down || state_ == State::Exclusive) {
        pen = color_;
        dibujar(p, downBitmap_);
    }
    const QString texto = caption_.trimmed();
    // The glyph's layout size is one frame of the strip (strip width over numGlyphs_), or a fixed
    // 16 x 16 without a caption. The caption is measured word-wrapped in the width left after the
    // glyph.
    const QSize g = caption_.isEmpty() ? QSize(16, 16)
                                       : QSize(glyph_.width() / std::max(1, numGlyphs_), glyph_.height());
    QSize t(0, 0);
    if (!caption_.isEmpty())
        t = p.fontMetrics().boundingRect(QRect(0, 0, width() - g.width(), height()), Qt::TextWordWrap, texto).size();
    const TrayBtnPlacement pos = trayBtnLayout(size(), g, t, layout_, margin_, spacing_,
                                               layoutDirection() == Qt::RightToLeft);
    if (!glyph_.isNull())
        p.drawPixmap(pos.glyph, glyph_);
    if (!texto.isEmpty()) {
        p.setPen(pen);
        p.drawText(QRect(pos.text, t), Qt::TextWordWrap, texto);
    }
}

void TTrayBtn::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !isEnabled())
        return QWidget::mousePressEvent(e);
    // A button that is already down, or one with a non-zero tag, does not show Down on the press.
    // dragging_ is set either way, so moves and the release are followed.
    if (!down_ && tag_ == 0) {
        state_ = State::Down;
        repaint();
    }
    dragging_ = true;
}

void TTrayBtn::mouseMoveEvent(QMouseEvent *e)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(e);
    const bool in = dentro(e->position().toPoint());
    // While dragging, a down button stays Exclusive; otherwise the state follows the pointer,
    // showing Down only while it is inside.
    const State nuevo = down_ ? State::Exclusive : (in ? State::Down : State::Up);
    if (nuevo != state_) {
        state_ = nuevo;
        repaint();
    }
}

void TTrayBtn::mouseReleaseEvent(QMouseEvent *e)
{
    if (!dragging_ || e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    dragging_ = false;
    const bool click = dentro(e->position().toPoint());
    // Outside a group the button springs back. In a group, a release inside toggles it through
    // setDown, which refuses to lift it while allowAllUp_ is off. A release outside leaves a down
    // button Exclusive.
    if (groupIndex_ == 0) {
        state_ = State::Up;
        over_ = false;
        if (click)
            repaint();
    } else if (click) {
        setDown(!down_);
        if (down_)
            repaint();
    } else if (down_) {
        state_ = State::Exclusive;
        repaint();
    }
    // onClick runs only for a release inside, after the state change.
    if (click && onClick)
        onClick();
}

void TTrayBtn::mouseDoubleClickEvent(QMouseEvent *e)
{
    QWidget::mouseDoubleClickEvent(e);
    // Only a button held down in a group reports a double click.
    if (down_ && onDblClick)
        onDblClick();
}

void TTrayBtn::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    // Entering always clears a pressed look, even when the pointer was already counted as over the
    // button.
    state_ = State::Up;
    if (over_)
        return;
    over_ = true;
    repaint();
}

void TTrayBtn::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    if (!over_)
        return;
    over_ = false;
    state_ = State::Up;
    repaint();
}

void TTrayBtn::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Enabling and font changes alter the painting, so they schedule a repaint; other changes need
    // nothing here.
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange)
        update();
}

} // namespace orv
