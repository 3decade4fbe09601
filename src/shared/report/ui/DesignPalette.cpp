/*
 * Builds the designer's column of item kinds as a single exclusive group of checkable actions,
 * headed by a "pointer" action. Because the group is exclusive, checking a kind unchecks the
 * pointer and any other kind, and disarm() undoes this by checking the pointer again. armedKind()
 * and action() look only in actions_, which holds the kinds the caller asked for and never the
 * pointer. The free functions supply each kind's caption, action object name and default size in
 * millimetres.
 */
#include "shared/report/ui/DesignPalette.h"

#include <QAction>
#include <QActionGroup>

namespace orv::report {

// Any value not listed here gets an empty caption.
QString kindCaption(ItemKind k)
{
    switch (k) {
    case ItemKind::Label: return QStringLiteral("Etiqueta");
    case ItemKind::Memo: return QStringLiteral("Memo");
    case ItemKind::DataText: return QStringLiteral("Texto de datos");
    case ItemKind::DataMemo: return QStringLiteral("Memo de datos");
    case ItemKind::Calc: return QStringLiteral("Cálculo");
    case ItemKind::SysVar: return QStringLiteral("Variable de sistema");
    case ItemKind::Image: return QStringLiteral("Imagen");
    case ItemKind::Shape: return QStringLiteral("Figura");
    case ItemKind::Line: return QStringLiteral("Línea");
    case ItemKind::Barcode: return QStringLiteral("Código de barras");
    case ItemKind::DataRichText: return QStringLiteral("Texto enriquecido de datos");
    case ItemKind::Variable: return QStringLiteral("Variable");
    }
    return {};
}

QString paletteActionName(ItemKind k)
{
    // Capitalises the first letter of the tag and adds the prefix, so a tag "label" becomes
    // "ActLabel".
    QString tag = kindTag(k);
    tag[0] = tag[0].toUpper();
    return QStringLiteral("Act") + tag;
}

QSizeF defaultItemSize(ItemKind k)
{
    switch (k) {
    case ItemKind::Memo: case ItemKind::DataMemo: case ItemKind::DataRichText: return {50, 12};
    case ItemKind::Image: return {20, 20};
    case ItemKind::Shape: return {30, 15};
    case ItemKind::Line: return {40, 2};
    case ItemKind::Barcode: return {50, 20};
    // Every kind not listed above, labels and data text among them, gets 40 × 6 mm.
    default: return {40, 6};
    }
}

DesignPalette::DesignPalette(const std::vector<ItemKind> &kinds, QWidget *parent) : QToolBar(parent)
{
    // A column beside the page, so a long palette never hides behind a tool bar's overflow on a
    // narrow screen.
    setObjectName(QStringLiteral("Palette"));
    setOrientation(Qt::Vertical);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    kinds_ = new QActionGroup(this);
    kinds_->setExclusive(true);
    pointer_ = addAction(QStringLiteral("Seleccionar"));
    pointer_->setObjectName(QStringLiteral("ActPointer"));
    pointer_->setCheckable(true);
    // The pointer starts checked, so no kind is armed when the palette opens.
    pointer_->setChecked(true);
    kinds_->addAction(pointer_);
    addSeparator();
    for (ItemKind k : kinds) {
        auto *a = addAction(kindCaption(k));
        a->setObjectName(paletteActionName(k));
        a->setCheckable(true);
        kinds_->addAction(a);
        actions_[k] = a;
    }
}

std::optional<ItemKind> DesignPalette::armedKind() const
{
    // The pointer is not in actions_, so while it is checked the result is nullopt.
    for (const auto &[k, a] : actions_)
        if (a->isChecked())
            return k;
    return std::nullopt;
}

// Through the exclusive group, checking the pointer unchecks whichever kind was armed.
void DesignPalette::disarm() { pointer_->setChecked(true); }

QAction *DesignPalette::action(ItemKind k) const
{
    auto f = actions_.find(k);
    return f == actions_.end() ? nullptr : f->second;
}

} // namespace orv::report
