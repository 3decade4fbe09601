#pragma once
// A titled group of radio buttons that answers like one control: the index of the item checked,
// and a signal when the operator clicks one (the filter pages' " Tipo de listado " groups).
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace orv::reports {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &objectName, const QString &title, const QStringList &items, QWidget *parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);   // without the clicked signal
    QAbstractButton *button(int index) const { return group_.button(index); }
    int count() const { return int(group_.buttons().size()); }
    // The translated items (the Multilines "<name>.Items" of the language file).
    void setItemTexts(const QStringList &texts);

signals:
    void clicked(int index);

private:
    QButtonGroup group_;
};

} // namespace orv::reports
