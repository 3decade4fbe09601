#pragma once
// The address-label dialog (a range of accounts previewed through the report layer, and the label
// designer) and the account card's preview and designer of the account editor.
#include <QDialog>
#include "platform/Translator.h"

class QComboBox;
class QPushButton;

namespace orv {

class Database;
class TFrmModusr;

class TFrmLabelUsr : public QDialog {
    Q_OBJECT
public:
    TFrmLabelUsr(Database &db, int idioma, QWidget *parent = nullptr);
    void BtnOKClick();       // the preview
    void BtnDesignClick();   // the label designer
    QComboBox *DBLookupComboBox1 = nullptr, *DBLookupComboBox2 = nullptr;
    QPushButton *BtnOK = nullptr, *BtnDesign = nullptr, *BtnCancel = nullptr;

private:
    Database &db_;
    Translator lang_;
    int idioma_;
};

// "Vista previa" of the account editor: the card with the editor's login, password, name, address,
// creation date and picture. "Diseñar carnet": the card's designer.
void VistaPreviaCarnet(TFrmModusr *editor, int idioma);
void DisenarCarnet(QWidget *parent, int idioma);

} // namespace orv
