#pragma once
// The labels window "[ Etiquetas ]": a range of articles in name order (the articles window's
// family filter), the label sheet previewed (and printed from the preview), and the label design.
#include <QDialog>
#include "pos/labels/Etiquetas.h"
#include "shared/report/ui/ReportDesigner.h"

class QComboBox;

namespace orv {

class TFrmBarCode : public QDialog {
    Q_OBJECT
public:
    TFrmBarCode(Database &db, int idFam, int language = 1, QWidget *parent = nullptr);
    const QList<FilaEtiqueta> &filas() const { return filas_; }
    // The sheet of the chosen range (what the preview shows).
    report::Document documento();
    void BtnOKClick();
    void BtnDesignClick();
    // The designer's choices for the label template: its palette and the names the program fills.
    static report::DesignerOptions opcionesDiseno(int language = 1);

private:
    QList<FilaEtiqueta> filas_;
    int language_;
    QComboBox *DBCombo1, *DBCombo2;
};

} // namespace orv
