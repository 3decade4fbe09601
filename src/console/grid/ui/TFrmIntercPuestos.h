#pragma once
// The target of a session swap: a message naming the source station and the list of stations
// the session can go to.
#include <QDialog>

class QComboBox;
class QLabel;

namespace orv {

class TFrmIntercPuestos : public QDialog {
    Q_OBJECT
public:
    TFrmIntercPuestos(int language, int origen, const QList<int> &destinos, QWidget *parent = nullptr);
    int destino() const;   // -1 when none
    QComboBox *comboBox() const { return combo_; }

private:
    QLabel *msg_;
    QComboBox *combo_;
};

} // namespace orv
