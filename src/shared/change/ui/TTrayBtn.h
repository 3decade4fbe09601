#pragma once
// A push button painted from pictures: a face picture, a hover picture and a pressed picture
// (each at its own size from the top-left corner, or stretched over the button), plus a glyph and
// a caption laid out as on a speed button. The caption strips of the windows that draw their own
// title bar use it (close, minimise, help), on the console and on the point of sale.
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

namespace orv {

enum class TrayGlyphLayout { Left, Right, Top, Bottom };

// Where glyph and caption stand on a button of size client: glyph is the glyph's layout size,
// text the caption's measured size (0 x 0 without a caption). Divisions truncate toward zero.
struct TrayBtnPlacement {
    QPoint glyph;
    QPoint text;
};
TrayBtnPlacement trayBtnLayout(QSize client, QSize glyph, QSize text, TrayGlyphLayout layout, int margin,
                               int spacing, bool rightToLeft = false);

class TTrayBtn : public QWidget {
    Q_OBJECT
    // The caption as the language files set it.
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    enum class State { Up, Disabled, Down, Exclusive };

    explicit TTrayBtn(QWidget *parent = nullptr);

    // Pictures (copied into the button).
    void setGlyph(const QPixmap &p);
    const QPixmap &glyph() const { return glyph_; }
    void setMainBitmap(const QPixmap &p) { mainBitmap_ = p; update(); }
    void setMouseOverBitmap(const QPixmap &p) { overBitmap_ = p; update(); }
    void setMouseDownBitmap(const QPixmap &p) { downBitmap_ = p; update(); }

    void setCaption(const QString &c);
    const QString &caption() const { return caption_; }
    void setColor(const QColor &c);   // the caption's colour while pressed or hovered
    QColor color() const { return color_; }
    void setStretch(bool on);
    bool stretch() const { return stretch_; }
    void setLayout(TrayGlyphLayout l);
    TrayGlyphLayout glyphLayout() const { return layout_; }
    void setMargin(int m);    // -1 centres; below -1 is ignored
    int margin() const { return margin_; }
    void setSpacing(int s);   // -1 spreads glyph and caption
    int spacing() const { return spacing_; }
    void setNumGlyphs(int n); // 1..4: above 4 becomes 4, 0 and below are ignored
    int numGlyphs() const { return numGlyphs_; }
    void setFlat(bool on) { if (flat_ != on) { flat_ = on; update(); } }
    bool flat() const { return flat_; }
    // Stored and repainted; the painting does not depend on them.
    void setDisabled(bool on) { if (disabled_ != on) { disabled_ = on; update(); } }
    bool disabled() const { return disabled_; }
    void setHided(bool on) { if (hided_ != on) { hided_ = on; update(); } }
    bool hided() const { return hided_; }
    void setTransparent(bool on);
    bool transparent() const { return transparent_; }
    void setUID(quint32 v) { if (uID_ != v) { uID_ = v; notificarGrupo(); } }
    quint32 uID() const { return uID_; }
    void setTrayID(int v) { if (trayID_ != v) { trayID_ = v; notificarGrupo(); } }
    int trayID() const { return trayID_; }
    // A non-zero tag keeps the pressed picture off on the press itself (until the first move).
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }

    // Groups: buttons of one parent with the same non-zero index keep at most one button down.
    void setGroupIndex(int g);
    int groupIndex() const { return groupIndex_; }
    void setAllowAllUp(bool on);
    bool allowAllUp() const { return allowAllUp_; }
    void setDown(bool on);   // always false while the group index is 0
    bool down() const { return down_; }

    State state() const { return state_; }
    bool pointerOver() const { return over_; }

    std::function<void()> onClick;
    std::function<void()> onDblClick;   // only while Down

    QSize sizeHint() const override { return {23, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *) override;

private:
    bool dentro(QPoint p) const;
    void notificarGrupo();
    void botonPulsado(TTrayBtn *emisor);
    void dibujar(QPainter &p, const QPixmap &pic);

    QPixmap glyph_, mainBitmap_, overBitmap_, downBitmap_;
    QString caption_;
    QColor color_;
    bool stretch_ = false, flat_ = false, disabled_ = false, hided_ = false, transparent_ = false;
    TrayGlyphLayout layout_ = TrayGlyphLayout::Left;
    int margin_ = -1, spacing_ = 4, numGlyphs_ = 1, groupIndex_ = 0, tag_ = 0, trayID_ = 0;
    quint32 uID_ = 0;
    bool allowAllUp_ = false, down_ = false;
    State state_ = State::Up;
    bool over_ = false, dragging_ = false;
};

} // namespace orv
