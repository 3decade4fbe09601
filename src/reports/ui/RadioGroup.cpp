/*
 * Puts one radio button per item in a vertical layout. Each button's id is its index and its
 * object name is the group's name followed by "_<index>". The first item is checked at
 * construction. The button group's idClicked is forwarded as clicked, so only operator clicks
 * reach listeners.
 */
#include "reports/ui/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace orv::reports {

RadioGroup::RadioGroup(const QString &objectName, const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent)
{
    setObjectName(objectName);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 4, 8, 4);
    lay->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        b->setObjectName(objectName + QStringLiteral("_%1").arg(i));
        group_.addButton(b, i);
        lay->addWidget(b);
    }
    setItemIndex(0);
    connect(&group_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

int RadioGroup::itemIndex() const { return group_.checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    // An index with no button leaves the checked item as it was.
    if (QAbstractButton *b = group_.button(index))
        b->setChecked(true);
}

void RadioGroup::setItemTexts(const QStringList &texts)
{
    // A button keeps its text when the text for it is empty or when the list is longer than the
    // group.
    for (int i = 0; i < texts.size(); ++i)
        if (QAbstractButton *b = group_.button(i); b && !texts.at(i).isEmpty())
            b->setText(texts.at(i));
}

} // namespace orv::reports
